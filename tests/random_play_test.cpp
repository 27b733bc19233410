// Seeded random play through the headless runner with the game's invariants
// checked after every action (see random_play.h). The test command plays a
// short run of a few seeds; scripts/soak.sh plays as many actions as it is
// given through the same test (KEYHOLE_SOAK_ACTIONS, KEYHOLE_SOAK_SEEDS).
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "random_play.h"
#include "run_binary.h"

namespace kh::test {
namespace {

int fromEnv(const char* name, int otherwise) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : otherwise;
}

std::string scriptText(const std::vector<std::string>& lines) {
    std::ostringstream out;
    for (const auto& l : lines) out << l << "\n";
    return out.str();
}

TEST(RandomPlay, InvariantsHoldThroughSeededPlayWithKillsAndContinues) {
    const int seeds = fromEnv("KEYHOLE_SOAK_SEEDS", 3);
    const int actions = fromEnv("KEYHOLE_SOAK_ACTIONS", 500);
    const int firstSeed = fromEnv("KEYHOLE_SOAK_FIRST_SEED", 1);
    int restarts = 0, taps = 0;
    for (int seed = firstSeed; seed < firstSeed + seeds; ++seed) {
        RandomPlayOptions o;
        o.seed = static_cast<std::uint64_t>(seed);
        o.actions = actions;
        const std::string dir = freshDir("random-play-" + std::to_string(seed));
        RandomPlayResult r = randomPlay(o, dir);
        restarts += r.restarts;
        taps += r.taps;
        if (!r.ok) {
            auto shortest = shrink(r.script, o, freshDir("random-play-shrink-" + std::to_string(seed)));
            ADD_FAILURE() << "seed " << seed << ": " << r.failure << "\nshortest script that shows it (" << shortest.size()
                          << " lines; #os, #restart and #live are the harness's own steps):\n"
                          << scriptText(shortest);
        }
    }
    // The run really played: most actions reached something that takes taps,
    // and games were killed and continued.
    EXPECT_GT(taps, seeds * actions / 5);
    EXPECT_GE(restarts, seeds * (actions / 250));
}

// The harness reports the line where a run goes wrong, and cuts a failing
// script down to what the failure needs.
TEST(RandomPlay, ReplayReportsTheLineThatBreaksAnInvariant) {
    RandomPlayOptions checks;
    const std::string dir = freshDir("random-play-replay");
    // A good script passes.
    RandomPlayResult good = replay({"#os linux", "wait 7000", "wait 100"}, dir, checks);
    EXPECT_TRUE(good.ok) << good.failure;
    // A line the runner refuses is reported with its line number.
    RandomPlayResult bad = replay({"#os linux", "wait 7000", "tap 1 2 3", "wait 100"}, freshDir("random-play-bad"), checks);
    ASSERT_FALSE(bad.ok);
    EXPECT_NE(bad.failure.find("line 3 (tap 1 2 3): script:"), std::string::npos) << bad.failure;
    // Shrinking keeps only what the failure needs.
    auto shortest = shrink({"#os linux", "wait 100", "wait 200", "tap 1 2 3", "wait 300"}, checks,
                           freshDir("random-play-shrink"));
    EXPECT_EQ(shortest, (std::vector<std::string>{"#os linux", "tap 1 2 3"}));
}

}  // namespace
}  // namespace kh::test
