// The window front-end: time from start to the first picture on screen, peak
// memory of a window session, and the cost of drawing one frame of the
// busiest screen. Sessions use SDL's dummy video driver unless
// KEYHOLE_BENCH_DISPLAY=1 asks for the real display.
#ifdef KEYHOLE_HAVE_DESKTOP
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/renderer.h"
#include "headless/session.h"

extern char** environ;

namespace {

struct Run {
    double seconds = 0;
    long peakKb = 0;
    int exitCode = -1;
};

Run runWindow(const std::vector<std::string>& extra) {
    std::vector<std::string> args{KEYHOLE_BINARY, "--no-vsync", "--data-dir", ":memory:"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<std::string> env;
    const char* real = std::getenv("KEYHOLE_BENCH_DISPLAY");
    bool useDisplay = real && std::string(real) == "1";
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.rfind("SDL_VIDEODRIVER=", 0) == 0 || v.rfind("SDL_AUDIODRIVER=", 0) == 0) continue;
        env.push_back(v);
    }
    if (!useDisplay) env.push_back("SDL_VIDEODRIVER=dummy");
    env.push_back("SDL_AUDIODRIVER=disk");
    env.push_back("SDL_DISKAUDIOFILE=/dev/null");
    std::vector<char*> cargv, cenv;
    for (auto& a : args) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    Run r;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, KEYHOLE_BINARY, &fa, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return r;
    int status = 0;
    rusage use{};
    while (::wait4(pid, &status, 0, &use) < 0 && errno == EINTR) {
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peakKb = use.ru_maxrss;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Start-up to the first presented picture (the process ends right after it).
void BM_TimeToFirstPresentedFrame(benchmark::State& state) {
    long peak = 0;
    for (auto _ : state) {
        Run r = runWindow({"--frames", "1"});
        if (r.exitCode != 0) {
            state.SkipWithError("the window session failed");
            return;
        }
        state.SetIterationTime(r.seconds);
        peak = std::max(peak, r.peakKb);
    }
    state.counters["peak_rss_kB"] = static_cast<double>(peak);
}
BENCHMARK(BM_TimeToFirstPresentedFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A window session played by a script at 40 times the speed: the loader, the
// play page, the instructions, then round the walls with the strip and the
// clock running. The most memory the process ever held.
void BM_WindowSessionPeakMemory(benchmark::State& state) {
    std::string script = (std::filesystem::temp_directory_path() /
                          ("keyhole-bench-walk-" + std::to_string(::getpid()) + ".keyhole"))
                             .string();
    {
        std::ofstream out(script);
        out << "wait 7000\nclick play_btn\nwait 200\nclick next_btn\nwait 2000\n";
        for (int i = 0; i < 6; ++i) out << "press Right_btn\nwait 1000\n";
        out << "quit\n";
    }
    long peak = 0;
    for (auto _ : state) {
        Run r = runWindow({"--speed", "40", "--script", script});
        if (r.exitCode != 0) {
            state.SkipWithError("the window session failed");
            break;
        }
        state.SetIterationTime(r.seconds);
        peak = std::max(peak, r.peakKb);
    }
    std::filesystem::remove(script);
    state.counters["peak_rss_kB"] = static_cast<double>(peak);
}
BENCHMARK(BM_WindowSessionPeakMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The screen with the most to draw among the screens and walls reached in play.
struct Busiest {
    kh::HeadlessSession session{{"", ":memory:", "linux"}};
    int frame = 0;
    size_t items = 0;
    Busiest() {
        std::istringstream walk("wait 7000\nclick play_btn\nwait 200\nclick next_btn\nwait 3000\n");
        std::ostringstream out, err;
        session.run(walk, out, err);
        kh::Clip& top = session.game().scene.root();
        int start = top.currentFrame();
        for (int f = start; f <= top.totalFrames(); ++f) {
            top.gotoAndStop(f);
            session.game().advance(100);
            size_t n = kh::desktop::displayList(session.game().scene).size();
            if (n > items) items = n, frame = f;
        }
        top.gotoAndStop(frame);
        session.game().advance(100);
    }
};

void BM_RenderBusiestScreen(benchmark::State& state) {
    static Busiest busiest;
    kh::Scene& scene = busiest.session.game().scene;
    kh::desktop::SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, 800, 480, 32, SDL_PIXELFORMAT_RGB888));
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface.get());
    {
        kh::desktop::Painter painter(r, kh::desktop::findFont());
        painter.setArtDirectory(scene.content().artDirectory());
        for (auto _ : state) {
            painter.paint(kh::desktop::displayList(scene), scene.width, scene.height);
            SDL_RenderPresent(r);
            benchmark::DoNotOptimize(surface->pixels);
        }
    }
    SDL_DestroyRenderer(r);
    state.counters["frame"] = busiest.frame;
    state.counters["draw_items"] = static_cast<double>(busiest.items);
}
BENCHMARK(BM_RenderBusiestScreen)->Unit(benchmark::kMicrosecond);

// The first frame of the first wall with nothing rasterised yet (what a tap
// would cost if pictures were drawn only when first shown), and the same frame
// once the pictures were asked for ahead of need (what the window does).
void firstPaint(benchmark::State& state, bool prefetched) {
    static kh::HeadlessSession session{{"", ":memory:", "linux"}};
    static bool walked = false;
    if (!walked) {
        std::istringstream walk("wait 7000\nclick play_btn\nwait 200\nclick next_btn\nwait 3000\n");
        std::ostringstream out, err;
        session.run(walk, out, err);
        walked = true;
    }
    kh::Scene& scene = session.game().scene;
    kh::desktop::SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, 800, 480, 32, SDL_PIXELFORMAT_RGB888));
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface.get());
    std::string font = kh::desktop::findFont();
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto painter = std::make_unique<kh::desktop::Painter>(r, font);
            painter->setArtDirectory(scene.content().artDirectory());
            if (prefetched) {
                painter->prefetch(scene, 800, 480);
                while (!painter->pictures().idle()) SDL_Delay(1);
            }
            state.ResumeTiming();
            painter->pictures().upload(1 << 20);
            painter->paint(kh::desktop::displayList(scene), scene.width, scene.height);
            SDL_RenderPresent(r);
            state.PauseTiming();
            state.counters["rasterised_in_frame"] = painter->pictures().rasterisedOnDemand();
        }
        state.ResumeTiming();
    }
    SDL_DestroyRenderer(r);
}
void BM_FirstWallFirstFrameCold(benchmark::State& state) { firstPaint(state, false); }
void BM_FirstWallFirstFramePrefetched(benchmark::State& state) { firstPaint(state, true); }
BENCHMARK(BM_FirstWallFirstFrameCold)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstWallFirstFramePrefetched)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the loop pays per frame when nothing moved: the list and its fingerprint.
void BM_UnchangedFrameCheck(benchmark::State& state) {
    static Busiest busiest;
    kh::Scene& scene = busiest.session.game().scene;
    for (auto _ : state) benchmark::DoNotOptimize(kh::desktop::fingerprint(kh::desktop::displayList(scene)));
}
BENCHMARK(BM_UnchangedFrameCheck)->Unit(benchmark::kMicrosecond);

}  // namespace
#endif
