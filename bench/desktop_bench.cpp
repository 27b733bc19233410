// The window front-end: time from start to the first picture on screen, peak
// memory of a window session, what a turn of the loop costs when nothing
// changed, and the busiest changed frame. Sessions use SDL's dummy video
// driver unless KEYHOLE_BENCH_DISPLAY=1 asks for the real display (DISPLAY);
// the window picks its renderer as on a player's machine (KEYHOLE_RENDERER
// decides otherwise). Each figure is given as min/median/max of repetitions.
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
#include "desktop/window.h"
#include "headless/session.h"

extern char** environ;

namespace {

struct Run {
    double seconds = 0;
    long peakKb = 0;
    int exitCode = -1;
    bool software = false;  // the trace said the software renderer drew
};

// Min, median and max over the repetitions, besides the mean.
template <class B>
B* spread(B* b) {
    return b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

Run runWindow(const std::vector<std::string>& extra) {
    std::string traceFile = (std::filesystem::temp_directory_path() /
                             ("keyhole-bench-trace-" + std::to_string(::getpid()) + ".txt"))
                                .string();
    std::vector<std::string> args{KEYHOLE_BINARY, "--trace", "--no-vsync", "--data-dir", ":memory:"};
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
    posix_spawn_file_actions_addopen(&fa, 1, traceFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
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
    std::ifstream trace(traceFile);
    for (std::string line; std::getline(trace, line);)
        if (line.rfind("window ", 0) == 0) r.software = line.find(" software ") != std::string::npos;
    std::filesystem::remove(traceFile);
    return r;
}

// Start-up to the first presented picture (the process ends right after it).
void BM_TimeToFirstPresentedFrame(benchmark::State& state) {
    for (auto _ : state) {
        Run r = runWindow({"--frames", "1"});
        if (r.exitCode != 0) {
            state.SkipWithError("the window session failed");
            return;
        }
        state.SetIterationTime(r.seconds);
        state.counters["peak_rss_kB"] = static_cast<double>(r.peakKb);
        state.counters["software_renderer"] = r.software;
    }
}
BENCHMARK(BM_TimeToFirstPresentedFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->Apply([](benchmark::internal::Benchmark* b) { spread(b); });

// A window session of 800x480 played by a script at 40 times the speed: the
// loader, the play page, the instructions, then round the walls with the
// strip and the clock running. The most memory the process ever held.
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
    for (auto _ : state) {
        Run r = runWindow({"--speed", "40", "--size", "800x480", "--script", script});
        if (r.exitCode != 0) {
            state.SkipWithError("the window session failed");
            break;
        }
        state.SetIterationTime(r.seconds);
        state.counters["peak_rss_kB"] = static_cast<double>(r.peakKb);
        state.counters["software_renderer"] = r.software;
    }
    std::filesystem::remove(script);
}
BENCHMARK(BM_WindowSessionPeakMemory)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->Apply([](benchmark::internal::Benchmark* b) { spread(b); });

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
BENCHMARK(BM_RenderBusiestScreen)->Unit(benchmark::kMicrosecond)->Repetitions(5)->Apply([](auto* b) { spread(b); });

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

// What every turn of the loop paid before it knew whether anything changed:
// the display list and its fingerprint (kept as the figure to compare with).
void BM_DisplayListAndFingerprint(benchmark::State& state) {
    static Busiest busiest;
    kh::Scene& scene = busiest.session.game().scene;
    for (auto _ : state) benchmark::DoNotOptimize(kh::desktop::fingerprint(kh::desktop::displayList(scene)));
}
BENCHMARK(BM_DisplayListAndFingerprint)->Unit(benchmark::kMicrosecond)->Repetitions(5)->Apply([](auto* b) { spread(b); });

// A window session of 800x480 on the busiest wall, its pictures all
// rasterised, drawn as on the player's machine (dummy driver: the software
// renderer on the window's surface).
struct BusiestWindow {
    std::unique_ptr<kh::desktop::WindowSession> session;
    std::ostringstream trace;
    BusiestWindow() {
        const char* real = std::getenv("KEYHOLE_BENCH_DISPLAY");
        if (!(real && std::string(real) == "1")) setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        static Busiest busiest;  // which wall
        kh::desktop::WindowOptions o;
        o.dataDir = ":memory:";
        o.width = 800, o.height = 480;
        o.vsync = false;
        o.script = {"wait 7000", "click play_btn", "wait 200", "click next_btn", "wait 3000"};
        session = std::make_unique<kh::desktop::WindowSession>(o, trace);
        while (session->game().scheduler.now() < 10500) session->step(100);
        session->game().scene.root().gotoAndStop(busiest.frame);
        session->step(100);
        settle();
    }
    // Until every picture asked for ahead is uploaded and the picture is on screen.
    void settle() {
        for (int i = 0; i < 2000 && !session->painter().pictures().idle(); ++i) {
            SDL_Delay(1);
            session->step(0);
        }
        for (int i = 0; i < 50; ++i) session->step(0);
        session->handle(exposed());
        session->step(0);
    }
    static SDL_Event exposed() {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_EXPOSED;
        return e;
    }
};

BusiestWindow& busiestWindow() {
    static BusiestWindow w;
    return w;
}

// A turn of the loop when nothing changed (woken with nothing due): nothing
// is built and nothing drawn.
void BM_UnchangedWindowFrame(benchmark::State& state) {
    auto& s = *busiestWindow().session;
    std::int64_t looks = s.looks(), presented = s.presentedFrames();
    for (auto _ : state) s.step(0);
    state.counters["looks"] = static_cast<double>(s.looks() - looks);
    state.counters["presented"] = static_cast<double>(s.presentedFrames() - presented);
    state.counters["software_renderer"] = s.rendererChoice().kind == kh::desktop::RendererKind::Software;
}
BENCHMARK(BM_UnchangedWindowFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->Apply([](auto* b) { spread(b); });

// The busiest wall's frame when its clock ticks: a second of game time as the
// loop plays it (the timers, the frame ticks), the picture looked at, drawn
// and presented.
void BM_BusiestChangedFrame(benchmark::State& state) {
    auto& s = *busiestWindow().session;
    std::int64_t presented = s.presentedFrames();
    for (auto _ : state) s.step(1000);
    state.counters["presented_per_frame"] =
        static_cast<double>(s.presentedFrames() - presented) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BusiestChangedFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->Apply([](auto* b) { spread(b); });

// The busiest wall drawn again whole (the window was uncovered).
void BM_BusiestWholeFrame(benchmark::State& state) {
    auto& s = *busiestWindow().session;
    SDL_Event e = BusiestWindow::exposed();
    for (auto _ : state) {
        s.handle(e);
        s.step(0);
    }
}
BENCHMARK(BM_BusiestWholeFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->Apply([](auto* b) { spread(b); });

// The first frame of the wall an arrow leads to, after the first wall's
// pictures and those asked for ahead were rasterised: the tap, the new wall
// built and drawn.
void BM_NextWallFirstFrame(benchmark::State& state) {
    const char* real = std::getenv("KEYHOLE_BENCH_DISPLAY");
    if (!(real && std::string(real) == "1")) setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    for (auto _ : state) {
        state.PauseTiming();
        std::ostringstream trace;
        kh::desktop::WindowOptions o;
        o.dataDir = ":memory:";
        o.width = 800, o.height = 480;
        o.vsync = false;
        o.script = {"wait 7000", "click play_btn", "wait 200", "click next_btn", "wait 3000"};
        int onDemand = 0;
        {
            kh::desktop::WindowSession s(o, trace);
            while (s.game().scheduler.now() < 10500) s.step(100);
            for (int i = 0; i < 5000 && !s.painter().pictures().idle(); ++i) {
                SDL_Delay(1);
                s.step(0);
            }
            for (int i = 0; i < 100; ++i) s.step(0);
            int before = s.painter().pictures().rasterisedOnDemand();
            std::int64_t presented = s.presentedFrames();
            kh::Clip* right = s.game().scene.root().find("Right_btn");
            if (!right) {
                state.SkipWithError("no Right_btn on the first wall");
                break;
            }
            kh::Rect b = right->stageBounds();
            SDL_Event down{}, up{};
            down.type = SDL_MOUSEBUTTONDOWN, up.type = SDL_MOUSEBUTTONUP;
            down.button.button = up.button.button = SDL_BUTTON_LEFT;
            down.button.x = up.button.x = static_cast<int>(b.x + b.w / 2);
            down.button.y = up.button.y = static_cast<int>(b.y + b.h / 2);
            state.ResumeTiming();
            s.handle(down);
            s.handle(up);
            s.step(0);
            state.PauseTiming();
            onDemand = s.painter().pictures().rasterisedOnDemand() - before;
            if (s.presentedFrames() == presented) state.SkipWithError("the tap showed nothing new");
        }
        state.counters["rasterised_in_frame"] = onDemand;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NextWallFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->Apply([](auto* b) {
    spread(b);
});

}  // namespace
#endif
