// The press-sequence locks: the bird-call box, the planet panel and the two
// animal boxes open to their run of buttons once their clue has been seen;
// a press off the run spoils the attempt until the lock is opened again; a
// solved lock shows itself solved on every later showing, continues included.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/fixture.h"
#include "press_sort_fixture.h"
#include "puzzle_rows.h"
#include "puzzles/press_locks.h"

namespace kh::test {
namespace {

using fixture::Flag;
using fixture::hit;
using fixture::opened;

// One row carries everything the EveryLock tests need for a lock, so a new lock is covered by
// adding a row. held and heldAfter together state what solving spends: the planet panel's {26, 37,
// 5} becomes {5}, while the other rows keep {5}.
struct LockCase {
    const char* name;
    int puzzle;
    const char* wall;
    std::vector<std::string> opens;   // clicks that show the buttons
    std::vector<std::string> reopen;  // clicks that leave and show the buttons again
    std::string lock;                 // the puzzle clip
    std::vector<std::string> run;     // the presses that open it
    std::string wrongFirst;           // a press that spoils the attempt
    Flag need;
    int solvedFrame;
    std::vector<std::string> rewards;
    std::vector<std::int64_t> held;   // carried when the lock is reached
    std::vector<std::int64_t> heldAfter;
};

// GoogleTest finds this by argument lookup, so it must stay in LockCase's namespace. Without it a
// failing parameter would be printed as raw bytes instead of its name.
void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

// Builds the runs that go in plain number order: buttons(3) gives m1, m2, m3. The bird-call box
// has a run of its own order and spells it out.
std::vector<std::string> buttons(int n) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) out.push_back("m" + std::to_string(i));
    return out;
}

// wrongFirst must differ from the first press of run, or it would begin a correct attempt. The
// five-button run of lock 11 uses m6, a button outside the run; the other rows use a button of the
// run out of its turn.
std::vector<LockCase> lockCases() {
    const std::string box9 = "holder/dor/m2/puzzle_9", panel = "holder/dor/m5/puzzle_10";
    const std::string cab11 = "holder/dor/m8/holder", cab12 = "holder/dor/m7/holder";
    return {
        {"birdCallBox9", 9, "f9", {"holder/dor/d2"}, {"holder/Down_btn", "holder/dor/d2"}, box9,
         {"m4", "m2", "m3", "m1"}, "m1", opened(17), 2, {"pt1", "pt2"}, {5}, {5}},
        {"planetPanel10", 10, "f10", {"holder/dor/d5", panel + "/rc"}, {panel + "/Down_btn", panel + "/rc"}, panel,
         buttons(5), "m2", hit(37), 3, {"pt1"}, {26, 37, 5}, {5}},
        {"animalBoxFive11", 11, "f9", {"holder/dor/d8", cab11 + "/dor/d2"}, {cab11 + "/Down_btn", cab11 + "/dor/d2"},
         cab11 + "/dor/m2", buttons(5), "m6", opened(18), 4, {"pt2"}, {5}, {5}},
        {"animalBoxNine12", 12, "f9", {"holder/dor/d7", cab12 + "/dor/d2"}, {cab12 + "/Down_btn", cab12 + "/dor/d2"},
         cab12 + "/dor/m2", buttons(9), "m2", opened(18), 4, {"pt1"}, {5}, {5}},
    };
}

class EveryLock : public ::testing::TestWithParam<LockCase> {
protected:
    const LockCase& c() { return GetParam(); }
    // The carried items and the clue are put into the record before playOn shows the wall, so the
    // wall is built from the prepared state. Clearing need is what marks the clue as seen; with
    // false the flag stays as the new game has it.
    void reach(bool prerequisite) {
        playOn(h, c().wall, [&](GameRecord& v) {
            v.array = c().held;
            if (prerequisite) c().need.clear(v);
        });
        for (auto& o : c().opens) h.click(o);
    }
    void reopen() {
        for (auto& o : c().reopen) h.click(o);
    }
    bool springs() { return puzzleRow(c().puzzle).press.springsBack; }
    Clip& lock() { return h.at(c().lock); }
    // A springing button blocks input while it is down, and a press made then is ignored. Waiting
    // 20 ms past the spring-back time lets the following press of a run count.
    void press(const std::string& b) {
        h.press(c().lock + "/" + b);
        if (springs()) h.wait(puzzle::kSpringBackMs + 20);
    }
    void pressRun() {
        for (auto& b : c().run) press(b);
    }
    bool solved() { return h.rec().PuzzleArr.saysDone(static_cast<std::size_t>(c().puzzle)); }
    // The lock in a continued game: as the continue left it, or opened again
    // as a player would; nullptr once its close-up has left play.
    Clip* shownAgain(GameHarness& g) {
        // A continue may already show the close-up, and then nothing is clicked. Otherwise only
        // the first opening click is replayed, and a hotspot that is missing or has no click
        // handler means the close-up has left play.
        if (Clip* shown = g.top().find(c().lock)) return shown;
        Clip* d = g.top().find(c().opens.front());
        if (!d || !d->onClick) return nullptr;
        g.click(*d);
        return g.top().find(c().lock);
    }

    GameHarness h;
};

TEST_P(EveryLock, TheRunWithItsClueSeenOpensTheLockAndItsRewardAfterTheDelay) {
    reach(true);
    // The bird-call box takes its presses on frame 1, straight after its single opening click. The
    // other three need a second click, which moves them to frame 2.
    ASSERT_EQ(lock().currentFrame(), c().puzzle == 9 ? 1 : 2) << "the buttons are shown";
    auto keep = lock().shared_from_this();
    // Stops one press short of the run. The last one goes through h.press directly, because
    // press() would wait out the spring-back and use up most of the delay that is measured next.
    for (std::size_t i = 0; i + 1 < c().run.size(); ++i) press(c().run[i]);
    EXPECT_FALSE(solved());
    h.press(c().lock + "/" + c().run.back());
    EXPECT_TRUE(solved()) << "marked at the last press, before the delay";
    EXPECT_FALSE(h.game->input.allowed()) << "input is blocked for the delay";
    // The waits of 299 and 2 ms bracket the 300 ms delay: still shut at 299, open at 301.
    h.wait(299);
    EXPECT_NE(lock().currentFrame(), c().solvedFrame);
    h.wait(2);
    EXPECT_TRUE(h.game->input.allowed());
    EXPECT_EQ(lock().currentFrame(), c().solvedFrame);
    EXPECT_FALSE(lock().playing());
    for (auto& r : c().rewards) {
        Clip& pt = h.at(c().lock + "/" + r);
        EXPECT_TRUE(pt.visible) << r;
        EXPECT_TRUE(pt.onPress) << r << " is offered";
    }
    EXPECT_EQ(h.rec().array, c().heldAfter);
}

TEST_P(EveryLock, TheRunWithoutThePrerequisiteDoesNothingAndMustBeEnteredAgainAfterReopening) {
    reach(false);
    pressRun();
    EXPECT_FALSE(solved());
    EXPECT_TRUE(h.game->input.allowed());
    EXPECT_EQ(h.rec().array, c().held) << "nothing is spent";
    // The clue is granted only after a complete run was pressed without it. A lock that is dead
    // without its needs counted nothing and can be solved at once; the others still hold the first
    // run in their attempt, so a second run fails until reopen() starts afresh.
    c().need.clear(h.rec());
    if (puzzleRow(c().puzzle).deadWithoutNeeds) {
        // The planet panel cannot work without its eyepiece: no sign went
        // down and none was counted, so the run is entered afresh.
        for (auto& b : c().run) EXPECT_EQ(h.at(c().lock + "/" + b).currentFrame(), 1) << b;
        EXPECT_EQ(lock().scriptAs<puzzle::PressLock>()->entered(), "");
        pressRun();
        EXPECT_TRUE(solved());
        return;
    }
    pressRun();
    EXPECT_FALSE(solved()) << "the attempt was spoiled by the first run";
    reopen();
    pressRun();
    EXPECT_TRUE(solved());
}

TEST_P(EveryLock, APressOffTheRunSpoilsTheAttemptUntilTheLockIsOpenedAgain) {
    reach(true);
    press(c().wrongFirst);
    // For the bird-call box the presses are now m1, m4, m2, m3, m1. They end in the correct run,
    // so a lock comparing just the latest presses would wrongly open; the whole attempt has to
    // match.
    pressRun();
    EXPECT_FALSE(solved());
    // Well beyond the 300 ms opening delay, so an opening that was merely late would be caught
    // here.
    h.wait(1000);
    EXPECT_NE(lock().currentFrame(), c().solvedFrame);
    reopen();
    pressRun();
    EXPECT_TRUE(solved());
}

TEST_P(EveryLock, ASolvedLockShowsItsSolvedFrameAfterAContinueWithItsRewardStillOffered) {
    reach(true);
    pressRun();
    h.wait(400);
    ASSERT_TRUE(solved());
    // From here the checks must go through next, the continued game; h is still the game that was
    // saved.
    auto next = saveAndContinue(h);
    EXPECT_EQ(next->top().currentLabel(), c().wall);
    EXPECT_TRUE(next->rec().PuzzleArr.saysDone(static_cast<std::size_t>(c().puzzle)));
    Clip* shown = shownAgain(*next);
    ASSERT_NE(shown, nullptr) << "its close-up is still in play";
    if (c().puzzle == 12) {
        // The nine-window box shows its closed look until its lid is tapped.
        ASSERT_EQ(shown->currentFrame(), 1);
        next->click(c().lock + "/rc");
    }
    EXPECT_EQ(shown->currentFrame(), c().solvedFrame);
    EXPECT_FALSE(shown->playing());
    for (auto& r : c().rewards) EXPECT_TRUE(next->at(c().lock + "/" + r).visible) << r;
    EXPECT_TRUE(next->game->input.allowed());
}

TEST_P(EveryLock, TakingEveryRewardLeavesTheLockEmptyOnEveryLaterShowing) {
    reach(true);
    pressRun();
    h.wait(400);
    for (auto& r : c().rewards) {
        h.press(c().lock + "/" + r);
        h.wait(500);
    }
    const puzzle::PuzzleRow& row = puzzleRow(c().puzzle);
    // This walks the catalogue's rewards, not the row's own list, so a reward that the test case
    // forgot to take fails here.
    for (auto& r : row.rewards) EXPECT_TRUE(r.taken().isDone(h.rec())) << r.item;
    auto next = saveAndContinue(h);
    Clip* shown = shownAgain(*next);
    // Two endings are right, and the catalogue row says which applies: the close-up leaves play
    // with its last reward, or it stays and shows the row's last frame.
    if (row.ownHotspotOnTaking) {
        EXPECT_EQ(shown, nullptr) << "the close-up holding it has nothing left to offer and left play";
        return;
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->currentFrame(), row.lastFrame);
    for (auto& r : c().rewards) {
        Clip* pt = shown->child(r);
        EXPECT_TRUE(pt == nullptr || !pt->visible) << r << " is not offered twice";
    }
}

// GoogleTest needs these names to be unique and made of letters, digits and underscores. The outer
// param is its info object, the inner one the LockCase.
INSTANTIATE_TEST_SUITE_P(Locks, EveryLock, ::testing::ValuesIn(lockCases()),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(PressLocks, EverySequencePuzzleOfTheCatalogueHasOneLockRowWithAsManyButtonsInItsContent) {
    int rows = 0;
    for (const auto& p : realPuzzles().rows()) {
        if (p.kind != puzzle::Kind::Sequence) {
            EXPECT_EQ(p.press.buttons, 0) << p.name << " is no press lock";
            continue;
        }
        const puzzle::PressFacts* lock = &p.press;
        ++rows;
        EXPECT_EQ(lock->buttons, p.inputs) << p.name;
        const ClipClass& cls = realContent().get(p.className);
        for (int i = 1; i <= lock->buttons; ++i) {
            const std::string name = "m" + std::to_string(i);
            auto it = std::find_if(cls.children.begin(), cls.children.end(),
                                   [&](const ChildDef& d) { return d.name == name; });
            // An ASSERT, not an EXPECT: it ends the test before the lines below dereference a
            // missing child.
            ASSERT_NE(it, cls.children.end()) << p.className << " has no " << name;
            EXPECT_FALSE(it->text.empty()) << name << " of " << p.className << " names its picture";
            EXPECT_TRUE(it->existsOn(lock->newAttemptOn)) << name << " is on the frame that takes the presses";
        }
        // The run is made of the lock's own buttons.
        std::string run = lock->run;
        // Names are erased from the highest number down so that a short name cannot eat the start
        // of a longer one: erasing m1 first would turn m10 into a stray 0. A run of m4m2m3m1
        // shrinks to nothing, and any remainder names a button the lock lacks.
        for (int i = lock->buttons; i >= 1; --i) {
            const std::string name = "m" + std::to_string(i);
            for (auto at = run.find(name); at != std::string::npos; at = run.find(name)) run.erase(at, name.size());
        }
        EXPECT_EQ(run, "") << p.name;
        EXPECT_GE(cls.frames, p.lastFrame) << p.className;
    }
    // A further sequence puzzle in the catalogue fails here; give it a row in lockCases() as well
    // as raising this count.
    EXPECT_EQ(rows, 4);
}

class PressLockGame : public ::testing::Test {
protected:
    GameHarness h;
};

TEST_F(PressLockGame, ASpringingButtonStaysDownWithInputBlockedForTwoHundredMilliseconds) {
    // No clue is set, so this also shows that the buttons move before the prerequisite is met.
    playOn(h, "f9", [](GameRecord&) {});
    h.click("holder/dor/d2");
    const std::string owl = "holder/dor/m2/puzzle_9/m1";
    // The clicks on the way here may have made sounds, so the press is measured against this count
    // and not against zero.
    const std::size_t sounds = h.sound.played.size();
    h.press(owl);
    EXPECT_EQ(h.sound.played.size(), sounds) << "a press makes no sound";
    EXPECT_EQ(h.at(owl).currentFrame(), 2);
    EXPECT_FALSE(h.game->input.allowed());
    h.press("holder/dor/m2/puzzle_9/m2");
    EXPECT_EQ(h.at("holder/dor/m2/puzzle_9/m2").currentFrame(), 1) << "no second press while one is down";
    h.wait(199);
    EXPECT_EQ(h.at(owl).currentFrame(), 2);
    h.wait(2);
    EXPECT_EQ(h.at(owl).currentFrame(), 1);
    EXPECT_TRUE(h.game->input.allowed());
}

TEST_F(PressLockGame, ThePlanetPanelKeepsPressedSignsDownCountsEachOnceAndNeverBlocksInput) {
    playOn(h, "f10", [](GameRecord& v) {
        setZero(v.HitArr, 37);
        v.array = {26, 37};
    });
    const std::string panel = "holder/dor/m5/puzzle_10";
    h.click("holder/dor/d5");
    h.click(panel + "/rc");
    EXPECT_FALSE(h.at("holder/Down_btn").visible) << "the puzzle's own back button serves its close-up";
    EXPECT_TRUE(h.at(panel + "/Down_btn").visible);
    // The repeated m2 lands on a sign that is already down. Were it counted, the entry would read
    // m1m2m2m3m4 and m5 could not complete the run.
    for (const char* b : {"m1", "m2", "m2", "m3", "m4"}) {
        h.press(panel + "/" + b);
        EXPECT_TRUE(h.game->input.allowed()) << b;
        EXPECT_EQ(h.at(panel + "/" + b).currentFrame(), 2) << b << " stays down";
    }
    EXPECT_EQ(h.at(panel).scriptAs<puzzle::PressLock>()->entered(), "m1m2m3m4") << "the second m2 added nothing";
    h.press(panel + "/m5");
    EXPECT_TRUE(h.rec().PuzzleArr.saysDone(10));
    EXPECT_TRUE(h.rec().array.empty()) << "the star chart and the eyepiece are spent";
    h.wait(300);
    EXPECT_EQ(h.at(panel).currentFrame(), 3);
    EXPECT_TRUE(h.at("holder/Down_btn").visible) << "the holder's back button is back";
    h.press(panel + "/pt1");
    h.wait(500);
    EXPECT_TRUE(h.rec().ObjArr.isDone(38));
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{38}));
    EXPECT_FALSE(h.rec().MArrN(9).containsFrom1(5)) << "the telescope close-up leaves play with the crest piece";
}

TEST_F(PressLockGame, ThePlanetPanelWithASignPressedOutOfOrderStaysShutUntilReopened) {
    playOn(h, "f10", [](GameRecord& v) { setZero(v.HitArr, 37); });
    const std::string panel = "holder/dor/m5/puzzle_10";
    h.click("holder/dor/d5");
    h.click(panel + "/rc");
    // The second m2 is ignored because that sign is down, which leaves m2m1m3m4m5. All five signs
    // are then down, so no further press can mend the attempt.
    for (const char* b : {"m2", "m1", "m2", "m3", "m4", "m5"}) h.press(panel + "/" + b);
    EXPECT_FALSE(h.rec().PuzzleArr.saysDone(10));
    h.click(panel + "/Down_btn");
    EXPECT_EQ(h.at(panel).currentFrame(), 1);
    EXPECT_TRUE(h.at("holder/Down_btn").visible);
    h.click(panel + "/rc");
    // The signs have to be up before the new attempt, since a press on one still down adds
    // nothing.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(h.at(panel + "/m" + std::to_string(i)).currentFrame(), 1) << "all up again";
    for (const char* b : {"m1", "m2", "m3", "m4", "m5"}) h.press(panel + "/" + b);
    EXPECT_TRUE(h.rec().PuzzleArr.saysDone(10));
}

TEST_F(PressLockGame, ARewardRefusedByAFullStripStaysOfferedUntilThereIsRoom) {
    playOn(h, "f10", [](GameRecord& v) {
        setZero(v.HitArr, 37);
        // This is 101 copies of item 5. None is 26 or 37, so solving spends nothing and the strip
        // is still overfull when the reward is pressed.
        v.array.assign(101, 5);
    });
    const std::string panel = "holder/dor/m5/puzzle_10";
    h.click("holder/dor/d5");
    h.click(panel + "/rc");
    for (const char* b : {"m1", "m2", "m3", "m4", "m5"}) h.press(panel + "/" + b);
    h.wait(300);
    h.press(panel + "/pt1");
    EXPECT_FALSE(h.rec().ObjArr.isDone(38));
    EXPECT_TRUE(h.at(panel + "/pt1").visible);
    EXPECT_TRUE(h.rec().MArrN(9).containsFrom1(5));
    // Brings the strip from 101 to 100 items, the two sides of the limit: a reward is refused at
    // 101 and taken at 100.
    h.rec().array.pop_back();
    h.press(panel + "/pt1");
    EXPECT_TRUE(h.rec().ObjArr.isDone(38)) << "with 100 items it is taken";
}

TEST_F(PressLockGame, TheBirdCallBoxOpensTheWindowCloseUpOutOfPlayAndItsCloseUpOnceBothObjectsAreTaken) {
    playOn(h, "f9", [](GameRecord& v) { setZero(v.openArr, 17); });
    const std::string box = "holder/dor/m2/puzzle_9";
    h.click("holder/dor/d2");
    for (const char* b : {"m4", "m2", "m3"}) {
        h.press(box + "/" + b);
        h.wait(250);
    }
    // Pressed outside the loop so that the record can be checked before the opening delay runs
    // out: the window leaves play at the last press, not when the box opens.
    h.press(box + "/m1");
    EXPECT_FALSE(h.rec().MArrN(7).containsFrom1(1)) << "the attic window is done with";
    h.wait(300);
    ASSERT_EQ(h.at(box).currentFrame(), 2);
    EXPECT_EQ(h.at(box).var("Bcount1"), 36);
    EXPECT_EQ(h.at(box).var("Bcount2"), 37);
    h.press(box + "/pt2");
    h.wait(500);
    EXPECT_TRUE(h.rec().MArrN(8).containsFrom1(2)) << "the stone seal is still inside";
    h.press(box + "/pt1");
    h.wait(500);
    EXPECT_FALSE(h.rec().MArrN(8).containsFrom1(2));
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{36, 37}));
}

TEST_F(PressLockGame, TheBirdCallBoxOnTheWallShowsItOpenOnceSolvedEvenWithItsObjectsInside) {
    for (bool solved : {false, true}) {
        // Each pass gets its own game, so the solved mark of one cannot reach the other.
        GameHarness g;
        playOn(g, "f9", [&](GameRecord& v) {
            if (solved) markSolved(v, 9);
        });
        EXPECT_EQ(g.at("holder/dor/bird_box_mirror").currentFrame(), solved ? 3 : 1) << solved;
        // A taken object is recorded as 0, so anything else means it is still in the box.
        EXPECT_TRUE(g.rec().ObjArr.at(36) != Scalar{std::int64_t{0}});
    }
}

TEST_F(PressLockGame, TheTwoAnimalBoxesShareTheirClueButNotTheirState) {
    // This one flag is the clue for both boxes; solving the first must leave the second unsolved
    // with its buttons ready.
    playOn(h, "f9", [](GameRecord& v) { setZero(v.openArr, 18); });
    const std::string cab11 = "holder/dor/m8/holder";
    h.click("holder/dor/d8");
    h.click(cab11 + "/dor/d2");
    for (int i = 1; i <= 5; ++i) {
        h.press(cab11 + "/dor/m2/m" + std::to_string(i));
        h.wait(250);
    }
    h.wait(100);
    EXPECT_TRUE(h.rec().PuzzleArr.saysDone(11));
    EXPECT_FALSE(h.rec().PuzzleArr.saysDone(12));
    // Opening an animal box from the room view sets this count to 2, so 0 shows that solving ended
    // that view without a click on its back button.
    EXPECT_EQ(h.rec().ShotCount, 0) << "the animal box closed itself";
    EXPECT_FALSE(h.rec().MArrN(11).containsFrom1(2));
    EXPECT_FALSE(h.at(cab11 + "/Down_btn").visible);
    h.press(cab11 + "/dor/m2/pt2");
    h.wait(500);
    // This reward is recorded in BlackArr and BlackCount, not in ObjArr as the star tile is, yet
    // it still adds an item, 21, to the strip.
    EXPECT_TRUE(h.rec().BlackArr.isDone(2));
    EXPECT_EQ(h.rec().BlackCount, 1);
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{21}));
    h.click("holder/Down_btn");

    const std::string cab12 = "holder/dor/m7/holder";
    h.click("holder/dor/d7");
    h.click(cab12 + "/dor/d2");
    EXPECT_EQ(h.at(cab12 + "/dor/m2").currentFrame(), 2) << "the other box waits for its own run";
    for (int i = 1; i <= 9; ++i) {
        h.press(cab12 + "/dor/m2/m" + std::to_string(i));
        h.wait(250);
    }
    h.wait(100);
    EXPECT_TRUE(h.rec().PuzzleArr.saysDone(12));
    EXPECT_EQ(h.at(cab12 + "/dor/m2").currentFrame(), 4);
}

TEST_F(PressLockGame, TheNineWindowBoxSolvedAndLeftFullOpensToItsStarTileFromItsLidAndThenStaysEmpty) {
    // The mark is made before the wall is shown, so the box is met as already solved, with no
    // buttons pressed.
    playOn(h, "f9", [](GameRecord& v) { markSolved(v, 12); });
    const std::string cab12 = "holder/dor/m7/holder";
    const std::string box = cab12 + "/dor/m2";
    h.click("holder/dor/d7");
    EXPECT_EQ(h.at(box).currentFrame(), 1) << "the closed look while the star tile is inside";
    h.click(box + "/rc");
    ASSERT_EQ(h.at(box).currentFrame(), 4) << "the lid opens to the reward, not to the buttons";
    EXPECT_FALSE(h.at(cab12 + "/Down_btn").visible);
    EXPECT_EQ(h.at(box).var("Bcount2"), 40);
    h.press(box + "/pt1");
    // Checked before the wait: the frame changes at the press itself, while the record is read
    // once the taking has had time to finish.
    EXPECT_EQ(h.at(box).currentFrame(), 5) << "the box stays open and empty";
    h.wait(500);
    EXPECT_TRUE(h.rec().ObjArr.isDone(40));
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{40}));
    // Leaving and returning makes the box choose its frame from the record again. With object 40
    // taken it must be 5, not the closed frame 1 seen on the first visit.
    h.click("holder/Down_btn");
    h.click("holder/dor/d7");
    EXPECT_EQ(h.at(box).currentFrame(), 5);
}

TEST_F(PressLockGame, AnUnsolvedAnimalBoxOnTheWallLeavesTheTapsToItsHotspot) {
    playOn(h, "f9", [](GameRecord&) {});
    const std::string cab11 = "holder/dor/m8/holder";
    h.click("holder/dor/d8");
    // A visible lid would compete with the d2 hotspot for the tap, and d2 is what leads to the
    // buttons.
    EXPECT_FALSE(h.at(cab11 + "/dor/m2/rc").visible) << "no lid to tap while the box is locked";
    h.click(cab11 + "/dor/d2");
    EXPECT_EQ(h.at(cab11 + "/dor/m2").currentFrame(), 2);
    EXPECT_EQ(h.rec().ShotCount, 2) << "the room view opened it";
    EXPECT_TRUE(h.at(cab11 + "/Down_btn").visible);
}

}  // namespace
}  // namespace kh::test
