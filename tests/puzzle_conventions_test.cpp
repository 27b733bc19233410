// What every puzzle shares, shown on a one-button puzzle standing where real
// puzzles stand: its answer is a single press of its button m1. And the
// catalogue of the seventeen puzzles as one table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "puzzle_rows.h"
#include "puzzles/kinds.h"
#include "puzzles/puzzle.h"
#include "rooms_fixture.h"

namespace kh::test {
namespace {

using namespace puzzle;


// --- The catalogue ---

TEST(PuzzleCatalogue, SeventeenPuzzlesInOrderEachWithItsOwnClass) {
    // Number, position and class name must all lead to one row: row i carries number i + 1, so the
    // first row is puzzle 1 and the last is 17. The lookups are compared by address, so an equal
    // copy of the row would not pass.
    const auto& t = realPuzzles().rows();
    ASSERT_EQ(t.size(), 17u);
    std::set<std::string> classes;
    for (std::size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t[i].number, static_cast<int>(i) + 1);
        // insert(...).second is false when the name is already in the set, so two rows sharing a
        // class fail here.
        EXPECT_TRUE(classes.insert(t[i].className).second) << t[i].className << " twice";
        EXPECT_EQ(&realPuzzles().number(t[i].number), &t[i]);
        EXPECT_EQ(realPuzzles().ofClass(t[i].className), &t[i]);
        EXPECT_FALSE(t[i].rewards.empty()) << t[i].name;
    }
    // The two lookups fail in different ways: a class that is no puzzle gives a null pointer, a
    // number outside the rows throws. 0 and 18 are the values just beyond either end.
    EXPECT_EQ(realPuzzles().ofClass("Symbol23_56"), nullptr);
    EXPECT_THROW(realPuzzles().number(0), std::out_of_range);
    EXPECT_THROW(realPuzzles().number(18), std::out_of_range);
    EXPECT_EQ(&realPuzzles(), &puzzle::puzzles(realContent())) << "read once per library";
}

TEST(PuzzleCatalogue, OnlyTheSortingBoardHasNoOutsidePrerequisite) {
    // Comparing the two truth values checks both directions: puzzle 16 must need nothing, and
    // every other row must need something.
    for (const auto& r : realPuzzles().rows()) EXPECT_EQ(r.needs.empty(), r.number == 16) << r.name;
}

TEST(PuzzleCatalogue, PlacementDecidesWhichHotspotCallTheRoomViewGets) {
    for (const auto& r : realPuzzles().rows()) {
        bool retiresOnSolving = false;
        // A RetireOwn step with ifObjectTaken set is not counted, because it depends on more than
        // the solving.
        for (const auto& s : r.onSolving) retiresOnSolving |= s.kind == SolveStep::RetireOwn && !s.ifObjectTaken;
        // The hotspot holding a puzzle is retired at one moment only. Either solving does it and
        // ownHotspotOnTaking is 0, or taking the reward does it and ownHotspotOnTaking names the
        // hotspot.
        if (r.place == Placement::CloseUpOfItsView) {
            EXPECT_TRUE(retiresOnSolving) << r.name << ": a puzzle that is a close-up retires it when solved";
            EXPECT_EQ(r.ownHotspotOnTaking, 0) << r.name;
        } else {
            EXPECT_FALSE(retiresOnSolving) << r.name;
            EXPECT_GT(r.ownHotspotOnTaking, 0) << r.name << ": the close-up holding it goes once the reward is taken";
        }
    }
}

TEST(PuzzleCatalogue, DialLocksWaitTwoHundredMillisecondsTheOthersThreeHundred) {
    // The one-button tests below rely on the 200: they wait exactly that long for the solved
    // frame.
    EXPECT_EQ(successDelayMs(Kind::Dials), 200);
    EXPECT_EQ(successDelayMs(Kind::Cells), 200);
    EXPECT_EQ(successDelayMs(Kind::Sequence), 300);
    EXPECT_EQ(successDelayMs(Kind::Sorting), 300);
}

TEST(PuzzleCatalogue, RewardFieldsFollowTheKindOfReward) {
    // The second argument counts rewards from 0. The field does not follow from it alone: a single
    // object goes to Bcount2, while the first of two goes to Bcount1.
    EXPECT_STREQ(rewardField(puzzleRow(1), 0), "Bcount2");   // one object
    EXPECT_STREQ(rewardField(puzzleRow(5), 0), "Bcount1");   // a counted unit
    EXPECT_STREQ(rewardField(puzzleRow(6), 0), "Bcount1");   // two objects: pt1's
    EXPECT_STREQ(rewardField(puzzleRow(6), 1), "Bcount2");   // and pt2's
    EXPECT_STREQ(rewardField(puzzleRow(9), 0), "Bcount1");
    EXPECT_STREQ(rewardField(puzzleRow(11), 0), "Bcount1");
}

// --- The shared steps, on a one-button puzzle ---

class OneButtonPuzzle : public Puzzle {
public:
    using Puzzle::Puzzle;

private:
    // Frame 1 is the closed look, frame 2 arms the answer, and the row's solvedFrame offers the
    // rewards. A press that solves at frame 2 leads to the solved frame only after the success
    // delay.
    void entry(Clip& self, int frame) override {
        if (frame == 1) closedLook(self);
        if (frame == 2) {
            closeUpEntry(self);
            armClick(part("m1"), [this] {
                game().menu.playEffect("click");
                // The true says that the answer itself is right. accepts can still refuse, as it
                // does while a prerequisite is missing, and then the press only makes its sound.
                if (accepts(true)) solve();
            });
        }
        if (frame == row().solvedFrame) solvedFrameEntry(self);
    }
    // The counterpart of armClick in entry: a part armed there has to be disarmed here as well.
    void disarmInputs() override { disarm(part("m1")); }
};

// Like the iron chest, but in the mantel safe's close-up (room view 3,
// hotspot 1): two objects, two prerequisites, a hotspot of another room view
// and a spent item.
PuzzleRow chestLike() {
    // Everything not changed here stays that of puzzle 6, which is why the tests look for puzzle 6
    // as done and for objects 27 and 28 as rewards.
    PuzzleRow r = puzzleRow(6);
    r.className = "TestPuzzleB";
    r.ownHotspotOnTaking = 1;
    return r;
}
// Like the left brass box, standing as close-up 1 of room view 10.
PuzzleRow brassBoxLike() { return puzzleRow(7); }

// The child names are the ones the scripts and test paths use. TestPuzzleB sits inside a close-up
// under the name "puzzle", while Symbol85_772 is itself the close-up. Both have four frames
// because the solved frame is 4. The four "d" dials answer to the real rules, which want one
// position per dial.
const char* kContent = R"({"classes": [
  {"name": "TestPuzzleB", "frames": 4, "children": [
    {"name": "rc", "frames": 1, "x": 300, "y": 150, "art": [{"rect": [0, 0, 100, 60], "fill": "#444444"}]},
    {"name": "Down_btn", "class": "BackButton", "frames": 2, "x": 600, "y": 382},
    {"name": "m1", "frames": 2, "x": 300, "y": 150, "art": [{"rect": [0, 0, 100, 60], "fill": "#446644"}]},
    {"name": "pt1", "frames": 4, "x": 200, "y": 150, "art": [{"rect": [0, 0, 100, 60], "fill": "#d8c070"}]},
    {"name": "pt2", "frames": 4, "x": 400, "y": 150, "art": [{"rect": [0, 0, 100, 60], "fill": "#d8c070"}]}
  ]},
  {"name": "RoomView3_m1", "frames": 2, "children": [{"name": "puzzle", "class": "TestPuzzleB", "frames": 2}]},
  {"name": "Symbol85_772", "frames": 4, "children": [
    {"name": "rc", "frames": 1, "x": 300, "y": 150, "art": [{"rect": [0, 0, 100, 60], "fill": "#444444"}]},
    {"name": "Down_btn", "class": "BackButton", "frames": 2, "x": 600, "y": 382},
    {"name": "m1", "frames": 2, "x": 300, "y": 150, "art": [{"rect": [0, 0, 100, 60], "fill": "#446644"}]},
    {"name": "pt1", "frames": 4, "x": 180, "y": 120, "art": [{"rect": [0, 0, 60, 40], "fill": "#d8c070"}]},
    {"name": "d", "class": "DialNumber", "count": 4, "frames": 2, "x": 300, "y": 300, "step": [10, 0], "scale": 0.1}
  ]}
]})";

const ContentLibrary& testContent() {
    // Built on first use and then shared by every test of the fixture, so the real content is
    // copied and checked once.
    static const ContentLibrary lib = [] {
        // The test's classes take the place of the real ones of the same name.
        ContentLibrary mine;
        // Parsed into a library of its own, so that each class can be adjusted before it joins the
        // copy of the real content.
        mine.loadText(kContent, "one-button puzzles");
        ContentLibrary l = realContent();
        for (auto [name, cls] : mine.classes()) {
            // A stand-in for a puzzle of the house stays that puzzle (with
            // its four dials), so that the set of puzzles stays whole.
            const ClipClass* real = l.find(name);
            Kind kind;
            // Behaviour and rules are taken over together, since the rules are read according to
            // the behaviour. The pointer real leads into l, so it has to be used before l.add(cls)
            // changes the class of that name.
            if (real && puzzleKind(real->behaviour, kind)) {
                cls.behaviour = real->behaviour;
                cls.rules = real->rules;
            }
            l.add(cls);
        }
        // Checked only after all classes are in, because they refer to each other: RoomView3_m1
        // places a TestPuzzleB.
        l.validate();
        return l;
    }();
    return lib;
}

class PuzzleConventions : public ::testing::Test {
protected:
    // Both rows get the one-button script in place of their class's usual one. The script makers
    // keep pointers to rowB and rowA, so the rows must live as long as the game.
    PuzzleConventions() : h("linux", testContent()) {
        for (const PuzzleRow* r : {&rowB, &rowA})
            h.game->scene.replaceScript(r->className, [this, r] { return std::make_unique<OneButtonPuzzle>(*h.game, *r); });
    }
    // Puzzle 6 needs both entries; setting an entry to zero is what meets the prerequisite. With
    // 14 alone the right answer is still refused.
    void prerequisitesB() {
        setZero(h.rec().openArr, 14);
        setZero(h.rec().openArr, 13);
    }
    // The mantel safe's close-up, with the puzzle's closed look in it.
    void toSafe() {
        h.toMain();
        h.top().gotoAndStop("f2");
        h.click("holder/dor/d1");
    }
    // Looked up by path at each call rather than kept, so it names the clip now on the stage, also
    // after the close-up was left and opened again.
    Clip& puzzleB() { return h.at("holder/dor/m1/puzzle"); }
    Clip& holderBack() { return h.at("holder/Down_btn"); }
    bool solvedB() { return h.rec().PuzzleArr.saysDone(6); }

    // The brass box: strong room, lockbox shelf, left box.
    void toBrassBox() {
        h.toMain();
        h.top().gotoAndStop("f9");
        h.click("holder/dor/d1");
        h.click("holder/dor/m1/holder/dor/d1");
    }
    // The path has two levels: the first holder/dor/m1 is the shelf opened from the strong room,
    // the second is the box within the shelf's own view.
    const char* boxPath = "holder/dor/m1/holder/dor/m1";
    const char* shelfBack = "holder/dor/m1/holder/Down_btn";

    // The order of these members matters: the rows are built before h and destroyed after it, so
    // the scripts' pointers to them hold for the whole life of the game.
    PuzzleRow rowB = chestLike();
    PuzzleRow rowA = brassBoxLike();
    GameHarness h;
};

TEST_F(PuzzleConventions, RcOpensThePuzzleCloseUpAndItsOwnBackButtonLeavesIt) {
    toSafe();
    EXPECT_EQ(puzzleB().currentFrame(), 1);
    EXPECT_TRUE(holderBack().visible);
    h.click("holder/dor/m1/puzzle/rc");
    EXPECT_EQ(puzzleB().currentFrame(), 2);
    EXPECT_FALSE(holderBack().visible) << "the puzzle close-up has its own back button";
    h.click("holder/dor/m1/puzzle/Down_btn");
    EXPECT_EQ(puzzleB().currentFrame(), 1);
    EXPECT_TRUE(holderBack().visible);
}

TEST_F(PuzzleConventions, TheRightAnswerWithoutThePrerequisiteDoesNothing) {
    setZero(h.rec().openArr, 14);  // one half only
    toSafe();
    // Item 25 is the one that solving spends. The record is changed directly here, so layOut has
    // to bring the icons into line with it.
    h.rec().array = {25, 3};
    h.game->strip.layOut();
    h.click("holder/dor/m1/puzzle/rc");
    h.click("holder/dor/m1/puzzle/m1");
    // Well beyond the 200 ms success delay, so a solve started by mistake would show by now.
    h.wait(500);
    EXPECT_FALSE(solvedB());
    EXPECT_EQ(puzzleB().currentFrame(), 2);
    EXPECT_TRUE(h.game->input.allowed());
    EXPECT_TRUE(h.rec().MArrN(7).containsFrom1(5));
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{25, 3}));
}

TEST_F(PuzzleConventions, SolvingMarksDoneTakesTheSpentItemAndOpensTheRewardAfterTheDelay) {
    prerequisitesB();
    toSafe();
    h.rec().array = {25, 3};
    h.game->strip.layOut();
    h.click("holder/dor/m1/puzzle/rc");
    h.click("holder/dor/m1/puzzle/m1");
    // The mark, the blocked input, the retired hotspot and the spent item all belong to the click
    // itself. Only the change of frame waits.
    EXPECT_TRUE(solvedB()) << "marked at the moment the answer is complete";
    EXPECT_FALSE(h.game->input.allowed());
    EXPECT_FALSE(h.rec().MArrN(7).containsFrom1(5)) << "the gramophone's close-up of the attic";
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{3})) << "the flip book is spent";
    EXPECT_EQ(h.at("pannals/content/md25").x, -500);
    // 199 and then 1 pins the delay: still frame 2 just before 200 ms, frame 4 at 200 ms.
    h.wait(199);
    EXPECT_EQ(puzzleB().currentFrame(), 2);
    h.wait(1);
    EXPECT_EQ(puzzleB().currentFrame(), 4);
    EXPECT_TRUE(h.game->input.allowed());
    EXPECT_TRUE(holderBack().visible);
    EXPECT_EQ(puzzleB().var("Bcount1"), 27);
    EXPECT_EQ(puzzleB().var("Bcount2"), 28);

    h.press("holder/dor/m1/puzzle/pt1");
    EXPECT_TRUE(h.rec().ObjArr.isDone(27));
    EXPECT_TRUE(h.rec().MArrN(3).containsFrom1(1)) << "one reward is still there";
    h.wait(1000);
    h.press("holder/dor/m1/puzzle/pt2");
    EXPECT_TRUE(h.rec().ObjArr.isDone(28));
    EXPECT_FALSE(h.rec().MArrN(3).containsFrom1(1)) << "nothing left: the close-up leaves play";
}

TEST_F(PuzzleConventions, ARewardRefusedByAFullStripStaysOffered) {
    prerequisitesB();
    toSafe();
    h.click("holder/dor/m1/puzzle/rc");
    h.click("holder/dor/m1/puzzle/m1");
    h.wait(200);
    // The limit lies between the two lengths: a strip of 101 refuses the reward, a strip of 100
    // takes one more. Only the length counts here, so repeating item 3 does no harm.
    h.rec().array.assign(101, 3);
    h.press("holder/dor/m1/puzzle/pt1");
    EXPECT_FALSE(h.rec().ObjArr.isDone(27));
    EXPECT_TRUE(h.at("holder/dor/m1/puzzle/pt1").visible);
    h.rec().array.assign(100, 3);
    h.press("holder/dor/m1/puzzle/pt1");
    EXPECT_TRUE(h.rec().ObjArr.isDone(27)) << "still armed: taken once there is room";
}

TEST_F(PuzzleConventions, ASolvedPuzzleShowsItsLastFrameAtOnceOnEveryShowing) {
    // The solved state comes from a continued record, not from solving here, so the frame shown
    // must follow from the record alone.
    continueOn(h, wallFrame("f2"), [&](GameRecord& v) {
        v.PuzzleArr.set(6, std::string("Done"));
        setZero(v.ObjArr, 27);
    });
    h.sound.played.clear();
    h.click("holder/dor/d1");
    EXPECT_EQ(puzzleB().currentFrame(), 4);
    EXPECT_TRUE(h.game->input.allowed());
    EXPECT_TRUE(h.sound.played.empty());
    EXPECT_FALSE(h.at("holder/dor/m1/puzzle/pt1").visible) << "taken before";
    EXPECT_TRUE(h.at("holder/dor/m1/puzzle/pt2").visible) << "still offered";
    h.click("holder/Down_btn");
    h.click("holder/dor/d1");
    EXPECT_EQ(puzzleB().currentFrame(), 4);
}

TEST_F(PuzzleConventions, PlacementAOpensStraightIntoThePuzzleAndClosesItselfWhenSolved) {
    setZero(h.rec().openArr, 2);
    toBrassBox();
    // One clip is watched all the way: the box on the wall and its close-up are the same clip at
    // different frames.
    Clip& box = h.at(boxPath);
    EXPECT_EQ(box.currentFrame(), 2);
    EXPECT_TRUE(h.at(shelfBack).visible) << "the holder's back button is shown as well";
    h.click(std::string(boxPath) + "/Down_btn");
    EXPECT_EQ(box.currentFrame(), 1);
    h.click(std::string(boxPath) + "/rc");
    EXPECT_EQ(box.currentFrame(), 2);
    EXPECT_FALSE(h.at(shelfBack).visible);

    h.click(std::string(boxPath) + "/m1");
    EXPECT_TRUE(h.rec().PuzzleArr.saysDone(7));
    // Unlike the puzzle in the safe, the hotspot goes before the reward is taken, so pt1 has to be
    // reachable on the wall afterwards.
    EXPECT_FALSE(h.rec().MArrN(10).containsFrom1(1)) << "retired on solving";
    EXPECT_TRUE(h.rec().MArrN(1).containsFrom1(4)) << "the diary stays while puzzle 1 is unsolved";
    h.wait(200);
    EXPECT_EQ(box.currentFrame(), 4) << "stays at its solved frame on the wall";
    EXPECT_EQ(h.rec().ShotCount, 0) << "the close-up closed itself";
    EXPECT_FALSE(h.at(shelfBack).visible);
    EXPECT_TRUE(h.at("holder/Down_btn").visible) << "the strong room's back button leads out of the shelf";
    h.press(std::string(boxPath) + "/pt1");
    EXPECT_TRUE(h.rec().ObjArr.isDone(32)) << "the reward is taken on the wall";
}

TEST_F(PuzzleConventions, OnTheWallAPlacementAPuzzleLeavesTheHotspotToTheRoomView) {
    h.toMain();
    h.top().gotoAndStop("f9");
    h.click("holder/dor/d1");
    EXPECT_FALSE(h.at(std::string(boxPath) + "/rc").visible) << "the hotspot takes the tap";
    h.click("holder/dor/m1/holder/dor/d1");
    h.click(std::string(boxPath) + "/Down_btn");
    h.click(shelfBack);  // the shelf's view is closed
    Clip& box = h.at(boxPath);
    EXPECT_EQ(box.currentFrame(), 1);
    EXPECT_EQ(h.rec().ShotCount, 0);
    // With the shelf's view closed, rc opens the box through the room view, so it counts as a shot
    // and the shelf's back button stays. With the view still open, as in the test before, rc hides
    // that button.
    h.click(std::string(boxPath) + "/rc");
    EXPECT_EQ(box.currentFrame(), 2);
    EXPECT_EQ(h.rec().ShotCount, 1) << "opened by its room view, as its hotspot does";
    EXPECT_TRUE(h.at(shelfBack).visible);
}

TEST_F(PuzzleConventions, InputComesBackEvenIfThePuzzleIsGoneBeforeItsDelayEnds) {
    prerequisitesB();
    toSafe();
    h.click("holder/dor/m1/puzzle/rc");
    h.click("holder/dor/m1/puzzle/m1");
    // Solving has blocked the input, and the clip is taken away while the delay is running. Giving
    // the input back must therefore not depend on the clip still being there.
    h.at("holder/dor/m1").gotoAndStop(1);  // the close-up holding it is gone
    h.wait(200);
    EXPECT_TRUE(h.game->input.allowed());
}

}  // namespace
}  // namespace kh::test
