// Cost of saving the game (every entry written, then committed to the SQLite
// file) and of reading it back for a continue, on a game in the middle of
// play: a dozen items held, lists of the world extended. The save is set
// against the yardstick of store_bench.cpp, one write+fsync of a small file
// in the same folder, in the same loop: counters save_us, flush_us, ratio
// (the goal: at most 2), min, median and max over nine repetitions.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include "headless/session.h"

namespace kh::bench {
int openYardstick(const std::string& dir);
bool writeAndFlush(int fd);
void reportAgainstYardstick(benchmark::State& state, double saveNs, double flushNs);
void withSpread(benchmark::internal::Benchmark* b);
}  // namespace kh::bench

namespace {

namespace fs = std::filesystem;
using namespace kh;

const char* kToFirstWall = "wait 7000\nclick play_btn\nwait 100\nclick next_btn\nwait 100\n";

struct SavedGame {
    fs::path dir;
    std::unique_ptr<HeadlessSession> session;

    explicit SavedGame(const char* what)
        : dir(fs::temp_directory_path() / ("keyhole-bench-" + std::string(what) + "-" + std::to_string(::getpid()))) {
        fs::remove_all(dir);
        session = std::make_unique<HeadlessSession>(SessionOptions{.dataDir = dir.string()});
        std::istringstream script(kToFirstWall);
        std::ostringstream out, err;
        session->run(script, out, err);
        GameRecord& r = session->game().record;
        r.array = {44, 43, 39, 31, 28, 27, 22, 21, 19, 13, 12, 5};
        for (std::size_t i = 1; i <= 40; ++i) r.ObjArr.set(i, std::int64_t{0});
        for (std::size_t i = 1; i <= 30; ++i) r.HitArr.set(i, std::int64_t{0});
        r.openArr.set(28, std::int64_t{0});
        for (std::size_t i = 1; i <= 9; ++i) r.PuzzleArr.set(i, std::string("Done"));
    }
    ~SavedGame() {
        session.reset();
        fs::remove_all(dir);
    }
    kh::SaveSlot& saveSlot() { return session->game().saveSlot; }
    bool ready() { return session->game().screens.playStarted; }
};

void BM_SaveFunWithCommit(benchmark::State& state) {
    SavedGame game("save");
    if (!game.ready()) {
        state.SkipWithError("the game did not reach its first wall");
        return;
    }
    using Clock = std::chrono::steady_clock;
    const int yardstick = kh::bench::openYardstick(game.dir.string());
    if (yardstick < 0) state.SkipWithError("cannot make the yardstick file");
    double saveNs = 0, flushNs = 0;
    for (auto _ : state) {
        // A second of play between saves, not timed: the clock and the score
        // change, as they do before every save a player makes.
        game.session->game().advance(1000);
        const auto t0 = Clock::now();
        game.saveSlot().save();
        const auto t1 = Clock::now();
        if (!kh::bench::writeAndFlush(yardstick)) state.SkipWithError("yardstick failed");
        const double save = std::chrono::duration<double, std::nano>(t1 - t0).count();
        flushNs += std::chrono::duration<double, std::nano>(Clock::now() - t1).count();
        saveNs += save;
        state.SetIterationTime(save / 1e9);
    }
    kh::bench::reportAgainstYardstick(state, saveNs, flushNs);
    ::close(yardstick);
}
BENCHMARK(BM_SaveFunWithCommit)->Apply(kh::bench::withSpread);

void BM_LoadFun(benchmark::State& state) {
    SavedGame game("load");
    if (!game.ready()) {
        state.SkipWithError("the game did not reach its first wall");
        return;
    }
    game.saveSlot().save();
    for (auto _ : state) game.saveSlot().load();
}
BENCHMARK(BM_LoadFun)->Unit(benchmark::kMicrosecond);

}  // namespace
