// The screw assembly: the two screws of the study's vent plate are freed with
// the screwdriver and taken as units of one counted item; the workshop's
// screw box takes them into its holes, has them tightened, and gives up a cut
// crystal; the jewel dish hands out a silver nugget and a cut crystal. The
// screwdriver serves four uses and is used up at the last.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixtures/fixture.h"
#include "rooms_fixture.h"

namespace kh::test {
namespace {

using fixture::Flag;
using fixture::hit;
using fixture::opened;


// The number in each path is the hotspot's: d6 opens m6, d4 opens m4 and d3 opens m3. The same
// numbers stand in the MArrN lists, and one leaves its list when nothing is left to do there.
const std::string kPlate = "holder/dor/m6/screw_plate";
const std::string kBox = "holder/dor/m4/screw_box";
const std::string kDish = "holder/dor/m3/parts_pair";

// Starts each test on the main screen with a harness of its own. The helpers write progress
// straight into the record, where a zero flag means done. HitArr 49 and openArr 23 stand for the
// left and right plate screw being freed, ScrewArr 1 and 2 for their being taken, ScrewArr 3 and 4
// for a screw in hole 1 and 2, openArr 24 and 25 for those screws being tight, and openArr 26, 27
// and 28 for the box's covers from the outside in.
class ScrewTest : public ::testing::Test {
protected:
    void SetUp() override { h.toMain(); }
    // Replaces the whole strip. The array is written directly, so the strip must be laid out again
    // before its clips match it. Counts are left alone: a test that holds 50 and wants to spend it
    // sets ScrewCount as well.
    void hold(std::vector<std::int64_t> ids) {
        h.rec().array = std::move(ids);
        h.game->strip.layOut();
    }
    // Does nothing when the item is already selected, so it can be called before every use. The
    // screwdriver stays selected after a use that doesn't consume it, while a screw put into a
    // hole is deselected.
    void select(std::int64_t id) {
        if (!h.game->strip.isSelected(id)) h.press("pannals/content/md" + std::to_string(id));
    }
    // Jumps straight to the wall instead of walking there, then opens the close-up through its
    // real hotspot. Flags that the close-up should show have to be set before this call.
    void openVent() {
        h.top().gotoAndStop("f10");
        h.click("holder/dor/d6");
    }
    void openBox() {
        h.top().gotoAndStop("f6");
        h.click("holder/dor/d4");
    }
    void closeCloseUp() { h.click("holder/Down_btn"); }
    // The board with both lids open.
    void lidsOpen() {
        // Changes the record and no clip, so it has to run before openBox(), which then shows the
        // box at frame 3, its board.
        setZero(h.rec().openArr, 26);
        setZero(h.rec().openArr, 27);
    }
    // Waits until the screw has gone in or has been turned tight and input is back. Tests that
    // look at the state right after the click press mc3 themselves.
    void useOnBoard(std::int64_t item) {
        select(item);
        h.click(kBox + "/mc3");
        h.wait(1500);
    }
    std::string label(std::int64_t id) { return h.at("pannals/content/md" + std::to_string(id) + "/gtxt").text; }
    bool inStrip(std::int64_t id) { return h.rec().indexInArray(id) >= 0; }

    GameHarness h;
};

// --- The two plate screws, one row each ------------------------------------

struct PlateScrewCase {
    const char* name;
    const char* clip;  // in the plate
    // The flag that the screwdriver's click writes. Each screw has its own, so freeing one leaves
    // the other in the plate.
    Flag use;
    int place;  // ScrewArr
};

// GoogleTest finds this overload by the parameter's type and prints the case's name in failures
// instead of the bytes of the struct.
void PrintTo(const PlateScrewCase& c, std::ostream* os) { *os << c.name; }

class EveryPlateScrew : public ScrewTest, public ::testing::WithParamInterface<PlateScrewCase> {
protected:
    std::string screw() { return kPlate + "/" + GetParam().clip; }
};

TEST_P(EveryPlateScrew, NoItemOrAnotherItemLeavesTheScrewIn) {
    hold({49, 3});
    openVent();
    h.click(screw() + "/mc1");
    // The first click was made with nothing selected, this one with an item that doesn't fit. The
    // screwdriver is in the strip both times, so carrying it without selecting it must not be
    // enough.
    select(3);
    h.click(screw() + "/mc1");
    EXPECT_FALSE(GetParam().use.isDone(h.rec()));
    EXPECT_EQ(h.at(screw()).currentFrame(), 1);
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{49, 3}));
    EXPECT_TRUE(h.game->input.allowed());
}

TEST_P(EveryPlateScrew, TheScrewdriverFreesTheScrewAndStaysInTheStripSelected) {
    hold({49, 3});
    openVent();
    select(49);
    h.click(screw() + "/mc1");
    // The flag is checked before any wait: the record already holds the result while the turning
    // is still being played and input is blocked.
    EXPECT_TRUE(GetParam().use.isDone(h.rec())) << "written at the click";
    EXPECT_FALSE(h.game->input.allowed());
    EXPECT_EQ(h.at("pannals/content/md49").alpha, 0) << "the tool is on the screw";
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{49, 3})) << "one use of four: not used up";
    h.wait(1500);
    Clip& s = h.at(screw());
    EXPECT_EQ(s.currentFrame(), 11);
    EXPECT_FALSE(s.playing());
    EXPECT_TRUE(h.game->input.allowed());
    EXPECT_EQ(h.at("pannals/content/md49").alpha, 1);
    EXPECT_TRUE(h.game->strip.isSelected(49));
    // Bcount1 holds the number of the item that the part gives, here 50, the counted screw.
    EXPECT_EQ(s.var("Bcount1"), 50);
    EXPECT_TRUE(h.at(screw() + "/pt2").visible);
    EXPECT_TRUE(h.at(screw() + "/pt2").onPress);
    EXPECT_EQ(h.at(kPlate).currentFrame(), 1) << "the other screw still holds the plate";
}

TEST_P(EveryPlateScrew, TheFreedScrewIsTakenOnceAsOneUnit) {
    // clear() marks the use as done, because a zero flag means done. Set before the close-up
    // opens, it brings up a screw that is already free, with no screwdriver in the strip.
    GetParam().use.clear(h.rec());
    hold({3});
    openVent();
    h.press(screw() + "/pt2");
    EXPECT_TRUE(h.rec().ScrewArr.isDone(static_cast<std::size_t>(GetParam().place)));
    EXPECT_EQ(h.rec().ScrewCount, 1);
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{50, 3}));
    Clip& pt2 = h.at(screw() + "/pt2");
    EXPECT_FALSE(pt2.visible);
    EXPECT_FALSE(pt2.onPress) << "a second press cannot take it again";
    // The label is read after the taken screw has had time to reach the strip; the record was
    // already complete at the press.
    h.wait(450);
    EXPECT_EQ(label(50), "1");
    EXPECT_TRUE(h.rec().MArrN(9).containsFrom1(6)) << "the other screw is still in the plate";
    EXPECT_EQ(h.at(kPlate).currentFrame(), 1);
}

TEST_P(EveryPlateScrew, AfterAContinueAFreedScrewWaitsToBeTakenAndATakenOneStaysGone) {
    // Each pass builds its own harness, so the taken case doesn't inherit anything from the freed
    // one.
    for (bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "taken" : "freed");
        GameHarness g;
        continueOn(g, wallFrame("f10"), [&](GameRecord& v) {
            GetParam().use.clear(v);
            if (taken) setZero(v.ScrewArr, GetParam().place);
            // TopCount names the close-up that is open when the game continues, here m6 with the
            // vent plate.
            v.TopCount = 6;
        });
        Clip& s = g.at(screw());
        EXPECT_EQ(s.currentFrame(), 11);
        EXPECT_FALSE(s.playing());
        // The screw's clip stands on frame 11 in both cases, so the frame can't tell freed from
        // taken. What differs is pt2: shown and armed while the screw waits, hidden and unarmed
        // once ScrewArr has its zero.
        EXPECT_EQ(g.at(screw() + "/pt2").visible, !taken);
        EXPECT_EQ(static_cast<bool>(g.at(screw() + "/pt2").onPress), !taken);
        EXPECT_TRUE(g.game->input.allowed());
    }
}

// The left screw is recorded in HitArr 49 and the right one in openArr 23, so the same four tests
// run over both kinds of flag. The last argument turns the case's name into part of the test's
// name, which allows letters, digits and underscores but no spaces.
INSTANTIATE_TEST_SUITE_P(Screws, EveryPlateScrew,
                         ::testing::Values(PlateScrewCase{"left", "screw_a", hit(49), 1},
                                           PlateScrewCase{"right", "screw_b", opened(23), 2}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ScrewTest, TheSecondScrewTakenOpensThePlateAndRetiresTheVent) {
    hold({49});
    openVent();
    for (const char* s : {"screw_a", "screw_b"}) {
        SCOPED_TRACE(s);
        select(49);
        h.click(kPlate + "/" + s + "/mc1");
        h.wait(1500);
        h.press(kPlate + "/" + s + "/pt2");
        // There is no wait after the second screw, because the checks below look at the moment of
        // the press: the hotspot is already out of the list while the plate is still moving and
        // input is blocked.
        if (std::string(s) == "screw_a") h.wait(450);
    }
    EXPECT_FALSE(h.rec().MArrN(9).containsFrom1(6)) << "nothing more behind the vent";
    EXPECT_FALSE(h.game->input.allowed());
    EXPECT_TRUE(h.at(kPlate).playing()) << "the plate comes away";
    h.wait(1500);
    EXPECT_EQ(h.at(kPlate).currentFrame(), 3);
    EXPECT_FALSE(h.at(kPlate).playing());
    // The screws aren't placed on frame 3, so the lookup gives null; a path to either of them no
    // longer leads anywhere.
    EXPECT_EQ(h.at(kPlate).child("screw_a"), nullptr);
    EXPECT_TRUE(h.game->input.allowed()) << "back when the screw has landed";
    EXPECT_EQ(h.rec().ScrewCount, 2);
    // Both screws share the one slot of item 50. The second raises the count from 1 to 2 and adds
    // no second entry.
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{50, 49}));
    EXPECT_EQ(label(50), "2");
    EXPECT_EQ(h.at("holder/dor/m6").currentFrame(), 2) << "open until the player closes it";
    closeCloseUp();
    // The vent lost its click handler because 6 has left the list, so the empty close-up can't be
    // opened again.
    EXPECT_FALSE(h.at("holder/dor/d6").onClick);
}

// --- The screw box -----------------------------------------------------------

TEST_F(ScrewTest, TheLidsOpenOneAfterTheOtherAndStayOpen) {
    openBox();
    Clip& box = h.at(kBox);
    EXPECT_EQ(box.currentFrame(), 1);
    h.click(kBox + "/mc1");
    EXPECT_TRUE(h.rec().openArr.isDone(26));
    EXPECT_EQ(box.currentFrame(), 2);
    h.click(kBox + "/mc2");
    EXPECT_TRUE(h.rec().openArr.isDone(27));
    EXPECT_EQ(box.currentFrame(), 3);
    // Hcount1 holds the number of the item that the holes take, the same 50 that the plate screws
    // give.
    EXPECT_EQ(box.var("Hcount1"), 50);
    EXPECT_EQ(h.at(kBox + "/d1").alpha, 0) << "both holes empty";
    EXPECT_EQ(h.at(kBox + "/d2").alpha, 0);
    closeCloseUp();
    h.sound.played.clear();
    h.click("holder/dor/d4");
    EXPECT_EQ(h.at(kBox).currentFrame(), 3) << "straight to the board";
    EXPECT_TRUE(h.at(kBox + "/mc3").onClick);
}

// One way of clicking the board that must have no effect: what is carried, what is selected and
// how far the holes have got.
struct BoardRefusal {
    const char* name;
    std::vector<std::int64_t> held;
    std::int64_t selected;  // 0 = none
    std::function<void(GameRecord&)> setup;
};

void PrintTo(const BoardRefusal& c, std::ostream* os) { *os << c.name; }

class BoardRefuses : public ScrewTest, public ::testing::WithParamInterface<BoardRefusal> {};

TEST_P(BoardRefuses, TheBoardChangesNothing) {
    const BoardRefusal& c = GetParam();
    lidsOpen();
    c.setup(h.rec());
    // Copied after setup, so it includes the case's own flags, but before hold(), so its array is
    // not the strip under test. That is why the strip is compared with c.held below.
    GameRecord before = h.rec();
    hold(c.held);
    openBox();
    // The starting frame depends on the case: 10 where hole 1 is already tight, 1 in the others.
    // Comparing with it shows that the click turned nothing.
    const int turnerBefore = h.at(kBox + "/d1").currentFrame();
    if (c.selected) select(c.selected);
    h.click(kBox + "/mc3");
    // The wait gives a wrongly started turn time to show up in the frames and the record before
    // they are compared.
    h.wait(1500);
    EXPECT_EQ(h.rec().ScrewArr, before.ScrewArr);
    EXPECT_EQ(h.rec().openArr, before.openArr);
    EXPECT_EQ(h.rec().ScrewCount, before.ScrewCount);
    EXPECT_EQ(h.rec().array, c.held);
    EXPECT_EQ(h.at(kBox).currentFrame(), 3);
    EXPECT_EQ(h.at(kBox + "/d1").currentFrame(), turnerBefore) << "no screw turns";
    EXPECT_TRUE(h.game->input.allowed());
    EXPECT_TRUE(h.at(kBox + "/mc3").onClick) << "still armed";
}

INSTANTIATE_TEST_SUITE_P(
    Screws, BoardRefuses,
    ::testing::Values(
        BoardRefusal{"nothingSelected", {50, 49}, 0, [](GameRecord& v) { v.ScrewCount = 1; }},
        BoardRefusal{"anotherItem", {3, 50}, 3, [](GameRecord& v) { v.ScrewCount = 1; }},
        BoardRefusal{"screwdriverWithNoScrewInAHole", {49}, 49, [](GameRecord&) {}},
        BoardRefusal{"screwdriverWithHoleOneTightAndHoleTwoEmpty", {49}, 49,
                     [](GameRecord& v) {
                         // Hole 1 is filled and tight, while hole 2 is neither. Its openArr 25 is
                         // still unset, so the board has to look at ScrewArr 4 as well, or the
                         // screwdriver would tighten a screw that isn't there.
                         setZero(v.ScrewArr, 3);
                         setZero(v.openArr, 24);
                     }},
        BoardRefusal{"aScrewWithBothHolesFull", {50}, 50,
                     [](GameRecord& v) {
                         // A third screw never comes from the plate; the count is set by hand so
                         // that full holes are the one reason left to refuse.
                         v.ScrewCount = 1;
                         setZero(v.ScrewArr, 3);
                         setZero(v.ScrewArr, 4);
                     }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ScrewTest, TwoScrewsGoIntoTheirHolesHoleOneFirstAndTheLastLeavesTheStrip) {
    lidsOpen();
    h.rec().ScrewCount = 2;
    // Item 7 stands behind the screws so that the gap left by 50 can be seen to close.
    hold({3, 50, 7});
    openBox();
    select(50);
    h.click(kBox + "/mc3");
    EXPECT_TRUE(h.rec().ScrewArr.isDone(3));
    EXPECT_FALSE(h.rec().ScrewArr.isDone(4));
    EXPECT_EQ(h.rec().ScrewCount, 1);
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{3, 50, 7})) << "a unit is spent, the item keeps its slot";
    EXPECT_FALSE(h.game->strip.isSelected(50));
    EXPECT_EQ(label(50), "1");
    EXPECT_FALSE(h.game->input.allowed());
    // Shorter than the wait in useOnBoard(): a screw set into a hole is done by now, with its
    // turner visible at frame 1, still loose.
    h.wait(400);
    EXPECT_EQ(h.at(kBox + "/d1").alpha, 1);
    EXPECT_EQ(h.at(kBox + "/d1").currentFrame(), 1) << "loose";
    EXPECT_TRUE(h.game->input.allowed());
    // The first screw's use deselected item 50, so useOnBoard() has to select it again. This unit
    // takes the count from 1 to 0, and at 0 the item leaves the strip.
    useOnBoard(50);
    EXPECT_TRUE(h.rec().ScrewArr.isDone(4));
    EXPECT_EQ(h.rec().ScrewCount, 0);
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{3, 7}));
    EXPECT_EQ(h.at("pannals/content/md50").x, -500);
    // With 50 gone the array is {3, 7}, so 7 stands at index 1 and takes the place marked by nn1.
    // An item that isn't carried is parked at x = -500.
    EXPECT_EQ(h.at("pannals/content/md7").x, h.at("pannals/content/nn1").x) << "the items behind move up";
    EXPECT_EQ(h.at(kBox + "/d2").alpha, 1);
    EXPECT_EQ(h.at(kBox).currentFrame(), 3) << "two loose screws: still the board";
}

TEST_F(ScrewTest, TheScrewdriverIsUsedUpAtItsFourthUseOnly) {
    hold({49, 3});
    openVent();
    for (const char* s : {"screw_a", "screw_b"}) {
        select(49);
        h.click(kPlate + "/" + s + "/mc1");
        h.wait(1500);
    }
    // Two of the four uses are made, HitArr 49 and openArr 23. The screws are freed here but not
    // taken; taking them isn't a use of the tool.
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{49, 3}));
    closeCloseUp();
    lidsOpen();
    // Puts both screws into their holes in the record, without carrying them there, so that the
    // two uses left for the screwdriver can follow directly.
    setZero(h.rec().ScrewArr, 3);
    setZero(h.rec().ScrewArr, 4);
    openBox();
    select(49);
    h.click(kBox + "/mc3");
    EXPECT_TRUE(h.rec().openArr.isDone(24)) << "hole 1 first";
    EXPECT_FALSE(h.rec().openArr.isDone(25));
    EXPECT_FALSE(h.game->input.allowed());
    h.wait(1500);
    EXPECT_EQ(h.at(kBox + "/d1").currentFrame(), 10) << "tight";
    EXPECT_EQ(h.at(kBox + "/d2").currentFrame(), 1);
    EXPECT_EQ(h.at(kBox).currentFrame(), 3);
    EXPECT_TRUE(h.game->input.allowed());
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{49, 3})) << "three uses made: still in the strip";
    EXPECT_TRUE(h.game->strip.isSelected(49));
    EXPECT_EQ(h.at("pannals/content/md49").alpha, 1);
    // Clicked without selecting again, since the screwdriver stayed selected after its third use.
    // One click tightens one hole, so this one goes on to hole 2.
    h.click(kBox + "/mc3");
    EXPECT_TRUE(h.rec().openArr.isDone(25));
    // Checked before the wait: the tool leaves the strip at the click, while the turning is still
    // to be shown.
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{3})) << "the fourth use consumes it";
    EXPECT_EQ(h.at("pannals/content/md49").x, -500);
    h.wait(1500);
    EXPECT_EQ(h.at(kBox).currentFrame(), 4) << "both tight: the last cover";
    EXPECT_TRUE(h.game->input.allowed());
    EXPECT_TRUE(h.at(kBox + "/mc4").onClick);
}

TEST_F(ScrewTest, OneScrewTightBeforeTheSecondIsFreedTheSecondGoesIntoHoleTwoLater) {
    // The left screw is out and carried; the right one is still in the plate.
    setZero(h.rec().HitArr, 49);
    // Three values describe a carried screw together: freed (HitArr 49), taken (ScrewArr 1) and
    // counted (ScrewCount 1). The strip below then has to hold 50.
    setZero(h.rec().ScrewArr, 1);
    h.rec().ScrewCount = 1;
    lidsOpen();
    hold({50, 49});
    openBox();
    useOnBoard(50);
    useOnBoard(49);
    EXPECT_TRUE(h.rec().openArr.isDone(24));
    // The box moves on to frame 4 when both holes are tight. One tight screw leaves it at 3, so
    // the board stays open to the second.
    EXPECT_EQ(h.at(kBox).currentFrame(), 3) << "hole 2 still empty";
    EXPECT_EQ(h.at(kBox + "/d1").currentFrame(), 10);
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{49}));
    closeCloseUp();

    openVent();
    select(49);
    h.click(kPlate + "/screw_b/mc1");
    h.wait(1500);
    h.press(kPlate + "/screw_b/pt2");
    // Longer than the landing of a screw needs, because this one is the second to go and the plate
    // comes away before input is back.
    h.wait(1500);
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{50, 49}));
    closeCloseUp();

    openBox();
    EXPECT_EQ(h.at(kBox).currentFrame(), 3);
    // The close-up was shut in between, so these frames and alphas are rebuilt from the record:
    // hole 1 tight at frame 10, hole 2 empty and therefore invisible.
    EXPECT_EQ(h.at(kBox + "/d1").currentFrame(), 10) << "shown tight again";
    EXPECT_EQ(h.at(kBox + "/d1").alpha, 1);
    EXPECT_EQ(h.at(kBox + "/d2").alpha, 0);
    useOnBoard(50);
    EXPECT_TRUE(h.rec().ScrewArr.isDone(4));
    useOnBoard(49);
    EXPECT_TRUE(h.rec().openArr.isDone(25));
    // The uses come in another order than in the test above: left screw, hole 1, right screw, hole
    // 2. The tool still goes at the fourth, so what counts is that all four are done, not which is
    // last.
    EXPECT_TRUE(h.rec().array.empty()) << "both screws spent, the screwdriver used up";
    EXPECT_EQ(h.at(kBox).currentFrame(), 4);
}

TEST_F(ScrewTest, TheLastCoverGivesUpTheCrystalWhichIsTakenOnceAndRetiresTheBox) {
    // Both lids open and both holes tight, with the last cover (28) still shut, which is the state
    // that shows frame 4.
    for (int j : {24, 25, 26, 27}) setZero(h.rec().openArr, j);
    setZero(h.rec().ScrewArr, 3);
    setZero(h.rec().ScrewArr, 4);
    hold({3});
    openBox();
    Clip& box = h.at(kBox);
    EXPECT_EQ(box.currentFrame(), 4);
    h.click(kBox + "/mc4");
    EXPECT_TRUE(h.rec().openArr.isDone(28));
    EXPECT_FALSE(h.game->input.allowed());
    h.wait(300);
    EXPECT_TRUE(box.playing());
    h.wait(2000);
    EXPECT_EQ(box.currentFrame(), 21);
    EXPECT_FALSE(box.playing());
    EXPECT_TRUE(h.game->input.allowed());
    EXPECT_EQ(box.var("Bcount1"), 51);
    // Opening the cover isn't the end of the box: hotspot 4 stays in the list while the crystal
    // waits and leaves it at the press that takes it.
    EXPECT_TRUE(h.rec().MArrN(6).containsFrom1(4));
    h.press(kBox + "/pt2");
    EXPECT_TRUE(h.rec().CutArr.isDone(1));
    EXPECT_EQ(h.rec().CutCount, 1);
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{51, 3}));
    EXPECT_FALSE(h.rec().MArrN(6).containsFrom1(4));
    EXPECT_FALSE(h.at(kBox + "/pt2").onPress);
    // pt2 has lost its handler by now, so this press must change nothing; a second unit would show
    // as CutCount 2.
    h.press(kBox + "/pt2");
    h.wait(450);
    EXPECT_EQ(h.rec().CutCount, 1) << "taken once";
    EXPECT_EQ(label(51), "1");
}

// What a continued game shows of the vent plate and the screw box.
struct RestoreCase {
    const char* name;
    const char* wall;
    // Used twice: as the record's TopCount, which decides the close-up shown, and as the number in
    // the path that the clips are looked up under.
    int closeUp;
    std::function<void(GameRecord&)> setup;
    std::vector<std::pair<std::string, int>> frames;  // clip below the close-up, frame it shows
    std::vector<std::pair<std::string, double>> alphas;
    std::vector<std::pair<std::string, bool>> offered;  // takeable object, armed and shown
};

void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

class ScrewsAfterAContinue : public ::testing::TestWithParam<RestoreCase> {};

// The test adds no wait after the continue, and no clip may be playing: a restored state is shown
// by its resting frame, not by running the animation that led to it.
TEST_P(ScrewsAfterAContinue, EveryClipShowsWhatTheRecordSaysAtOnce) {
    const RestoreCase& c = GetParam();
    GameHarness g;
    continueOn(g, wallFrame(c.wall), [&](GameRecord& v) {
        c.setup(v);
        v.TopCount = c.closeUp;
    });
    const std::string base = "holder/dor/m" + std::to_string(c.closeUp) + "/";
    for (auto& [path, frame] : c.frames) {
        Clip& clip = g.at(base + path);
        EXPECT_EQ(clip.currentFrame(), frame) << path;
        EXPECT_FALSE(clip.playing()) << path;
    }
    for (auto& [path, alpha] : c.alphas) EXPECT_EQ(g.at(base + path).alpha, alpha) << path;
    for (auto& [path, on] : c.offered) {
        Clip& o = g.at(base + path);
        EXPECT_EQ(o.visible, on) << path;
        // onPress is a callable, and the cast asks whether one is set. Shown and armed must agree,
        // or the player would see a part that can't be taken or press one that isn't there.
        EXPECT_EQ(static_cast<bool>(o.onPress), on) << path;
    }
    EXPECT_TRUE(g.game->input.allowed());
}

// Builds a setup that marks entries done in one flag list, and in a second one if it is given;
// without other, more is ignored. For example, zeros(&GameRecord::openArr, {26, 27}, {3},
// &GameRecord::ScrewArr) opens both lids and puts a screw into hole 1. The index lists are
// captured by value because the setup runs long after this call has returned.
auto zeros(FlagList GameRecord::*list, std::vector<int> idx, std::vector<int> more = {}, FlagList GameRecord::*other = nullptr) {
    return [=](GameRecord& v) {
        for (int i : idx) setZero(v.*list, i);
        if (other)
            for (int i : more) setZero(v.*other, i);
    };
}

// The box's frame follows from the furthest step on record: 26 alone gives 2, 26 and 27 give 3,
// both holes tight give 4, and 28 gives 21. The crystal being taken doesn't change the frame, it
// only hides pt2. For the plate, ScrewArr 1 and 2 are enough for frame 3, even with the flags for
// freeing the screws left unset.
INSTANTIATE_TEST_SUITE_P(
    Screws, ScrewsAfterAContinue,
    ::testing::Values(
        RestoreCase{"plateUntouched", "f10", 6, [](GameRecord&) {},
                    {{"screw_plate", 1}, {"screw_plate/screw_a", 1}, {"screw_plate/screw_b", 1}},
                    {{"screw_plate/screw_a/d2", 0}}, {}},
        RestoreCase{"plateBothOut", "f10", 6, zeros(&GameRecord::ScrewArr, {1, 2}), {{"screw_plate", 3}}, {}, {}},
        RestoreCase{"boxOuterLidOpen", "f6", 4, zeros(&GameRecord::openArr, {26}), {{"screw_box", 2}}, {}, {}},
        RestoreCase{"boxOneScrewLoose", "f6", 4, zeros(&GameRecord::openArr, {26, 27}, {3}, &GameRecord::ScrewArr),
                    {{"screw_box", 3}, {"screw_box/d1", 1}}, {{"screw_box/d1", 1}, {"screw_box/d2", 0}}, {}},
        RestoreCase{"boxHoleOneTight", "f6", 4, zeros(&GameRecord::openArr, {24, 26, 27}, {3, 4}, &GameRecord::ScrewArr),
                    {{"screw_box", 3}, {"screw_box/d1", 10}, {"screw_box/d2", 1}},
                    {{"screw_box/d1", 1}, {"screw_box/d2", 1}}, {}},
        RestoreCase{"boxBothTightLastCoverShut", "f6", 4,
                    zeros(&GameRecord::openArr, {24, 25, 26, 27}, {3, 4}, &GameRecord::ScrewArr), {{"screw_box", 4}}, {}, {}},
        RestoreCase{"boxOpenCrystalWaiting", "f6", 4,
                    zeros(&GameRecord::openArr, {24, 25, 26, 27, 28}, {3, 4}, &GameRecord::ScrewArr), {{"screw_box", 21}}, {},
                    {{"screw_box/pt2", true}}},
        RestoreCase{"boxOpenCrystalTaken", "f6", 4,
                    zeros(&GameRecord::openArr, {24, 25, 26, 27, 28}, {1}, &GameRecord::CutArr), {{"screw_box", 21}}, {},
                    {{"screw_box/pt2", false}}},
        RestoreCase{"dishNuggetTaken", "f10", 3, zeros(&GameRecord::SilverArr, {1}), {{"parts_pair", 1}}, {},
                    {{"parts_pair/pt2", false}, {"parts_pair/pt1", true}}}),
    [](const auto& p) { return std::string(p.param.name); });

// --- The jewel dish ---------------------------------------------------------

struct DishOrder {
    const char* name;
    // The parts in the order they are pressed: pt2 is the nugget (39), pt1 the crystal (51).
    std::vector<std::string> parts;
};

class JewelDish : public ScrewTest, public ::testing::WithParamInterface<DishOrder> {};

TEST_P(JewelDish, BothPartsAreTakenAsUnitsAndTheDishLeavesPlayAfterTheSecond) {
    // A cut crystal is already carried (from the screw box), behind another item.
    h.rec().CutCount = 1;
    // Item 51 starts behind 3 so that taking another crystal has to move its slot to the front.
    // With the nugget first, the strip goes {3, 51}, {39, 3, 51}, {51, 39, 3}; with the crystal
    // first, {3, 51}, {51, 3}, {39, 51, 3}.
    hold({3, 51});
    h.top().gotoAndStop("f10");
    h.click("holder/dor/d3");
    EXPECT_EQ(h.at(kDish).var("Bcount1"), 39);
    EXPECT_EQ(h.at(kDish).var("Bcount2"), 51);
    const auto& parts = GetParam().parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(parts[i]);
        h.press(kDish + "/" + parts[i]);
        EXPECT_FALSE(h.at(kDish + "/" + parts[i]).onPress);
        h.wait(450);
        // True after the first part and false after the second: the dish stays in play as long as
        // one part is left in it.
        EXPECT_EQ(h.rec().MArrN(9).containsFrom1(3), i == 0);
    }
    EXPECT_TRUE(h.rec().SilverArr.isDone(1));
    EXPECT_TRUE(h.rec().CutArr.isDone(2));
    EXPECT_EQ(h.rec().SilverCount, 1);
    // One crystal was carried at the start and one came from the dish. The dish marks CutArr 2,
    // leaving index 1 to the screw box's crystal.
    EXPECT_EQ(h.rec().CutCount, 2);
    EXPECT_EQ(label(39), "1");
    EXPECT_EQ(label(51), "2");
    EXPECT_EQ(h.rec().array.front(), parts.back() == "pt2" ? 39 : 51) << "the part taken last is first";
    EXPECT_EQ(h.rec().array.size(), 3u) << "one slot per counted item";
}

INSTANTIATE_TEST_SUITE_P(Screws, JewelDish,
                         ::testing::Values(DishOrder{"nuggetFirst", {"pt2", "pt1"}},
                                           DishOrder{"crystalFirst", {"pt1", "pt2"}}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kh::test

namespace kh::test {
namespace {

// The screwdriver from the grid box does all four of its jobs, and the box
// gives up its crystal: the way through the house.
TEST_F(ScrewTest, FromTheVentPlateToTheCrystalInTheScrewBox) {
    // No flag is set by hand from here on, so each stage has to leave the record and the strip in
    // the state that the next one needs.
    hold({49, 3});
    openVent();
    for (const char* s : {"screw_a", "screw_b"}) {
        select(49);
        h.click(kPlate + "/" + s + "/mc1");
        h.wait(1500);
        h.press(kPlate + "/" + s + "/pt2");
        // Long enough for both passes: after the first the screw lands, after the second the plate
        // also comes away before the close-up can be shut.
        h.wait(1500);
    }
    closeCloseUp();
    EXPECT_EQ(h.rec().ScrewCount, 2);
    openBox();
    h.click(kBox + "/mc1");
    h.click(kBox + "/mc2");
    // The order matters: a screw must be in a hole before the screwdriver does anything there. Two
    // units of 50 fill holes 1 and 2, then two uses of 49 tighten them.
    useOnBoard(50);
    useOnBoard(50);
    useOnBoard(49);
    useOnBoard(49);
    EXPECT_EQ(h.at(kBox).currentFrame(), 4);
    h.click(kBox + "/mc4");
    h.wait(2500);
    h.press(kBox + "/pt2");
    h.wait(450);
    // Items 50 and 49 have both left the strip, the screws with their last unit and the
    // screwdriver with its fourth use, so the crystal stands in front of 3.
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{51, 3}));
    EXPECT_EQ(h.rec().ScrewCount, 0);
    EXPECT_EQ(h.rec().CutCount, 1);
    for (int j = 1; j <= 4; ++j) EXPECT_TRUE(h.rec().ScrewArr.isDone(static_cast<std::size_t>(j))) << j;
    for (int j : {23, 24, 25, 26, 27, 28}) EXPECT_TRUE(h.rec().openArr.isDone(static_cast<std::size_t>(j))) << j;
    EXPECT_TRUE(h.rec().HitArr.isDone(49));
    EXPECT_FALSE(h.rec().MArrN(6).containsFrom1(4));
    EXPECT_FALSE(h.rec().MArrN(9).containsFrom1(6));
    EXPECT_TRUE(h.game->input.allowed());
}

}  // namespace
}  // namespace kh::test
