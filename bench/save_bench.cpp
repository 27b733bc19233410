// Cost of saving the game (every entry written, then committed to the SQLite
// file) and of reading it back for a continue, on a game in the middle of
// play: a dozen items held, lists of the world extended.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "headless/session.h"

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
    for (auto _ : state) game.saveSlot().save();
}
BENCHMARK(BM_SaveFunWithCommit)->Unit(benchmark::kMicrosecond);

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
