// The dial locks where they differ from one another, and their companions:
// the arming panel of the number box, the drawer beside the tool chest and
// the iron chest on the strong-room wall.
#include <gtest/gtest.h>

#include <algorithm>

#include "dial_locks_fixture.h"
#include "puzzles/companions.h"

namespace kh::test {
namespace {

using namespace puzzle;

// The frame the drawer beside the tool chest stands open on.
int drawerOpenFrame() { return readDrawer(realContent().get("ChestDrawer")).openFrame; }

// The table is a local static, built on the first call and kept until the program ends. DialPlayer
// stores a reference to its DialCase, so the element returned here has to outlive the player.
const DialCase& caseOf(int puzzle) {
    static const std::vector<DialCase> cases = dialCases();
    for (const auto& c : cases)
        if (c.puzzle == puzzle) return c;
    throw std::out_of_range("no dial case for puzzle " + std::to_string(puzzle));
}

// Solves the lock through its dials, its prerequisite made to hold first.
void solveByClicks(GameHarness& h, int puzzle, bool inPlay = false) {
    meetPrerequisites(h.rec(), puzzle);
    DialPlayer p(h, caseOf(puzzle));
    if (inPlay) p.walkTo();
    else p.reach();
    p.openDials();
    p.enterAnswer();
    ASSERT_TRUE(p.solved());
    // One second outlasts the 200 ms delay of the other locks and the longer opening of the mantel
    // safe, so a caller finds the lock at rest and can press a reward at once.
    h.wait(1000);
}

// --- The diary's close-up leaves with the second of the two locks it tells of ---

struct DiaryCase {
    int solving;      // the lock solved now
    bool otherSolved; // the other one was solved before
    bool diaryLeaves;
};
void PrintTo(const DiaryCase& c, std::ostream* os) { *os << c.solving << (c.otherSolved ? " second" : " first"); }

class DiaryHotspot : public ::testing::TestWithParam<DiaryCase> {};

TEST_P(DiaryHotspot, LeavesTheHallExactlyWhenTheSecondLockIsSolved) {
    const DiaryCase& c = GetParam();
    GameHarness h;
    // Locks 1 and 7 are the pair, so this marks whichever is not being solved. For {1, true, true}
    // slot 7 is Done beforehand and solving lock 1 must take entry 4 out of list 1; for {1, false,
    // false} the entry has to stay.
    if (c.otherSolved) h.rec().PuzzleArr.set(c.solving == 1 ? 7 : 1, std::string("Done"));
    solveByClicks(h, c.solving);
    EXPECT_EQ(h.rec().MArrN(1).containsFrom1(4), !c.diaryLeaves);
}

INSTANTIATE_TEST_SUITE_P(MantelSafeAndBrassBox, DiaryHotspot,
                         ::testing::Values(DiaryCase{1, false, false}, DiaryCase{1, true, true},
                                           DiaryCase{7, false, false}, DiaryCase{7, true, true}));

// --- The mantel safe opens in one animation ---

TEST(MantelSafe, InputStaysBlockedFromTheSolvingClickUntilFrameTen) {
    GameHarness h;
    meetPrerequisites(h.rec(), 1);
    DialPlayer p(h, caseOf(1));
    p.reach();
    p.openDials();
    p.enterAnswer();
    h.wait(200);
    Clip& safe = p.lock();
    EXPECT_TRUE(safe.playing()) << "the door opens after the 200 ms";
    EXPECT_TRUE(h.at("holder/Down_btn").visible) << "frame 4 shows the holder's back button";
    // The frame is sampled every 10 ms up to frame 10. The playing() condition ends the loop if
    // the clip stops early, so a stalled opening shows up as a failed check below, not as an
    // endless loop.
    while (safe.playing() && safe.currentFrame() < 10) {
        EXPECT_FALSE(h.game->input.allowed()) << "frame " << safe.currentFrame();
        h.wait(10);
    }
    EXPECT_TRUE(h.game->input.allowed());
    h.wait(500);
    EXPECT_EQ(safe.currentFrame(), 11);
    EXPECT_FALSE(safe.playing());
    EXPECT_EQ(safe.var("Bcount2"), 1);
    EXPECT_TRUE(h.at(caseOf(1).clip + "/pt2").visible);
}

TEST(MantelSafe, SetBeforeTheDiaryWasReadItOpensOnTheNextClickOfADialAtItsLastPosition) {
    GameHarness h;
    DialPlayer p(h, caseOf(1));
    p.reach();
    p.openDials();
    p.enterAnswer();  // 0-9-1-0: dial 2 stands at 9, its last position
    EXPECT_FALSE(p.solved());
    meetPrerequisites(h.rec(), 1);
    EXPECT_FALSE(p.solved()) << "nothing tests the dials meanwhile";
    // A dial at its last position cannot move, yet a click on it still tests the whole lock.
    // enterAnswer() gave dial 2 nine clicks, from frame 1 to 10, so this tenth one leaves it at 10
    // and the answer stays right.
    p.turn(2);
    EXPECT_EQ(p.dial(2).currentFrame(), 10);
    EXPECT_TRUE(p.solved()) << "the next click tests them again";
}

// --- The shape box: a dial whose answer is 1 must not be touched ---

TEST(ShapeBox, OneClickOnTheBlankDialSpoilsTheAttemptUntilTheBoxIsOpenedAgain) {
    GameHarness h;
    meetPrerequisites(h.rec(), 2);
    DialPlayer p(h, caseOf(2));
    p.reach();
    p.openDials();
    // The answer in positions is 3, 4, 1, 2, which means two clicks, three, none and one. This
    // click moves dial 3 to position 2, so the right clicks on the other three cannot complete the
    // answer.
    p.turn(3);
    p.turn(1, 2);
    p.turn(2, 3);
    p.turn(4, 1);
    EXPECT_FALSE(p.solved());
    p.turn(3, 10);
    EXPECT_FALSE(p.solved()) << "no way back to the blank";
    h.click(caseOf(2).clip + "/Down_btn");
    h.click(caseOf(2).clip + "/rc");
    p.turn(1, 2);
    p.turn(2, 3);
    p.turn(4, 1);
    EXPECT_TRUE(p.solved()) << "triangle, square, blank, circle";
}

// --- The grid box ---

TEST(GridBox, EveryPunchedCellAndOneMoreIsNotTheAnswer) {
    GameHarness h;
    meetPrerequisites(h.rec(), 14);
    DialPlayer p(h, caseOf(14));
    p.reach();
    p.openDials();
    // Cell 1 has answer 1, so enterAnswer() gives it no click and the extra mark made here
    // survives. The lock has to compare the unmarked cells too, not just look for the marked ones.
    p.turn(1);  // a cell the card leaves open
    p.enterAnswer();
    EXPECT_FALSE(p.solved());
    p.turn(2);  // a marked cell stays marked
    EXPECT_EQ(p.dial(2).currentFrame(), 2);
    EXPECT_FALSE(p.solved());
}

// --- The tool chest and the drawer beside it share the drawer's hotspot ---

const char* kDrawer = "holder/dor/m3/drawer";

TEST(ToolChestDrawer, ShowingTheDrawerIsHalfTheChestsClueAndItsKnobOpensIt) {
    GameHarness h;
    h.toMain();
    h.top().gotoAndStop("f6");
    EXPECT_FALSE(h.rec().openArr.isDone(5));
    h.click("holder/dor/d3");
    Clip& drawer = h.at(kDrawer);
    EXPECT_TRUE(h.rec().openArr.isDone(5)) << "the drawer front has been seen";
    EXPECT_EQ(drawer.currentFrame(), 1);
    h.click(std::string(kDrawer) + "/mc1");
    EXPECT_TRUE(h.rec().openArr.isDone(6));
    h.wait(40);
    EXPECT_FALSE(h.game->input.allowed()) << "blocked while it slides open";
    h.wait(1000);
    EXPECT_TRUE(h.game->input.allowed());
    EXPECT_EQ(drawer.currentFrame(), drawerOpenFrame());
    EXPECT_EQ(drawer.var("Bcount2"), 5);
    h.press(std::string(kDrawer) + "/pt2");
    EXPECT_TRUE(h.rec().ObjArr.isDone(5));
    EXPECT_TRUE(h.rec().MArrN(6).containsFrom1(3)) << "the chest is not solved yet";
}

TEST(ToolChestDrawer, AnOpenedDrawerShowsOpenAtOnceOnTheNextVisit) {
    GameHarness h;
    // A zero in slot 6 is what a click on the knob leaves behind. Set before the wall is entered,
    // it makes the drawer start on its open frame without sliding, hence no wait before the
    // checks.
    continueOn(h, wallFrame("f6"), [](GameRecord& v) { setZero(v.openArr, 6); });
    h.click("holder/dor/d3");
    EXPECT_EQ(h.at(kDrawer).currentFrame(), drawerOpenFrame());
    EXPECT_TRUE(h.game->input.allowed());
    EXPECT_TRUE(h.at(std::string(kDrawer) + "/pt2").visible);
}

// Entry 3 of list 6 has two conditions, lock 3 solved and object 5 taken, and whichever is met
// second must remove it. This test solves the lock first; the next one has the tile taken first,
// so both orders are covered.
TEST(ToolChestDrawer, SolvedWhileTheTileIsInTheDrawerTheHotspotWaitsForTheTile) {
    GameHarness h;
    solveByClicks(h, 3);
    EXPECT_TRUE(h.rec().MArrN(6).containsFrom1(3));
    h.click("holder/Down_btn");
    h.click("holder/dor/d3");
    h.click(std::string(kDrawer) + "/mc1");
    h.wait(1000);
    h.press(std::string(kDrawer) + "/pt2");
    EXPECT_FALSE(h.rec().MArrN(6).containsFrom1(3)) << "both done: the drawer leaves play";
}

TEST(ToolChestDrawer, TheTileTakenFirstTheHotspotLeavesWhenTheChestIsSolved) {
    GameHarness h;
    setZero(h.rec().ObjArr, 5);
    solveByClicks(h, 3);
    EXPECT_FALSE(h.rec().MArrN(6).containsFrom1(3));
    EXPECT_TRUE(h.rec().MArrN(6).containsFrom1(2)) << "the chest's own close-up waits for the cellar key";
}

// --- The iron chest: two objects ---

TEST(IronChest, TheCloseUpLeavesOnlyWhenBothObjectsAreTaken) {
    GameHarness h;
    solveByClicks(h, 6);
    const std::string chest = caseOf(6).clip;
    h.press(chest + "/pt1");
    EXPECT_TRUE(h.rec().ObjArr.isDone(27));
    EXPECT_TRUE(h.rec().MArrN(8).containsFrom1(6));
    h.wait(1000);
    h.press(chest + "/pt2");
    EXPECT_FALSE(h.rec().MArrN(8).containsFrom1(6));
}

// The first three fields go into the save, the rest is what the wall must show. shows27 and
// shows28 belong to pt1 and pt2 and are compared only when frame is the mirror's open frame.
struct MirrorCase {
    bool solved, took27, took28;
    int frame;
    bool shows27, shows28;
};
void PrintTo(const MirrorCase& c, std::ostream* os) {
    *os << (c.solved ? "solved" : "unsolved") << c.took27 << c.took28;
}
class IronChestOnTheWall : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(IronChestOnTheWall, ShowsTheChestAsItsLockLeftIt) {
    const MirrorCase& c = GetParam();
    GameHarness h;
    continueOn(h, wallFrame("f9"), [&](GameRecord& v) {
        if (c.solved) v.PuzzleArr.set(6, std::string("Done"));
        if (c.took27) setZero(v.ObjArr, 27);
        if (c.took28) setZero(v.ObjArr, 28);
    });
    Clip& mirror = h.at("holder/dor/iron_chest");
    EXPECT_EQ(mirror.currentFrame(), c.frame);
    if (c.frame == readMirror(realContent().get("IronChestMirror")).openFrame) {
        EXPECT_EQ(h.at("holder/dor/iron_chest/pt1").visible, c.shows27);
        EXPECT_EQ(h.at("holder/dor/iron_chest/pt2").visible, c.shows28);
    }
}

INSTANTIATE_TEST_SUITE_P(Mirror, IronChestOnTheWall,
                         ::testing::Values(MirrorCase{false, false, false, 1, false, false},
                                           MirrorCase{true, false, false, 3, true, true},
                                           MirrorCase{true, true, false, 3, false, true},
                                           MirrorCase{true, true, true, 3, false, false}));

// --- The number box ---

TEST(NumberBox, SolvedWithTheCrestPieceLeftInsideItIsShutAndOpensAgainThroughRc1) {
    GameHarness h;
    continueOn(h, wallFrame("f9"), [](GameRecord& v) {
        v.PuzzleArr.set(13, std::string("Done"));
        // Solving the number box also takes its own close-up, entry 1 of list 11, out of play, so
        // a save that says Done has to lack that entry as well. The box then lies in the cabinet's
        // view, and the single click on d8 reaches it.
        v.MArrN(11).removeFrom1(1);
    });
    h.click("holder/dor/d8");
    const std::string box = caseOf(13).clip;
    EXPECT_EQ(h.at(box).currentFrame(), 5);
    EXPECT_TRUE(h.at(box + "/rc1").visible);
    h.click(box + "/rc1");
    EXPECT_EQ(h.at(box).currentFrame(), 4);
    EXPECT_EQ(h.at(box).var("Bcount2"), 42);
    h.press(box + "/pt1");
    EXPECT_TRUE(h.rec().ObjArr.isDone(42));
    EXPECT_EQ(h.at(box).currentFrame(), 5) << "taking the piece shuts the box";
    EXPECT_FALSE(h.at(box + "/rc1").visible);
}

// --- The arming panel ---

class ArmingPanelTest : public ::testing::Test {
protected:
    void reach() {
        h.toMain();
        h.top().gotoAndStop("f9");
        h.click("holder/dor/d8");
    }
    std::string part(int i) { return "holder/dor/m8/holder/dor/arming_panel/m" + std::to_string(i); }
    void press(int i, int times = 1) {
        for (int k = 0; k < times; ++k) h.click(part(i));
    }
    int frameOfPart(int i) { return h.at(part(i)).currentFrame(); }
    bool allJoined() {
        for (int i = 1; i <= 5; ++i)
            if (!h.rec().JoinArr.isDone(i)) return false;
        return true;
    }
    GameHarness h;
};

TEST_F(ArmingPanelTest, TwoClicksJoinASwitchInAnyInterleaving) {
    reach();
    EXPECT_EQ(h.at("holder/dor/m8/holder/dor/arming_panel").currentFrame(), 2) << "frame 1 is never seen";
    press(1, 2);
    EXPECT_TRUE(h.rec().JoinArr.isDone(1));
    EXPECT_EQ(frameOfPart(1), 3);
    // The first round marks switches 2 to 5 and the second joins them, so none of these gets its
    // two clicks in a row. Frame 3 appears only on the switch joined by the latest click and falls
    // back to 2 when another is clicked; JoinArr is what keeps all five.
    for (int i : {2, 3, 4, 5, 2, 3, 4, 5}) press(i);
    EXPECT_TRUE(allJoined());
    EXPECT_EQ(frameOfPart(5), 3) << "the part clicked last shows joined";
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(frameOfPart(i), 2) << "the others show marked";
}

TEST_F(ArmingPanelTest, OneClickEachMarksButJoinsNone) {
    reach();
    for (int i = 1; i <= 5; ++i) press(i);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(h.rec().KNArr.isDone(i));
        EXPECT_FALSE(h.rec().JoinArr.isDone(i));
        EXPECT_EQ(frameOfPart(i), 2);
    }
    press(3, 5);
    EXPECT_EQ(frameOfPart(3), 3) << "joined stays joined";
    EXPECT_TRUE(h.rec().JoinArr.isDone(3));
}

TEST_F(ArmingPanelTest, MarkedSwitchesShowMarkedOnTheNextEntryAndAMarkCountsTowardsTheJoin) {
    continueOn(h, wallFrame("f9"), [](GameRecord& v) {
        // Switch 2 is saved as marked, switch 4 as marked and joined, switch 1 as neither. On
        // entry 2 and 4 both show frame 2, so the frame cannot tell them apart and JoinArr has to
        // be read.
        setZero(v.KNArr, 2);
        setZero(v.KNArr, 4);
        setZero(v.JoinArr, 4);
    });
    h.click("holder/dor/d8");
    EXPECT_EQ(frameOfPart(1), 1);
    EXPECT_EQ(frameOfPart(2), 2);
    EXPECT_EQ(frameOfPart(4), 2) << "a joined switch shows marked on the next entry";
    press(2);
    EXPECT_TRUE(h.rec().JoinArr.isDone(2)) << "marked on an earlier visit: this click joins it";
}

TEST_F(ArmingPanelTest, ItsProgressIsKeptBySavingAndContinuing) {
    reach();
    press(1, 2);
    press(3);
    h.game->saveSlot.save();
    // The reset wipes the progress in memory, so whatever is found after load() came from the
    // slot. Leaving the wall and returning further down makes the panel draw itself from that
    // loaded record.
    h.rec().reset();
    h.game->saveSlot.load();
    EXPECT_TRUE(h.rec().JoinArr.isDone(1));
    EXPECT_TRUE(h.rec().KNArr.isDone(3));
    EXPECT_FALSE(h.rec().JoinArr.isDone(3));
    h.top().gotoAndStop("main");
    h.top().gotoAndStop("f9");  // the cabinet opens again as it was left
    EXPECT_EQ(frameOfPart(1), 2);
    EXPECT_EQ(frameOfPart(2), 1);
    EXPECT_EQ(frameOfPart(3), 2);
}

TEST_F(ArmingPanelTest, AllFiveJoinedOpenTheNumberBoxAndThenThePanelRests) {
    reach();
    for (int i = 1; i <= 5; ++i) press(i, 2);
    DialPlayer p(h, caseOf(13));
    // The cabinet is already open, so one click reaches the box, and it comes up with its dials
    // showing. Nothing but the joined switches makes its prerequisite hold here, which ties the
    // panel to the lock.
    h.click("holder/dor/m8/holder/dor/d1");
    p.enterAnswer();
    EXPECT_TRUE(p.solved());
    h.wait(200);
    h.click("holder/Down_btn");
    h.click("holder/dor/d8");
    // All five are still joined in the record, but with the box solved they start on frame 1,
    // where an unsolved box would have them on frame 2.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(frameOfPart(i), 1);
    press(1, 2);
    EXPECT_EQ(frameOfPart(1), 1) << "the switches take no more input";
}

// --- Counted rewards ---

TEST(MoonstoneRewards, TheChestAndTheDiceBoxEachHandOutOneMoonstone) {
    GameHarness h;
    solveByClicks(h, 5);
    h.press(caseOf(5).clip + "/pt2");
    EXPECT_EQ(h.rec().WhiteCount, 1);
    EXPECT_TRUE(h.rec().WhiteArr.isDone(1));
    h.wait(1000);
    h.click("holder/Down_btn");
    // Passing true skips toMain(), so the game goes on with the first moonstone already counted.
    solveByClicks(h, 15, true);
    h.press(caseOf(15).clip + "/pt2");
    EXPECT_EQ(h.rec().WhiteCount, 2);
    EXPECT_TRUE(h.rec().WhiteArr.isDone(2));
    EXPECT_EQ(std::count(h.rec().array.begin(), h.rec().array.end(), 22), 1) << "one icon for both units";
    h.wait(1000);
    EXPECT_EQ(h.at("pannals/content/md22/gtxt").text, "2");
}

// --- A full strip ---

TEST(GripBox, TheWoodenGripRefusedByAFullStripStaysOffered) {
    GameHarness h;
    solveByClicks(h, 4);
    // The two fillings pin down the limit: with 101 entries the grip is refused, with 100 it still
    // goes in. A refusal must leave the object untaken, the grip visible and its hotspot in list
    // 4, so that the same press can succeed later.
    h.rec().array.assign(101, 3);
    const std::string grip = caseOf(4).clip + "/pt1";
    h.press(grip);
    EXPECT_FALSE(h.rec().ObjArr.isDone(18));
    EXPECT_TRUE(h.at(grip).visible);
    EXPECT_TRUE(h.rec().MArrN(4).containsFrom1(4));
    h.rec().array.assign(100, 3);
    h.press(grip);
    EXPECT_TRUE(h.rec().ObjArr.isDone(18));
    EXPECT_FALSE(h.rec().MArrN(4).containsFrom1(4));
}

// --- Content at fault ---

TEST(GripBox, ADialMissingFromTheContentIsReportedWhenTheGameIsBuilt) {
    ContentLibrary lib = realContent();
    ClipClass box = lib.get(puzzleRow(4).className);
    // box is a copy, so the shared content stays whole. Without d3 it has two dials left for an
    // answer of three positions; adding it to lib puts it in place of the class of that name.
    std::erase_if(box.children, [](const ChildDef& d) { return d.name == "d3"; });
    lib.add(box);
    try {
        // The error has to come from building the game, before anything is clicked, and its text
        // must give the file, the class and both counts so that the faulty entry can be found.
        GameHarness h("linux", lib);
        FAIL() << "a lock that could never open was accepted";
    } catch (const ContentError& e) {
        const std::string err = e.what();
        EXPECT_NE(err.find("61_dial_locks.json: class Symbol4copy24_628 (dial lock): \"answer\": 3 positions for 2 dials"),
                  std::string::npos)
            << err;
    }
}

}  // namespace
}  // namespace kh::test
