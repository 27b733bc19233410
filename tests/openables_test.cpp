// The clue views record that a clue was looked at, once and for good, and the
// mirrors show on the walls how far the fixtures elsewhere have got, as of
// the moment they were built.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "continue_fixture.h"
#include "fixtures/fixture.h"

namespace kh::test {
namespace {

using fixture::Flag;
using fixture::hit;
using fixture::opened;

// How a player comes to see a clue: a wall, then clicks (a close-up, a page
// turn) or the press of an item whose inspection page holds it.
struct ClueCase {
    // Becomes the last part of the test's name, so it must be unique within the table and made of
    // letters and digits.
    const char* name;
    const char* wall;
    // Clicked in order, after the item's icon has been pressed if the row has one. For the punched
    // card, pressing icon 48 brings up the page and the click on the flap comes second.
    std::vector<std::string> clicks;
    int inspect;  // item whose page shows the clue; 0 = none
    // Index of the clue's flag in openArr. An unseen clue holds its own index there and a seen one
    // holds 0, so clue 14 goes from 14 to 0.
    int clue;
};

// gtest finds this overload through the argument's namespace and uses it to show the row by name
// in failure messages, so it has to stay in the same namespace as ClueCase.
void PrintTo(const ClueCase& c, std::ostream* os) { *os << c.name; }

// Feeds both the test instances and otherClues(), so a new row is also checked as an "other" clue
// in the remaining rows. The second diary page is reached through the first, which makes its row
// set two flags.
std::vector<ClueCase> clueCases() {
    return {
        {"diaryPage1", "main", {"holder/dor/d4"}, 0, 1},
        {"diaryPage2", "main", {"holder/dor/d4", "holder/dor/m4/clue_1_2/mc"}, 0, 2},
        {"portraitCard7", "f1", {"holder/dor/d1"}, 0, 7},
        {"foldedNote10", "main", {}, 10, 10},
        {"flipBook14", "main", {}, 25, 14},
        {"cabinetDoors18", "f10", {"holder/dor/d7"}, 0, 18},
        {"punchedCardFlap22", "main", {"panel/clue_22/mc1"}, 48, 22},
    };
}

// The clue flags no clue of this table sets: they must stay as they were.
std::vector<int> otherClues(int clue) {
    std::vector<int> out;
    // For clue 2 this gives 1, 7, 10, 14, 18 and 22.
    for (auto& c : clueCases())
        if (c.clue != clue) out.push_back(c.clue);
    return out;
}

class EveryClue : public ::testing::TestWithParam<ClueCase> {
protected:
    // Looked at again, a close-up may be open still and a flap lifted already.
    void look(GameHarness& g, bool again = false) {
        const ClueCase& c = GetParam();
        g.top().gotoAndStop(c.wall);
        // A close-up left open from the first look is closed here, so that the clicks below start
        // from the bare wall again.
        if (again && g.at("holder/Down_btn").visible) g.click("holder/Down_btn");
        if (c.inspect) {
            hold(g, {c.inspect});
            g.press("pannals/content/md" + std::to_string(c.inspect));
        }
        // On a second look a path may be gone: the lifted flap has no mc1 any more, so that click
        // is skipped. On the first look the click is made without asking.
        for (auto& path : c.clicks)
            if (!again || g.top().find(path)) g.click(path);
    }
    // Reads the record of the game passed in, so the same check works for the running game and for
    // the one that continues from its save.
    bool seen(GameHarness& g) { return opened(GetParam().clue).isDone(g.rec()); }
    GameHarness h;
};

TEST_P(EveryClue, LookingSetsItsFlagOnceAndItSurvivesAContinue) {
    h.toMain();
    EXPECT_FALSE(seen(h));
    // Compared after the look: a write past the end of the array would make it longer.
    const std::size_t length = h.rec().openArr.size();
    look(h);
    EXPECT_TRUE(seen(h));
    for (int other : otherClues(GetParam().clue)) {
        // Turning to page 2 goes through page 1, so for clue 2 the flag of clue 1 is expected to
        // be set as well. In the other combinations the second flag must still be unset.
        bool pageBefore = GetParam().clue == 2 && other == 1;
        EXPECT_EQ(opened(other).isDone(h.rec()), pageBefore) << "clue " << other;
    }
    EXPECT_EQ(h.rec().openArr.size(), length) << "written in place";

    // Looked at again: nothing more changes.
    h.top().gotoAndStop("f2");
    // The first look left the item's page showing. Frame 1 is the closed panel, from which the
    // icon's press opens the page afresh.
    if (GetParam().inspect) h.at("panel").gotoAndStop(1);
    // A copy, not a reference, so that the comparison after the second look covers the whole array
    // and not just this clue's entry.
    auto before = h.rec().openArr;
    look(h, true);
    EXPECT_EQ(h.rec().openArr, before);

    auto next = saveAndContinue(h);
    EXPECT_TRUE(seen(*next)) << "kept over the save";
}

INSTANTIATE_TEST_SUITE_P(Clues, EveryClue, ::testing::ValuesIn(clueCases()),
                         [](const auto& p) { return std::string(p.param.name); });

class ClueViews : public ::testing::Test {
protected:
    void SetUp() override { h.toMain(); }
    GameHarness h;
};

TEST_F(ClueViews, TheDiaryOpensAtItsFirstPageEveryTimeAndKeepsTheSecondRecorded) {
    h.click("holder/dor/d4");
    // Used for the first page only; after the page turn and the reopening the clip is looked up
    // again by its path.
    Clip& diary = h.at("holder/dor/m4/clue_1_2");
    EXPECT_EQ(diary.currentFrame(), 1);
    EXPECT_FALSE(opened(2).isDone(h.rec()));
    h.click("holder/dor/m4/clue_1_2/mc");
    EXPECT_EQ(h.at("holder/dor/m4/clue_1_2").currentFrame(), 2);
    EXPECT_TRUE(opened(2).isDone(h.rec()));
    h.click("holder/Down_btn");
    h.click("holder/dor/d4");
    EXPECT_EQ(h.at("holder/dor/m4/clue_1_2").currentFrame(), 1) << "the first page again";
    // The handler is attached again although clue 2 is already recorded: the flag does not change
    // how the diary opens.
    EXPECT_TRUE(h.at("holder/dor/m4/clue_1_2/mc").onClick) << "the page can be turned again";
    EXPECT_TRUE(opened(2).isDone(h.rec()));
}

TEST_F(ClueViews, ThePortraitRecordsOnlyWhenItsCloseUpIsOpened) {
    h.top().gotoAndStop("f1");
    // The same clip is the picture on the wall and the close-up. It goes from frame 1 to 2 and
    // back, so this reference is kept through the whole test.
    Clip& portrait = h.at("holder/dor/m1");
    EXPECT_EQ(portrait.currentFrame(), 1) << "as it hangs on the wall";
    EXPECT_FALSE(opened(7).isDone(h.rec()));
    h.click("holder/dor/d1");
    EXPECT_EQ(portrait.currentFrame(), 2);
    EXPECT_TRUE(opened(7).isDone(h.rec()));
    h.click("holder/Down_btn");
    EXPECT_EQ(portrait.currentFrame(), 1);
}

TEST_F(ClueViews, TheNineDoorCabinetIsItsClueViewAndStillHoldsTheDoors) {
    h.top().gotoAndStop("f10");
    EXPECT_FALSE(opened(18).isDone(h.rec()));
    h.click("holder/dor/d7");
    EXPECT_TRUE(opened(18).isDone(h.rec()));
    for (int door = 1; door <= 9; ++door) {
        SCOPED_TRACE(door);
        // Recording the clue must not cost the doors their own click handlers.
        EXPECT_TRUE(h.at("holder/dor/m7/door" + std::to_string(door) + "/mc1").onClick);
    }
}

TEST_F(ClueViews, TheFlipBookRecordsOnEveryPassOfItsLoop) {
    hold(h, {25});
    h.press("pannals/content/md25");
    Clip& book = h.at("panel/clue_14");
    EXPECT_TRUE(opened(14).isDone(h.rec()));
    EXPECT_TRUE(book.playing()) << "the dancer keeps dancing";
    // Writing the index back into its own entry makes the clue unseen while the book keeps
    // playing. If the flag were set just when the page opens, the last check would fail.
    h.rec().openArr.set(14, std::int64_t{14});  // as if never seen: the next pass records it again
    h.wait(2200);  // longer than one pass of the loop
    EXPECT_TRUE(book.playing());
    EXPECT_TRUE(opened(14).isDone(h.rec()));
}

TEST_F(ClueViews, TheFlapAlreadyLiftedShowsThePatternAtOnceAndTakesNoClick) {
    hold(h, {48});
    h.press("pannals/content/md48");
    EXPECT_EQ(h.at("panel/clue_22").currentFrame(), 1);
    EXPECT_FALSE(opened(22).isDone(h.rec())) << "the page alone does not record it";
    h.click("panel/clue_22/mc1");
    EXPECT_EQ(h.at("panel/clue_22").currentFrame(), 2);
    EXPECT_TRUE(opened(22).isDone(h.rec()));
    h.click("panel/close_btn");
    h.press("pannals/content/md48");
    Clip& flap = h.at("panel/clue_22");
    EXPECT_EQ(flap.currentFrame(), 2);
    // This missing child is why look() asks find() before it clicks a second time.
    EXPECT_EQ(flap.child("mc1"), nullptr) << "no flap left to click";
}

// A mirror built with some flags done shows one frame and some pictures.
struct MirrorCase {
    const char* name;
    const char* wall;
    std::string mirror;
    // Marked as done in the record before the wall is built, because a mirror reads them at that
    // moment.
    std::vector<Flag> done;
    int frame;
    // True expects alpha 1 and false alpha 0, with entry 0 standing for d1. An empty list leaves
    // the pictures unchecked.
    std::vector<bool> parts;  // d1, d2, ... visible
};

void PrintTo(const MirrorCase& c, std::ostream* os) { *os << c.name; }

std::vector<MirrorCase> mirrorCases() {
    const std::string lamps = "holder/dor/safe_lamps_mirror";
    const std::string crest = "holder/dor/crest_mirror";
    const std::string tiles = "holder/dor/tile_frame_mirror";
    // The lamps depend on each other. Spot 12 alone gives frame 3, with 33 added 4, and with
    // opened(15) as well 5; 33 without 12 stays at 1, and opened(15) without 33 stays at 3. In the
    // tile frame, spots 45, 41 and 30 light d1, d3 and d5, while all five together switch to frame
    // 2.
    return {
        {"lanternShut", "f5", "holder/dor/lantern_mirror", {}, 1, {}},
        {"lanternOpen", "f5", "holder/dor/lantern_mirror", {opened(3)}, 3, {}},
        {"gramophoneAtRest", "f7", "holder/dor/gramophone_mirror", {}, 1, {}},
        {"gramophonePlayed", "f7", "holder/dor/gramophone_mirror", {opened(13)}, 2, {}},
        {"safeDoorShut", "f9", "holder/dor/safe_door_mirror", {}, 1, {}},
        {"safeDoorOpen", "f9", "holder/dor/safe_door_mirror", {opened(15)}, 2, {}},
        {"musicBoxNoKey", "f10", "holder/dor/music_box_mirror", {}, 1, {}},
        {"musicBoxKeyIn", "f10", "holder/dor/music_box_mirror", {hit(47)}, 3, {}},
        {"lampsNone", "f9", lamps, {}, 1, {}},
        {"lampsPower", "f9", lamps, {hit(12)}, 3, {}},
        {"lampsHandleWithoutPower", "f9", lamps, {hit(33)}, 1, {}},
        {"lampsPowerAndHandle", "f9", lamps, {hit(12), hit(33)}, 4, {}},
        {"lampsAllThree", "f9", lamps, {hit(12), hit(33), opened(15)}, 5, {}},
        {"lampsOpenedWithoutHandle", "f9", lamps, {hit(12), opened(15)}, 3, {}},
        {"crestEmpty", "main", crest, {}, 1, {false, false, false}},
        {"crestGoldOnly", "main", crest, {hit(42)}, 1, {false, false, true}},
        {"crestFull", "main", crest, {hit(38), hit(27), hit(42)}, 1, {true, true, true}},
        {"tilesThreeOfFive", "f10", tiles, {hit(45), hit(41), hit(30)}, 1, {true, false, true, false, true}},
        {"tilesAllFive", "f10", tiles, {hit(45), hit(40), hit(41), hit(5), hit(30)}, 2, {}},
    };
}

// Holds no harness of its own, since each test has to start its game from a prepared record.
class EveryMirror : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(EveryMirror, ShowsTheStateItWasBuiltWith) {
    const MirrorCase& c = GetParam();
    GameHarness h;
    continueOn(h, wallFrame(c.wall), [&](GameRecord& v) {
        // clear() writes the zero that means done, so it sets the state rather than undoing it.
        for (const Flag& f : c.done) f.clear(v);
    });
    Clip& mirror = h.at(c.mirror);
    EXPECT_EQ(mirror.currentFrame(), c.frame);
    EXPECT_FALSE(mirror.playing());
    EXPECT_FALSE(mirror.onClick || mirror.onPress) << "mirrors take no input";
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
        SCOPED_TRACE("d" + std::to_string(i + 1));
        EXPECT_EQ(mirror.need("d" + std::to_string(i + 1)).alpha, c.parts[i] ? 1.0 : 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Mirrors, EveryMirror, ::testing::ValuesIn(mirrorCases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(MirrorIds, TheMirrorsOfSpotsHoldTheSpotsTheyShow) {
    GameHarness h;
    continueOn(h, wallFrame("f10"), [](GameRecord&) {});
    EXPECT_EQ(h.at("holder/dor/music_box_mirror").var("Hcount1"), 47);
    Clip& tiles = h.at("holder/dor/tile_frame_mirror");
    std::vector<std::int64_t> ids;
    // The order matters: Hcount1 to Hcount5 name the spots behind d1 to d5, which is why 45, 41
    // and 30 show the first, third and fifth tile in the table above.
    for (int i = 1; i <= 5; ++i) ids.push_back(tiles.var("Hcount" + std::to_string(i)));
    EXPECT_EQ(ids, (std::vector<std::int64_t>{45, 40, 41, 5, 30}));
}

TEST(MirrorFollows, TheSafeLampsCatchUpWithTheFuseBoxAndTheSafeOnTheNextVisitAndAfterAContinue) {
    GameHarness h;
    h.toMain();
    hold(h, {12, 33});
    h.top().gotoAndStop("f9");
    EXPECT_EQ(h.at("holder/dor/safe_lamps_mirror").currentFrame(), 1);

    h.top().gotoAndStop("f5");  // the main fuse goes into the fuse box of the library
    h.click("holder/dor/d5");
    selectItem(h, 12);
    h.click("holder/dor/m5/spot_12/mc1");
    h.wait(1500);
    // Stops the test if the fuse did not go in, as the lamp frames checked below would then say
    // nothing about the mirror.
    ASSERT_TRUE(h.rec().HitArr.isDone(12));
    h.click("holder/Down_btn");
    h.top().gotoAndStop("f9");
    EXPECT_EQ(h.at("holder/dor/safe_lamps_mirror").currentFrame(), 3) << "power";

    h.click("holder/dor/d4");  // the handle into the safe, on the same wall
    selectItem(h, 33);
    h.click("holder/dor/m4/spot_33_fixture/mc1");
    h.wait(1500);
    ASSERT_TRUE(h.rec().HitArr.isDone(33));
    // The spot is done, but the mirror was built before that and keeps its frame.
    EXPECT_EQ(h.at("holder/dor/safe_lamps_mirror").currentFrame(), 3) << "not brought up to date while on screen";
    h.click("holder/Down_btn");
    // Leaving for another wall and coming back builds the mirror again from the record, which now
    // holds both 12 and 33.
    h.top().gotoAndStop("f10");
    h.top().gotoAndStop("f9");
    EXPECT_EQ(h.at("holder/dor/safe_lamps_mirror").currentFrame(), 4) << "power and handle";

    auto next = saveAndContinue(h);
    EXPECT_EQ(next->top().currentLabel(), "f9");
    EXPECT_EQ(next->at("holder/dor/safe_lamps_mirror").currentFrame(), 4);
}

TEST(MirrorFollows, TheLanternOnTheWallShowsItsLidOpenOnceTheWallIsBuiltAgain) {
    GameHarness h;
    h.toMain();
    h.top().gotoAndStop("f5");
    h.click("holder/dor/d3");
    h.click("holder/dor/m3/spots_1_2/mc1");
    EXPECT_TRUE(opened(3).isDone(h.rec()));
    h.click("holder/Down_btn");
    // Back on the same wall the old mirror still stands, so the lid looks shut although flag 3 is
    // set.
    EXPECT_EQ(h.at("holder/dor/lantern_mirror").currentFrame(), 1);
    h.top().gotoAndStop("f10");
    h.top().gotoAndStop("f5");
    EXPECT_EQ(h.at("holder/dor/lantern_mirror").currentFrame(), 3);
    auto next = saveAndContinue(h);
    EXPECT_EQ(next->at("holder/dor/lantern_mirror").currentFrame(), 3);
}

}  // namespace
}  // namespace kh::test
