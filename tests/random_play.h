#pragma once
// Random play, reproducible from a seed: a player who taps whatever the screen
// offers, waits, presses keys, leaves and comes back, loses the network and
// the adverts, and now and then has the game killed and continues it. After
// every action the game's invariants are checked; a broken one is reported
// with the seed and the shortest script that still breaks it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kh {
class ContentLibrary;
class HeadlessSession;
}  // namespace kh

namespace kh::test {

struct RandomPlayOptions {
    std::uint64_t seed = 1;
    int actions = 1000;
    // Every this many actions the game is killed and continued (0: never).
    int restartEvery = 250;
    // Every this many actions the player stops tapping for a while: input
    // must then be open again (0: never).
    int livenessEvery = 40;
    // Content loaded once and shared by every game played (null: each loads its own).
    const ContentLibrary* content = nullptr;
    // Called with the game as the last action left it.
    std::function<void(HeadlessSession&)> atEnd;
};

struct RandomPlayResult {
    bool ok = true;
    std::string failure;              // the first invariant broken, and where
    std::vector<std::string> script;  // the lines played (restarts as "#restart")
    int restarts = 0;                 // continues checked
    int taps = 0;                     // taps on something that takes them
};

// Plays seeded random actions through a headless session whose saves live in
// dataDir (an empty folder of its own, or ":memory:": a game the player
// quits then starts again from what it committed, as on a disk).
RandomPlayResult randomPlay(const RandomPlayOptions& options, const std::string& dataDir);

// Replays a script of randomPlay's lines in a fresh game over dataDir with the
// same checks; the result says whether (and where) an invariant broke.
RandomPlayResult replay(const std::vector<std::string>& script, const std::string& dataDir,
                        const RandomPlayOptions& checks);

// The shortest script found (by removing pieces) that still fails the same
// way as `failing`; dirOf(n) gives a fresh data folder for each try.
std::vector<std::string> shrink(const std::vector<std::string>& failing, const RandomPlayOptions& checks,
                                const std::string& dataDirBase);

}  // namespace kh::test
