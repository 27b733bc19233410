// Tries that do not work answer with a shake and change nothing: the shake
// itself, a lock that cannot work yet, and a full wrong entry on a lock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dial_locks_fixture.h"
#include "press_sort_fixture.h"
#include "puzzles/press_locks.h"
#include "shake_watch.h"

namespace kh::test {
namespace {

// Starts each test on the first wall with items 3 and 5 in the strip, so there is one icon to
// shake and another to leave alone. The shake runs on the harness's scheduler and moves only as
// the tests wait.
class Shake : public ::testing::Test {
protected:
    void SetUp() override {
        h.toMain();
        h.rec().array = {3, 5};
        h.game->strip.layOut();
    }
    Clip& icon() { return h.at("pannals/content/md3"); }
    GameHarness h;
};

TEST_F(Shake, SwingsAFewPxEitherSideAndEndsExactlyWhereItStarted) {
    Clip& c = icon();
    c.x += 0.3;  // not a whole number, to show it comes back exactly
    const double home = c.x;
    ASSERT_TRUE(shake(h.scheduler, c));
    double left = 0, right = 0;
    // The position is sampled after every step, keeping the furthest swing to each side of home.
    while (shaking(c)) {
        h.wait(kShakeStepMs);
        left = std::min(left, c.x - home);
        right = std::max(right, c.x - home);
        EXPECT_EQ(c.y, h.at("pannals/content/nn0").y) << "only x moves";
    }
    EXPECT_LT(left, 0);
    EXPECT_GT(right, 0);
    EXPECT_GE(left, -kShakePx);
    EXPECT_LE(right, kShakePx);
    // The comparison of doubles is exact on purpose: a position rounded on the way back would lose
    // the added 0.3 and fail.
    EXPECT_EQ(c.x, home);
}

TEST_F(Shake, ASecondShakeWhileOneRunsIsIgnoredAndDoesNotLengthenIt) {
    Clip& c = icon();
    const double home = c.x;
    ASSERT_TRUE(shake(h.scheduler, c));
    h.wait(kShakeMs / 2);
    EXPECT_FALSE(shake(h.scheduler, c));
    // This point lies one step past the end of the first shake, but only about half a shake after
    // the second call. Had that call restarted the shake, the clip would still be moving.
    h.wait(kShakeMs / 2 + kShakeStepMs);
    EXPECT_FALSE(shaking(c)) << "over at the time of the first";
    EXPECT_EQ(c.x, home);
    EXPECT_TRUE(shake(h.scheduler, c)) << "once over, it shakes again";
    followShake(h, c, home);
}

TEST_F(Shake, AClipMovedByTheGameMeanwhileStaysWhereItWasPut) {
    Clip& c = icon();
    ASSERT_TRUE(shake(h.scheduler, c));
    // Two steps are waited so that the shake is under way when the clip is moved; its end must
    // then not put the old position back.
    h.wait(kShakeStepMs * 2);
    c.x = -500;  // parked, as a used item is
    h.wait(kShakeMs);
    EXPECT_FALSE(shaking(c));
    EXPECT_EQ(c.x, -500);
}

TEST_F(Shake, BlocksNoInput) {
    ASSERT_TRUE(shake(h.scheduler, icon()));
    EXPECT_TRUE(h.game->input.allowed());
    h.press("pannals/content/md5");
    EXPECT_TRUE(h.game->strip.isSelected(5)) << "another icon can be selected meanwhile";
    h.press("pannals/content/md3");
    EXPECT_TRUE(h.game->strip.isSelected(3)) << "and the shaking one too";
}

// The locks whose needs are parts of them: without those they cannot work.
struct DeadCase {
    const char* name;
    int puzzle;
    const char* wall;
    std::vector<std::string> opens;  // clicks that show the inputs
    std::string lock;
    // The prefix also decides the gesture. With lock holder/dor/m1/puzzle_17 and d, input 3 is
    // holder/dor/m1/puzzle_17/d3, and it is clicked; an m input is pressed.
    const char* prefix;  // the inputs: d (dials) or m (buttons)
    int inputs;
};

void PrintTo(const DeadCase& c, std::ostream* os) { *os << c.name; }

std::vector<DeadCase> deadCases() {
    const std::string black = "holder/dor/m8/holder";
    return {
        {"wheelSafe17", 17, "f4", {"holder/dor/d1", "holder/dor/m1/puzzle_17/rc"}, "holder/dor/m1/puzzle_17", "d", 5},
        {"numberBox13", 13, "f9", {"holder/dor/d8", black + "/dor/d1"}, black + "/dor/m1", "d", 5},
        {"planetPanel10", 10, "f10", {"holder/dor/d5", "holder/dor/m5/puzzle_10/rc"}, "holder/dor/m5/puzzle_10", "m",
         5},
    };
}

class EveryDeadLock : public ::testing::TestWithParam<DeadCase> {
protected:
    const DeadCase& c() { return GetParam(); }
    void reach() {
        // Items are put in the strip, but the lock's needs are left unmet, which is the state
        // under test. meetPrerequisites is called later, and only by the test that wants a working
        // lock.
        playOn(h, c().wall, [](GameRecord& v) { v.array = {26, 37, 29, 5}; });
        for (auto& o : c().opens) h.click(o);
    }
    Clip& input(int i) { return h.at(c().lock + "/" + c().prefix + std::to_string(i)); }
    void tap(int i) {
        if (std::string(c().prefix) == "m") h.press(input(i));
        else h.click(input(i));
    }
    GameHarness h;
};

TEST_P(EveryDeadLock, ATapRattlesTheFaceTakesNoPressAndRecordsNothing) {
    reach();
    ASSERT_EQ(h.at(c().lock).currentFrame(), 2) << "the inputs are shown";
    std::vector<double> home;
    // The resting places are noted before the first tap. Inputs count from 1 and the vector from
    // 0, hence the i - 1 below.
    for (int i = 1; i <= c().inputs; ++i) home.push_back(input(i).x);
    const GameRecord before = h.rec();
    tap(2);
    // Only input 2 was tapped, yet all inputs must shake, since the answer comes from the whole
    // face.
    for (int i = 1; i <= c().inputs; ++i) EXPECT_TRUE(shaking(input(i))) << i << " rattles with the face";
    for (int i = 1; i <= c().inputs; ++i) followShake(h, input(i), home[static_cast<std::size_t>(i - 1)]);
    // Every input, tapped in turn, stays as it was.
    for (int i = 1; i <= c().inputs; ++i) {
        tap(i);
        // Long enough for both a shake and a button's spring back to end, so each tap meets a lock
        // at rest.
        h.wait(kShakeMs + puzzle::kSpringBackMs);
    }
    for (int i = 1; i <= c().inputs; ++i) {
        EXPECT_EQ(input(i).currentFrame(), 1) << i << " shows no press";
        EXPECT_EQ(input(i).x, home[static_cast<std::size_t>(i - 1)]) << i << " is back in place";
    }
    EXPECT_TRUE(h.game->input.allowed());
    // The dial locks have a script of another type and give null here, so the entered text is
    // checked for press locks alone.
    if (auto* press = h.at(c().lock).scriptAs<puzzle::PressLock>()) {
        EXPECT_EQ(press->entered(), "") << "no press is counted";
    }
    expectSameRecord(before, h.rec());
}

TEST_P(EveryDeadLock, OnceItsNeedsAreMetItTakesPressesAgainAndOpens) {
    reach();
    // The needs are met while the close-up is already open, so the lock has to read the record at
    // the tap and not only when it is shown.
    meetPrerequisites(h.rec(), c().puzzle);
    tap(1);
    EXPECT_FALSE(shaking(input(1)));
    EXPECT_EQ(input(1).currentFrame(), 2) << "the input takes the tap";
}

INSTANTIATE_TEST_SUITE_P(Locks, EveryDeadLock, ::testing::ValuesIn(deadCases()),
                         [](const auto& p) { return std::string(p.param.name); });

// A full entry that does not open its lock shakes the face; a part-entry does not.
struct WrongCase {
    const char* name;
    int puzzle;
    const char* wall;
    std::vector<std::string> opens;
    std::string lock;
    const char* prefix;
    int inputs;
    std::vector<int> taps;  // the wrong entry, input by input; the last one completes it
};

void PrintTo(const WrongCase& c, std::ostream* os) { *os << c.name; }

// The numbers in taps are input numbers, not values shown on a dial: 5, 4, 3, 2, 1 means the fifth
// input first and the first one last.
std::vector<WrongCase> wrongCases() {
    return {
        {"toolChestDials3", 3, "f6", {"holder/dor/d2", "holder/dor/m2/puzzle_3/rc"}, "holder/dor/m2/puzzle_3", "d", 4,
         {1, 2, 3, 4}},
        {"wheelSafeWithItsPower17", 17, "f4", {"holder/dor/d1", "holder/dor/m1/puzzle_17/rc"},
         "holder/dor/m1/puzzle_17", "d", 5, {5, 4, 3, 2, 1}},
        // The punched card marks 24 cells; these are the first 24 cells of the grid.
        {"cellGrid14", 14, "f7", {"holder/dor/d4", "holder/dor/m4/puzzle_14/rc"}, "holder/dor/m4/puzzle_14", "d", 36,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
        {"birdCallBox9", 9, "f9", {"holder/dor/d2"}, "holder/dor/m2/puzzle_9", "m", 4, {1, 2, 3, 4}},
        {"planetPanelWithItsEyepiece10", 10, "f10", {"holder/dor/d5", "holder/dor/m5/puzzle_10/rc"},
         "holder/dor/m5/puzzle_10", "m", 5, {5, 4, 3, 2, 1}},
    };
}

class EveryWrongEntry : public ::testing::TestWithParam<WrongCase> {
protected:
    const WrongCase& c() { return GetParam(); }
    void reach() {
        // Here the needs are met in the record as the wall is set up, so a shake can only come
        // from the wrong entry and not from a lock that cannot work.
        playOn(h, c().wall, [&](GameRecord& v) {
            v.array = {26, 37, 29, 48, 5};
            meetPrerequisites(v, c().puzzle);
        });
        for (auto& o : c().opens) h.click(o);
    }
    Clip& input(int i) { return h.at(c().lock + "/" + c().prefix + std::to_string(i)); }
    void tap(int i) {
        if (std::string(c().prefix) == "m") h.press(input(i));
        else h.click(input(i));
    }
    // True only if every input shakes at once; a single still one means the face as a whole did
    // not answer.
    bool faceShaking() {
        for (int i = 1; i <= c().inputs; ++i)
            if (!shaking(input(i))) return false;
        return true;
    }
    GameHarness h;
};

TEST_P(EveryWrongEntry, ShakesTheFaceOnlyOnceTheEntryIsFullAndLeavesTheLockShut) {
    reach();
    // The lock must not start on its solved frame, or an entry would have nothing left to open.
    ASSERT_NE(h.at(c().lock).currentFrame(), puzzleRow(c().puzzle).solvedFrame);
    const double home = input(1).x;
    // Goes through all taps but the last. For the tool chest these are 1, 2 and 3, and tap 4 below
    // completes the entry.
    for (std::size_t k = 0; k + 1 < c().taps.size(); ++k) {
        tap(c().taps[k]);
        EXPECT_FALSE(shaking(input(1))) << "after tap " << k + 1 << " the entry is not full yet";
        // The pause, 20 ms longer than the spring back, lets a pressed button return before the
        // next tap.
        h.wait(puzzle::kSpringBackMs + 20);
    }
    tap(c().taps.back());
    EXPECT_TRUE(faceShaking()) << "the full wrong entry";
    EXPECT_GT(followShake(h, input(1), home), 0);
    // A further second is waited before the record is read, so a lock that opened with a delay
    // would be caught as well.
    h.wait(1000);
    EXPECT_FALSE(h.rec().PuzzleArr.saysDone(static_cast<std::size_t>(c().puzzle)));
    EXPECT_TRUE(h.game->input.allowed());
}

INSTANTIATE_TEST_SUITE_P(Locks, EveryWrongEntry, ::testing::ValuesIn(wrongCases()),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kh::test
