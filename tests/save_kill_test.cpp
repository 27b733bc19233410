// A game saving over and over is killed at random instants, a few hundred
// times; every time the store is opened again it holds one whole game: the
// last one whose save had finished, or the one being saved when the kill
// came, never a mix of the two and never less.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "system/sqlite_store.h"
#include "run_binary.h"
#include "state/game_record.h"

namespace kh::test {
namespace {

// Every saved field of the record, each holding generation g in its own
// shape: a whole game's worth of keys and list entries per save.
std::vector<std::pair<std::string, StoreValue>> gameOf(std::int64_t g) {
    GameRecord record;
    std::vector<std::pair<std::string, StoreValue>> out;
    for (auto& f : record.fields()) {
        if (!f.saved) continue;
        struct Shape {
            std::int64_t g;
            StoreValue operator()(bool*) const { return g % 2 == 1; }
            StoreValue operator()(std::int64_t*) const { return g; }
            StoreValue operator()(std::string*) const { return "game " + std::to_string(g); }
            StoreValue operator()(std::vector<std::int64_t>*) const { return ScalarList(30, Scalar{g}); }
            StoreValue operator()(FlagList* l) const { return ScalarList(std::max<std::size_t>(l->size(), 1), Scalar{g}); }
        };
        out.emplace_back(f.name, std::visit(Shape{g}, f.ptr));
    }
    out.emplace_back("generation", g);
    return out;
}

// The generation every key of the store holds, or a description of the mix.
std::string generationOf(KeyValueStore& store, std::int64_t& g) {
    auto gen = store.get("generation");
    if (!gen) return store.empty() ? "empty" : "no generation";
    g = std::get<std::int64_t>(*gen);
    for (auto& [key, value] : gameOf(g)) {
        auto stored = store.get(key);
        if (!stored) return key + " is missing from game " + std::to_string(g);
        if (*stored != value) return key + " is " + describe(*stored) + " in game " + std::to_string(g);
    }
    return "";
}

[[noreturn]] void saveForever(const std::string& dir, int reportFd) {
    SqliteStoreProvider disk(dir);
    KeyValueStore& store = disk.open("hallkey4445");
    std::int64_t g = 0;
    if (auto gen = store.get("generation")) g = std::get<std::int64_t>(*gen);
    for (;;) {
        ++g;
        for (auto& [key, value] : gameOf(g)) store.set(key, value);
        if (store.commit() && ::write(reportFd, &g, sizeof g) != sizeof g) _exit(3);
    }
}

TEST(SaveKill, EveryKillDuringSavingLeavesTheLastOrTheNewGameWhole) {
    const std::string dir = freshDir("save-kill");
    std::mt19937 rng(4445);
    std::int64_t lastCommitted = 0;
    int kills = 0, newGameSeen = 0, roundsThatSaved = 0;
    for (int round = 0; round < 300; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            saveForever(dir, fds[1]);
        }
        ::close(fds[1]);
        ::usleep(std::uniform_int_distribution<int>(1000, 60000)(rng));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself, status " << status;
        ++kills;
        // What the child reported as committed before the kill.
        std::int64_t g = 0;
        const std::int64_t before = lastCommitted;
        while (::read(fds[0], &g, sizeof g) == sizeof g) lastCommitted = g;
        if (lastCommitted > before) ++roundsThatSaved;
        ::close(fds[0]);

        std::ostringstream reports;
        SqliteStoreProvider disk(dir, reports);
        KeyValueStore& store = disk.open("hallkey4445");
        std::int64_t found = 0;
        const std::string mix = generationOf(store, found);
        if (lastCommitted == 0 && mix == "empty") continue;  // killed before the first save ended
        ASSERT_EQ(mix, "") << "round " << round;
        ASSERT_TRUE(found == lastCommitted || found == lastCommitted + 1)
            << "round " << round << ": the store holds game " << found << " after game " << lastCommitted
            << " had been saved";
        if (found == lastCommitted + 1) ++newGameSeen;
        lastCommitted = found;
        EXPECT_EQ(reports.str(), "") << "round " << round;
    }
    EXPECT_EQ(kills, 300);
    // Most kills came while a process was saving, not while it was opening the store.
    EXPECT_GT(roundsThatSaved, 150);
    // Some kills came after a commit was on the disk but before the process
    // heard so: the new game, whole.
    RecordProperty("new_game_after_kill", newGameSeen);
    RecordProperty("rounds_that_saved", roundsThatSaved);
    RecordProperty("games_saved", static_cast<int>(lastCommitted));
}

}  // namespace
}  // namespace kh::test
