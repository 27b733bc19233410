// Cost of saving and of loading a save-sized record in the SQLite store:
// about 40 keys, three room-state lists of 121 integers and a few inventory
// and journal lists of 13 to 29 mixed elements.
//
// The goal: a save with its commit costs at most twice one write and flush
// of a small file in the same folder. BM_SaveVersusFlush measures both in
// the same loop, each save followed by one write+fsync of the yardstick
// file, and reports counters save_us, flush_us and their ratio, min, median
// and max over the repetitions; "wal" is the store as the game uses it,
// "rollback" the same connection put back in the old rollback mode.
// BM_FirstSaveOfASession is the first save after the store was opened,
// when the log is made again.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "system/sqlite_store.h"

namespace kh::bench {

// The yardstick: a small file in the folder of the store, written and
// flushed with fsync once a call. These four are shared with save_bench.cpp.
int openYardstick(const std::string& dir) {
    return ::open((std::filesystem::path(dir) / "yardstick").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
}

bool writeAndFlush(int fd) {
    static const std::string bytes(512, 'k');
    return ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
}

void reportAgainstYardstick(benchmark::State& state, double saveNs, double flushNs) {
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["save_us"] = saveNs / n / 1000;
    state.counters["flush_us"] = flushNs / n / 1000;
    state.counters["ratio"] = flushNs > 0 ? saveNs / flushNs : 0;
}

// Nine repetitions with min and max beside their mean and median; the time
// is the save's alone (manual), the yardstick's is in the counters.
void withSpread(benchmark::internal::Benchmark* b) {
    b->Repetitions(9)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
        ->UseManualTime()
        ->MinTime(0.3)
        ->Unit(benchmark::kMicrosecond);
}

}  // namespace kh::bench

namespace {

namespace fs = std::filesystem;
using namespace kh;
using Clock = std::chrono::steady_clock;

double nanosSince(Clock::time_point t) { return std::chrono::duration<double, std::nano>(Clock::now() - t).count(); }


fs::path freshDir(const char* what) {
    fs::path dir = fs::temp_directory_path() / ("keyhole-bench-" + std::string(what) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    return dir;
}

ScalarList mixed(int n, int seed) {
    ScalarList l;
    for (int i = 0; i < n; ++i) {
        switch ((i + seed) % 5) {
            case 0: l.emplace_back(std::int64_t{i * 37 + seed}); break;
            case 1: l.emplace_back((i + seed) % 2 == 0); break;
            case 2: l.emplace_back("item" + std::to_string(i)); break;
            case 3: l.emplace_back(std::monostate{}); break;
            default: l.emplace_back(std::int64_t{-i}); break;
        }
    }
    return l;
}

void fillSave(KeyValueStore& s) {
    for (int room = 0; room < 3; ++room) {
        ScalarList states;
        for (int i = 0; i < 121; ++i) states.emplace_back(std::int64_t{(i * 7 + room) % 4});
        s.set("roomStates" + std::to_string(room), std::move(states));
    }
    s.set("inventory", mixed(29, 1));
    s.set("journal", mixed(21, 2));
    s.set("hints", mixed(13, 3));
    s.set("clues", mixed(17, 4));
    for (int i = 0; i < 12; ++i) s.set("flag" + std::to_string(i), i % 3 == 0);
    for (int i = 0; i < 12; ++i) s.set("count" + std::to_string(i), std::int64_t{i * 1000 + 4445});
    for (int i = 0; i < 9; ++i) s.set("text" + std::to_string(i), "note about the hall key number " + std::to_string(i));
}

void BM_CommitSave(benchmark::State& state) {
    fs::path dir = freshDir("commit");
    {
        SqliteStoreProvider provider(dir.string());
        KeyValueStore& s = provider.open("hallkey4445");
        fillSave(s);
        std::int64_t moves = 0;
        for (auto _ : state) {
            s.set("moves", ++moves);
            if (!s.commit()) state.SkipWithError("commit failed");
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_CommitSave)->Unit(benchmark::kMicrosecond);

// One save with its commit, then one write+fsync of the yardstick file beside
// it: the iteration's time is the save's; both add to the totals.
void saveThenFlush(benchmark::State& state, kh::KeyValueStore& s, int yardstick, std::int64_t moves, double& saveNs,
                   double& flushNs) {
    const auto t0 = Clock::now();
    s.set("moves", moves);
    if (!s.commit()) state.SkipWithError("commit failed");
    const double save = nanosSince(t0);
    const auto t1 = Clock::now();
    if (!kh::bench::writeAndFlush(yardstick)) state.SkipWithError("yardstick failed");
    flushNs += nanosSince(t1);
    saveNs += save;
    state.SetIterationTime(save / 1e9);
}

void BM_SaveVersusFlush(benchmark::State& state, bool rollback) {
    fs::path dir = freshDir(rollback ? "versus-rollback" : "versus-wal");
    {
        SqliteStoreProvider provider(dir.string());
        auto& s = dynamic_cast<SqliteStore&>(provider.open("hallkey4445"));
        fillSave(s);
        if (rollback && sqlite3_exec(s.connection(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError("cannot go back to the rollback mode");
        const int yardstick = kh::bench::openYardstick(dir.string());
        if (yardstick < 0 || !s.commit() || !kh::bench::writeAndFlush(yardstick))
            state.SkipWithError("cannot set up the store and the yardstick");
        std::int64_t moves = 0;
        double saveNs = 0, flushNs = 0;
        for (auto _ : state) saveThenFlush(state, s, yardstick, ++moves, saveNs, flushNs);
        kh::bench::reportAgainstYardstick(state, saveNs, flushNs);
        ::close(yardstick);
    }
    fs::remove_all(dir);
}
BENCHMARK_CAPTURE(BM_SaveVersusFlush, wal, false)->Apply(kh::bench::withSpread);
BENCHMARK_CAPTURE(BM_SaveVersusFlush, rollback, true)->Apply(kh::bench::withSpread);

void BM_FirstSaveOfASession(benchmark::State& state) {
    fs::path dir = freshDir("first-save");
    {
        SqliteStoreProvider provider(dir.string());
        fillSave(provider.open("hallkey4445"));
        provider.open("hallkey4445").commit();
    }
    const int yardstick = kh::bench::openYardstick(dir.string());
    std::int64_t moves = 0;
    double saveNs = 0, flushNs = 0;
    for (auto _ : state) {
        SqliteStoreProvider provider(dir.string());  // a start of the game, not timed
        KeyValueStore& s = provider.open("hallkey4445");
        saveThenFlush(state, s, yardstick, ++moves, saveNs, flushNs);
    }
    kh::bench::reportAgainstYardstick(state, saveNs, flushNs);
    ::close(yardstick);
    fs::remove_all(dir);
}
BENCHMARK(BM_FirstSaveOfASession)->Apply(kh::bench::withSpread);

void BM_OpenAndLoadSave(benchmark::State& state) {
    fs::path dir = freshDir("load");
    {
        SqliteStoreProvider provider(dir.string());
        KeyValueStore& s = provider.open("hallkey4445");
        fillSave(s);
        if (!s.commit()) state.SkipWithError("commit failed");
    }
    for (auto _ : state) {
        SqliteStoreProvider provider(dir.string());
        KeyValueStore& s = provider.open("hallkey4445");
        auto v = s.get("roomStates2");
        benchmark::DoNotOptimize(v);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_OpenAndLoadSave)->Unit(benchmark::kMicrosecond);

}  // namespace
