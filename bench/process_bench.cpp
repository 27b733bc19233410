// The whole walkthrough as a player's machine would run it: the program
// started as a process, headless, the level played from the instruction page
// to the final page, the process gone. The game time it played is read from
// the run's own last dump ("time_ms"): how many times faster than its own
// time the game runs is that over the process's time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace {

struct ProcessRun {
    double seconds = 0;
    int exitCode = -1;
    std::string out;
};

// Runs the program with its standard output read through a pipe (a dump can
// be longer than a pipe holds) and its errors dropped.
ProcessRun runProcess(std::vector<std::string> args) {
    ProcessRun r;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return r;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&fa, pipeFds[0]);
    posix_spawn_file_actions_addclose(&fa, pipeFds[1]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        return r;
    }
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        if (n > 0) r.out.append(buf, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR) break;
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The game time of the run: "time_ms" of the last dump line it printed.
double lastDumpGameSeconds(const std::string& out) {
    std::size_t end = out.find_last_not_of("\n");
    if (end == std::string::npos) return 0;
    std::size_t begin = out.rfind('\n', end);
    begin = begin == std::string::npos ? 0 : begin + 1;
    auto dump = nlohmann::json::parse(out.substr(begin, end - begin + 1), nullptr, false);
    if (!dump.is_object() || !dump.contains("time_ms") || !dump["time_ms"].is_number()) return 0;
    return dump["time_ms"].get<double>() / 1000.0;
}

// With --benchmark_repetitions, the least and the most beside the median.
double fewest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double most(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

void BM_WalkthroughProcess(benchmark::State& state) {
    const std::string script = std::string(KEYHOLE_BENCH_DATA) + "/walkthrough.keyhole";
    double gameSeconds = 0;
    for (auto _ : state) {
        ProcessRun r =
            runProcess({KEYHOLE_BENCH_PROGRAM, "--headless", "--script", script, "--data-dir", ":memory:"});
        if (r.exitCode != 0) {
            state.SkipWithError("the walkthrough did not play to its end");
            return;
        }
        gameSeconds = lastDumpGameSeconds(r.out);
        if (gameSeconds <= 0) {
            state.SkipWithError("the walkthrough's last line is not a dump with time_ms");
            return;
        }
        state.SetIterationTime(r.seconds);
    }
    // The bench script divides it by the run's time.
    state.counters["game_time_s"] = gameSeconds;
}
BENCHMARK(BM_WalkthroughProcess)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fewest)
    ->ComputeStatistics("max", most);

}  // namespace
