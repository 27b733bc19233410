// The window on a real X server (Xvfb): real mouse events sent to the window
// with xdotool click through the loader, the play page, the instructions and
// onto the first walls, and the front-end's exit dump tells where it ended.
#ifdef KEYHOLE_HAVE_DESKTOP
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game_fixture.h"
#include "run_binary.h"

extern char** environ;

namespace kh::test {
namespace {

std::string onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string d; std::getline(dirs, d, ':');) {
        std::string p = d + "/" + program;
        if (::access(p.c_str(), X_OK) == 0) return p;
    }
    return {};
}

// A pipe kept clear of the low descriptor numbers that the libraries of
// earlier window sessions in this process may still close on their way out.
bool highPipe(int fds[2]) {
    if (::pipe(fds) != 0) return false;
    for (int i = 0; i < 2; ++i) {
        int high = ::fcntl(fds[i], F_DUPFD, 200);
        if (high < 0) return false;
        ::close(fds[i]);
        fds[i] = high;
    }
    return true;
}

// A started program; its standard output can be read line by line.
class Process {
public:
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool readOutput,
            int passFd = -1) {
        int out[2] = {-1, -1};
        if (readOutput && !highPipe(out)) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        if (readOutput) {
            posix_spawn_file_actions_adddup2(&fa, out[1], 1);
            posix_spawn_file_actions_addclose(&fa, out[0]);
        }
        if (passFd >= 0) posix_spawn_file_actions_adddup2(&fa, passFd, 3);
        std::vector<char*> cargv, cenv;
        std::vector<std::string> a = argv, e = env;
        for (auto& s : a) cargv.push_back(s.data());
        cargv.push_back(nullptr);
        for (auto& s : e) cenv.push_back(s.data());
        cenv.push_back(nullptr);
        int rc = posix_spawn(&pid_, a[0].c_str(), &fa, nullptr, cargv.data(), cenv.data());
        posix_spawn_file_actions_destroy(&fa);
        if (readOutput) ::close(out[1]);
        if (rc != 0) throw std::runtime_error("cannot start " + a[0] + ": " + std::strerror(rc));
        fd_ = out[0];
    }
    ~Process() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        if (fd_ >= 0) ::close(fd_);
    }
    // Reads output until a line starting with prefix, for at most timeout.
    // Everything read is kept in seen().
    bool waitForLine(const std::string& prefix, std::chrono::milliseconds timeout) {
        auto until = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            for (size_t start = 0, nl; (nl = seen_.find('\n', start)) != std::string::npos; start = nl + 1) {
                if (start >= scanned_ && seen_.compare(start, prefix.size(), prefix) == 0) {
                    scanned_ = nl + 1;
                    return true;
                }
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            int n = ::poll(&p, 1, static_cast<int>(left.count()));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            char buf[512];
            ssize_t got = ::read(fd_, buf, sizeof buf);
            if (got <= 0) return false;
            seen_.append(buf, static_cast<size_t>(got));
        }
    }
    int wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    void signal(int sig) { ::kill(pid_, sig); }
    pid_t pid() const { return pid_; }
    const std::string& seen() const { return seen_; }
    int fd() const { return fd_; }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string seen_;
    size_t scanned_ = 0;
};

std::vector<std::string> environmentWith(const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("SDL_VIDEODRIVER=", 0) == 0 || v.rfind("SDL_AUDIODRIVER=", 0) == 0 ||
            v.rfind("KEYHOLE_RENDERER=", 0) == 0)
            continue;
        env.push_back(v);
    }
    env.push_back("DISPLAY=" + display);
    // The X and D-Bus client libraries SDL loads at run time keep some
    // allocations to the end; under the sanitizer build that is not the
    // game's leak (the window tests check the session's own memory in process).
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    env.erase(std::remove_if(env.begin(), env.end(), [](auto& v) { return v.rfind("ASAN_OPTIONS=", 0) == 0; }),
              env.end());
    env.push_back("ASAN_OPTIONS=" + asan + (asan.empty() ? "" : ":") + "detect_leaks=0");
    return env;
}

// Where a clip's centre is in a window of the given size.
struct Point {
    int x, y;
};
Point inWindow(GameHarness& h, const std::string& path, int w, int hgt) {
    Rect b = h.at(path).stageBounds();
    return {static_cast<int>((b.x + b.w / 2) * w / 800), static_cast<int>((b.y + b.h / 2) * hgt / 480)};
}

TEST(Xvfb, MouseClicksThroughToTheFirstWalls) {
    std::string xvfb = onPath("Xvfb"), xdotool = onPath("xdotool");
    ASSERT_FALSE(xvfb.empty()) << "Xvfb is missing: run scripts/deps.sh";
    ASSERT_FALSE(xdotool.empty()) << "xdotool is missing: run scripts/deps.sh";
    const int w = 400, h = 240;  // half the stage: clicks go through the stretch

    // Where the buttons are, from the game itself.
    GameHarness game;
    game.start();
    game.wait(7000);
    Point play = inWindow(game, "play_btn", w, h);
    game.click("play_btn");
    game.wait(200);
    Point next = inWindow(game, "next_btn", w, h);
    game.click("next_btn");
    game.wait(2000);
    Point right = inWindow(game, "Right_btn", w, h);

    // A private X server; it names its display on the pipe.
    int dfd[2];
    ASSERT_TRUE(highPipe(dfd));
    Process server({xvfb, "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, environmentWith(""),
                   false, dfd[1]);
    ::close(dfd[1]);
    std::string number;
    {
        pollfd p{dfd[0], POLLIN, 0};
        char buf[32];
        ASSERT_GT(::poll(&p, 1, 20000), 0) << "Xvfb did not start";
        ssize_t n = ::read(dfd[0], buf, sizeof buf);
        ::close(dfd[0]);
        ASSERT_GT(n, 0);
        number.assign(buf, static_cast<size_t>(n));
        number.erase(number.find_last_not_of("\n ") + 1);
    }
    auto env = environmentWith(":" + number);

    std::string dir = freshDir("xvfb"), dumpFile = dir + "/exit.json";
    Process keyhole({KEYHOLE_BINARY, "--trace", "--speed", "10", "--size", std::to_string(w) + "x" + std::to_string(h),
                     "--no-vsync", "--data-dir", dir + "/data", "--dump-on-exit", dumpFile},
                    env, true);
    using std::chrono::seconds;
    ASSERT_TRUE(keyhole.waitForLine("presented", seconds(30))) << keyhole.seen();
    // A virtual X server has no GPU: SDL's software renderer draws, and GL
    // (with its software rasteriser) is never loaded.
    EXPECT_NE(std::string::npos, keyhole.seen().find("window x11 software")) << keyhole.seen();
    {
        std::ifstream maps("/proc/" + std::to_string(keyhole.pid()) + "/maps");
        std::string all((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(all.empty());
        for (const char* lib : {"libLLVM", "libGLX", "libGL.so", "libEGL", "_dri.so"})
            EXPECT_EQ(std::string::npos, all.find(lib)) << lib << " is loaded";
    }

    auto clickAt = [&](Point p) {
        Process click({xdotool, "search", "--sync", "--name", "^Keyhole$", "mousemove", "--window", "%1",
                       std::to_string(p.x), std::to_string(p.y), "click", "1"},
                      env, false);
        return click.wait();
    };
    ASSERT_TRUE(keyhole.waitForLine("frame 2 playpage", seconds(30))) << keyhole.seen();
    ASSERT_EQ(0, clickAt(play));
    ASSERT_TRUE(keyhole.waitForLine("frame 3 instrcutionpage", seconds(30))) << keyhole.seen();
    ASSERT_EQ(0, clickAt(next));
    ASSERT_TRUE(keyhole.waitForLine("frame 4 main", seconds(30))) << keyhole.seen();
    ASSERT_EQ(0, clickAt(right));
    ASSERT_TRUE(keyhole.waitForLine("frame 5 f1", seconds(30))) << keyhole.seen();

    // Stopped the way a desktop session ends: the window is asked to quit.
    keyhole.signal(SIGTERM);
    EXPECT_EQ(0, keyhole.wait());
    std::ifstream in(dumpFile);
    ASSERT_TRUE(in) << "no exit dump";
    auto j = nlohmann::json::parse(in);
    EXPECT_EQ(5, j["frame"]);
    EXPECT_EQ("f1", j["label"]);
    EXPECT_TRUE(j["Ads"]["once"]) << "play began";
    EXPECT_FALSE(j["active"]) << "deactivated before quitting";
    EXPECT_GE(j["presented"].get<int>(), 4) << "a picture for every screen";
    server.signal(SIGTERM);
    server.wait();
}

}  // namespace
}  // namespace kh::test
#endif
