// The step fixtures offer their steps one after the other and nothing ahead
// of its turn; the collection spots take their items in any order and show
// each as it is placed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "continue_fixture.h"
#include "fixtures/fixture.h"
#include "shake_watch.h"

namespace kh::test {
namespace {

using fixture::Flag;
using fixture::hit;
using fixture::obj;
using fixture::opened;

// One step as the player does it.
struct Act {
    // Open clicks the area, Use selects an item in the strip and then clicks, Take presses the
    // object.
    enum Kind { Open, Use, Take };
    Kind kind;
    const char* area;
    int id;     // opener: its openArr entry; spot: the item; object: the item taken
    int frame;  // the waiting frame that offers it
    // The kind has to choose the flag because the numbers overlap: in bracketClock both the opener
    // and the object are number 4, and they are two different entries of the record.
    Flag flag() const { return kind == Open ? opened(id) : kind == Use ? hit(id) : obj(id); }
};

// One fixture with the way to it: the wall to go to, the hotspot that opens the close-up, and the
// path of the fixture inside it. The tests walk through acts in order, so a new case needs only a
// new entry in stepCases().
struct StepCase {
    const char* name;
    const char* wall;
    const char* hotspot;
    std::string fixture;
    std::vector<Act> acts;  // in the only order the fixture accepts
    int lastFrame;
    // Both stay 0 when no object is taken, and the check is then skipped. For bracketClock, 5 and
    // 2 mean that entry 2 must be gone from MArrN(5) at the end.
    int list = 0, retires = 0;  // the hotspot the object's take retires
    std::vector<Flag> before;   // done elsewhere first
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// The frame of each act is where the act before it leaves the fixture, and lastFrame is where the
// last one does. In magicLantern the opener on frame 1 leads to frame 2, item 1 leads from there
// to frame 20, and item 2 ends on frame 33. A Take does not move the fixture, so its frame equals
// lastFrame.
std::vector<StepCase> stepCases() {
    using A = Act;
    return {
        {"magicLantern", "f5", "holder/dor/d3", "holder/dor/m3/spots_1_2",
         {{A::Open, "mc1", 3, 1}, {A::Use, "mc2", 1, 2}, {A::Use, "mc3", 2, 20}}, 33},
        {"bracketClock", "f5", "holder/dor/d2", "holder/dor/m2/spot_3_fixture",
         {{A::Use, "mc1", 3, 1}, {A::Open, "mc2", 4, 2}, {A::Take, "pt2", 4, 14}}, 14, 5, 2},
        {"gramophone", "f7", "holder/dor/d5", "holder/dor/m5/spots_24_23",
         {{A::Use, "mc1", 24, 1}, {A::Use, "mc2", 23, 2}, {A::Open, "mc3", 13, 3}}, 95},
        {"colourLamp", "f9", "holder/dor/d3", "holder/dor/m3/spots_11_14",
         {{A::Use, "mc1", 11, 1}, {A::Open, "mc2", 12, 2}, {A::Use, "mc3", 14, 35}}, 60},
        {"musicBox", "f10", "holder/dor/d1", "holder/dor/m1/spots_47_15",
         {{A::Use, "mc1", 47, 1}, {A::Use, "mc2", 15, 24}, {A::Take, "pt2", 48, 31}}, 31, 9, 1},
        {"safeLightBox", "f4", "holder/dor/d1", "holder/dor/m1/spot_31_fixture",
         {{A::Open, "mc1", 16, 1}, {A::Use, "mc2", 31, 2}}, 3},
        {"electricSafePowered", "f9", "holder/dor/d4", "holder/dor/m4/spot_33_fixture",
         {{A::Use, "mc1", 33, 1}, {A::Open, "mc2", 15, 2}, {A::Take, "pt2", 34, 46}}, 46, 8, 4, {hit(12)}},
    };
}

// Only the Use steps name items to be held. The numbers of openers belong to another list, and the
// object of a Take is not in the strip beforehand.
std::vector<std::int64_t> itemsOf(const StepCase& c) {
    std::vector<std::int64_t> out;
    for (auto& a : c.acts)
        if (a.kind == Act::Use) out.push_back(a.id);
    return out;
}

// Runs each test once for every entry of stepCases(). The helpers take the harness as an argument
// because some tests continue in a second game and have to look there and not in h.
class EveryStepFixture : public ::testing::TestWithParam<StepCase> {
protected:
    // Jumps straight to the wall and opens the close-up, so the walls between need no visit.
    void reach(GameHarness& g) {
        g.top().gotoAndStop(GetParam().wall);
        g.click(GetParam().hotspot);
    }
    // Looks the fixture up anew on each call, so no reference is kept from before the close-up was
    // left or from another game.
    Clip& fixture(GameHarness& g) { return g.at(GetParam().fixture); }
    // Whether the player could do this step now.
    bool offered(GameHarness& g, const Act& a) {
        // An area that is not found counts as not offered, like one that is hidden or has no
        // handler. Objects are armed through onPress and all other areas through onClick, the same
        // split that doAct() uses.
        Clip* area = g.top().find(GetParam().fixture + "/" + a.area);
        return area && area->visible && (a.kind == Act::Take ? bool(area->onPress) : bool(area->onClick));
    }
    // Does one step and waits until the fixture rests on its next waiting frame, so that the
    // caller can check it straight away.
    void doAct(GameHarness& g, const Act& a) {
        const std::string area = GetParam().fixture + "/" + a.area;
        if (a.kind == Act::Take) {
            g.press(area);
            // Lets the object land in the strip; input is blocked while it flies.
            g.wait(450);
            return;
        }
        if (a.kind == Act::Use) selectItem(g, a.id);
        g.click(area);
        g.wait(4000);  // the longest animation is the gramophone's, some three seconds
    }
    GameHarness h;
};

// Walks through the steps in order. Before each one it checks that the fixture rests on the
// expected frame, that this step is offered and that no later one is. A Use step is first tried
// with nothing selected and then with the item of each later spot. In musicBox that means clicking
// mc1 with item 15 selected, which must neither place it nor use it up, before item 47 goes in.
TEST_P(EveryStepFixture, EachStepIsRefusedBeforeItsTurnAndTakenAfterIt) {
    const StepCase& c = GetParam();
    h.toMain();
    // Here clear() means marking a step as done: it stands for work the player has finished
    // elsewhere, such as the fuse for electricSafePowered.
    for (const Flag& f : c.before) f.clear(h.rec());
    hold(h, itemsOf(c));
    reach(h);
    for (std::size_t i = 0; i < c.acts.size(); ++i) {
        const Act& a = c.acts[i];
        SCOPED_TRACE(a.area);
        EXPECT_EQ(fixture(h).currentFrame(), a.frame);
        EXPECT_FALSE(fixture(h).playing());
        EXPECT_TRUE(h.game->input.allowed());
        for (std::size_t later = i + 1; later < c.acts.size(); ++later) {
            EXPECT_FALSE(offered(h, c.acts[later])) << "step " << later + 1 << " before step " << i + 1;
        }
        EXPECT_TRUE(offered(h, a));
        if (a.kind == Act::Use) {
            // With nothing selected a click changes nothing.
            ASSERT_FALSE(h.game->strip.isSelected(a.id));
            h.click(c.fixture + "/" + a.area);
            EXPECT_FALSE(a.flag().isDone(h.rec()));
            // A later spot's item, selected here, changes nothing either.
            for (std::size_t later = i + 1; later < c.acts.size(); ++later) {
                const Act& l = c.acts[later];
                // Openers and objects need no selected item, so there is nothing of theirs to try
                // on this spot.
                if (l.kind != Act::Use) continue;
                selectItem(h, l.id);
                h.click(c.fixture + "/" + a.area);
                EXPECT_FALSE(a.flag().isDone(h.rec()));
                EXPECT_FALSE(l.flag().isDone(h.rec()));
                EXPECT_TRUE(h.rec().indexInArray(l.id) >= 0) << "not used up";
                EXPECT_TRUE(offered(h, a)) << "still armed";
            }
        }
        doAct(h, a);
        EXPECT_TRUE(a.flag().isDone(h.rec()));
        if (a.kind == Act::Use) {
            // indexInArray() gives a negative number for an item that is no longer held.
            EXPECT_LT(h.rec().indexInArray(a.id), 0) << "used up";
        }
    }
    EXPECT_EQ(fixture(h).currentFrame(), c.lastFrame);
    EXPECT_FALSE(fixture(h).playing());
    EXPECT_TRUE(h.game->input.allowed());
    // Each Use step removed its own item, so only an object gained by a Take can be left.
    EXPECT_TRUE(h.rec().array.size() <= 1u) << "every item used; at most the object taken";
    if (c.list) {
        EXPECT_FALSE(h.rec().MArrN(c.list).containsFrom1(c.retires)) << "the close-up leaves play";
    }
}

// Tries every Use step twice in vain, with nothing selected and with item 5, before doing it
// properly. Going on to the end shows that the failed tries left no trace in the fixture.
TEST_P(EveryStepFixture, AUseStepTriedWithNoItemOrAWrongOneShakesItsAreaAndTheSelectedIcon) {
    const StepCase& c = GetParam();
    h.toMain();
    for (const Flag& f : c.before) f.clear(h.rec());
    std::vector<std::int64_t> held = itemsOf(c);
    held.push_back(5);  // an item none of the steps takes
    hold(h, held);
    reach(h);
    for (const Act& a : c.acts) {
        SCOPED_TRACE(a.area);
        if (a.kind == Act::Use) {
            Clip& area = h.at(c.fixture + "/" + a.area);
            Clip& wrong = h.at("pannals/content/md5");
            // The resting positions are read before the first shake, because a shake moves x and
            // has to end where it began.
            const double areaHome = area.x, wrongHome = wrong.x;
            h.click(area);
            EXPECT_TRUE(shaking(area)) << "nothing selected";
            followShake(h, area, areaHome);
            selectItem(h, 5);
            // A copy of the whole record, so that a change to any part expectSameRecord() compares
            // shows up and not only one to this step's flag.
            const GameRecord before = h.rec();
            h.click(area);
            EXPECT_TRUE(shaking(area));
            EXPECT_TRUE(shaking(wrong));
            EXPECT_GT(followShake(h, wrong, wrongHome), 0);
            EXPECT_EQ(area.x, areaHome);
            EXPECT_TRUE(h.game->strip.isSelected(5)) << "it stays selected";
            expectSameRecord(before, h.rec());
        }
        // Item 5 is still selected at this point; doAct() selects the right item before it clicks.
        doAct(h, a);
    }
    EXPECT_EQ(fixture(h).currentFrame(), c.lastFrame) << "the shakes spoiled nothing";
}

TEST_P(EveryStepFixture, ASpotStepBlocksInputForItsRevealAndAnimation) {
    const StepCase& c = GetParam();
    h.toMain();
    for (const Flag& f : c.before) f.clear(h.rec());
    hold(h, itemsOf(c));
    reach(h);
    for (const Act& a : c.acts) {
        if (a.kind == Act::Use) {
            selectItem(h, a.id);
            h.click(c.fixture + "/" + a.area);
            // The flag is already set while input is still blocked, so the record does not wait
            // for the reveal or the animation to finish.
            EXPECT_TRUE(a.flag().isDone(h.rec())) << "written at the click";
            EXPECT_FALSE(h.game->input.allowed()) << a.area;
            h.wait(4000);
            EXPECT_TRUE(h.game->input.allowed()) << a.area;
        } else {
            doAct(h, a);
        }
    }
}

// Starts a new game for each number of steps already done, from none to all but one. In the
// gramophone with two done, items 24 and 23 are in place, so it must open on frame 3 with mc3
// offered and without playing through what came before.
TEST_P(EveryStepFixture, EnteredPartWayItOpensAtItsFirstStepNotDone) {
    const StepCase& c = GetParam();
    for (std::size_t done = 0; done < c.acts.size(); ++done) {
        SCOPED_TRACE(done);
        GameHarness g;
        // The function edits the record that the game continues from, so the steps count as done
        // before the fixture is first entered.
        continueOn(g, wallFrame(c.wall), [&](GameRecord& v) {
            for (const Flag& f : c.before) f.clear(v);
            for (std::size_t i = 0; i < done; ++i) c.acts[i].flag().clear(v);
        });
        // Emptied just before the close-up opens, so the check at the end covers only the sounds
        // of entering it.
        g.sound.played.clear();
        g.click(c.hotspot);
        const Act& next = c.acts[done];
        EXPECT_EQ(fixture(g).currentFrame(), next.frame);
        EXPECT_FALSE(fixture(g).playing()) << "no animation on the way";
        EXPECT_TRUE(g.game->input.allowed());
        EXPECT_TRUE(offered(g, next));
        EXPECT_TRUE(g.sound.played.empty());
    }
}

// The Take is left undone on purpose, since it is the one step that can remain on the last frame.
// In musicBox this is frame 31 with pt2 offered.
TEST_P(EveryStepFixture, EnteredWithEveryStepDoneItShowsItsLastFrameWithItsObjectStillOffered) {
    const StepCase& c = GetParam();
    GameHarness g;
    continueOn(g, wallFrame(c.wall), [&](GameRecord& v) {
        for (const Flag& f : c.before) f.clear(v);
        for (auto& a : c.acts)
            if (a.kind != Act::Take) a.flag().clear(v);
    });
    g.click(c.hotspot);
    EXPECT_EQ(fixture(g).currentFrame(), c.lastFrame);
    EXPECT_FALSE(fixture(g).playing());
    for (auto& a : c.acts)
        if (a.kind == Act::Take) {
            EXPECT_TRUE(offered(g, a));
            // The fixture's own variable must name the object on offer, for example 48 in
            // musicBox.
            EXPECT_EQ(fixture(g).var("Bcount2"), a.id);
        }
}

// Does the first step in play, leaves the close-up and continues from the save. In contrast to the
// tests with an edited record, the flag here passes through a real save.
TEST_P(EveryStepFixture, AStepDoneBeforeASaveIsPassedAfterTheContinue) {
    const StepCase& c = GetParam();
    h.toMain();
    for (const Flag& f : c.before) f.clear(h.rec());
    hold(h, itemsOf(c));
    reach(h);
    doAct(h, c.acts[0]);
    h.click("holder/Down_btn");
    auto next = saveAndContinue(*&h);
    EXPECT_EQ(next->top().currentLabel(), c.wall);
    next->click(c.hotspot);
    // Relies on every case having at least two acts; the shortest, safeLightBox, has exactly two.
    EXPECT_EQ(fixture(*next).currentFrame(), c.acts[1].frame);
    EXPECT_TRUE(offered(*next, c.acts[1]));
}

// GoogleTest builds the test names from these, so each name must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(StepFixtures, EveryStepFixture, ::testing::ValuesIn(stepCases()),
                         [](const auto& p) { return std::string(p.param.name); });

class StepFixtures : public ::testing::Test {
protected:
    void SetUp() override { h.toMain(); }
    // Places an item and waits out the reveal and any animation. It needs the close-up to be open
    // and the item to be held.
    void use(const std::string& spot, std::int64_t item) {
        selectItem(h, item);
        h.click(spot);
        h.wait(4000);
    }
    GameHarness h;
};

// The electric safe needs both the handle, item 33, and the fuse, item 12, which goes in on
// another wall. Here the handle comes first: the safe stays on frame 1 through a second visit, and
// only the visit after the fuse is placed opens on frame 2.
TEST_F(StepFixtures, TheSafeHandleFittedBeforeThePowerWaitsInPlaceUntilTheFuseIsIn) {
    hold(h, {33, 12});
    h.top().gotoAndStop("f9");
    h.click("holder/dor/d4");
    const std::string safe = "holder/dor/m4/spot_33_fixture";
    EXPECT_FALSE(h.at(safe + "/d1").visible) << "no power lamp yet";
    use(safe + "/mc1", 33);
    EXPECT_EQ(h.at(safe).currentFrame(), 1);
    EXPECT_TRUE(h.game->input.allowed());
    h.click("holder/Down_btn");
    h.click("holder/dor/d4");
    // Fetched again because the close-up was left and reopened. Now the handle is drawn from the
    // record, and the spot is no longer armed because the item is already in.
    Clip& waiting = h.at(safe);
    EXPECT_EQ(waiting.currentFrame(), 1);
    EXPECT_EQ(waiting.need("d2").alpha, 1) << "the handle shown in place";
    // Frame 1 of d2 is the unlit handle and frame 2 the lit one; the next test expects frame 2
    // when power is there first.
    EXPECT_EQ(waiting.need("d2").currentFrame(), 1) << "not lit";
    EXPECT_FALSE(waiting.need("mc1").onClick) << "nothing armed";
    h.click("holder/Down_btn");

    h.top().gotoAndStop("f5");
    h.click("holder/dor/d5");
    use("holder/dor/m5/spot_12/mc1", 12);
    h.click("holder/Down_btn");
    h.top().gotoAndStop("f9");
    h.click("holder/dor/d4");
    Clip& powered = h.at(safe);
    EXPECT_EQ(powered.currentFrame(), 2) << "the handle is offered now";
    EXPECT_TRUE(powered.need("mc2").onClick);
}

TEST_F(StepFixtures, TheSafeWithPowerFirstOffersItsHandleRightAfterTheFitting) {
    // Marks the fuse as placed without visiting the wall where it goes in.
    setZero(h.rec().HitArr, 12);
    hold(h, {33});
    h.top().gotoAndStop("f9");
    h.click("holder/dor/d4");
    const std::string safe = "holder/dor/m4/spot_33_fixture";
    EXPECT_TRUE(h.at(safe + "/d1").visible) << "the power lamp";
    EXPECT_EQ(h.at(safe + "/d2").currentFrame(), 2) << "lit";
    use(safe + "/mc1", 33);
    EXPECT_EQ(h.at(safe).currentFrame(), 2);
}

TEST_F(StepFixtures, TheSafeHandleDoesNotTurnWithoutPower) {
    hold(h, {33});
    h.top().gotoAndStop("f9");
    h.click("holder/dor/d4");
    const std::string safe = "holder/dor/m4/spot_33_fixture";
    use(safe + "/mc1", 33);
    // Without power the fixture does not come to this frame by itself. Forcing it there shows that
    // the click on the handle checks for power too, and that the frame is not the only barrier.
    h.at(safe).gotoAndStop(2);  // as if the handle were reached by other means
    h.click(safe + "/mc2");
    EXPECT_FALSE(h.rec().openArr.isDone(15));
    EXPECT_EQ(h.at(safe).currentFrame(), 2);
}

TEST_F(StepFixtures, TheSongCylinderPutsThePianoSongbookAwayAtOnce) {
    setZero(h.rec().HitArr, 47);
    hold(h, {15});
    h.top().gotoAndStop("f10");
    h.click("holder/dor/d1");
    // The entry has to be there first, otherwise finding it gone after the click would prove
    // nothing.
    ASSERT_TRUE(h.rec().MArrN(1).containsFrom1(6));
    selectItem(h, 15);
    h.click("holder/dor/m1/spots_47_15/mc2");
    // No time has passed since the click, so the entry is removed together with the placing. The
    // music box is entry 1 of MArrN(9) and goes only with the Take at the end of its steps.
    EXPECT_FALSE(h.rec().MArrN(1).containsFrom1(6)) << "before the reveal";
    EXPECT_TRUE(h.rec().MArrN(9).containsFrom1(1)) << "the music box stays until the card is taken";
}

TEST_F(StepFixtures, TheGramophoneLeverPlaysOnFromItsOwnFrame) {
    setZero(h.rec().HitArr, 24);
    setZero(h.rec().HitArr, 23);
    h.top().gotoAndStop("f7");
    h.click("holder/dor/d5");
    Clip& gramophone = h.at("holder/dor/m5/spots_24_23");
    // With both items already placed the fixture opens at the lever, on frame 3.
    ASSERT_EQ(gramophone.currentFrame(), 3);
    h.click("holder/dor/m5/spots_24_23/mc3");
    EXPECT_TRUE(h.rec().openArr.isDone(13));
    EXPECT_TRUE(gramophone.playing());
    h.wait(100);
    // Playback goes on from frame 3, so after 100 ms it has only just passed it; the last frame,
    // 95, is reached later.
    EXPECT_GE(gramophone.currentFrame(), 4);
    EXPECT_FALSE(h.game->input.allowed()) << "off through the dance";
    h.wait(4000);
    EXPECT_EQ(gramophone.currentFrame(), 95);
    EXPECT_TRUE(h.game->input.allowed());
}

TEST_F(StepFixtures, TheKeyInTheClockWaitsForRoomInTheStrip) {
    // With item 3 placed and opener 4 done, the clock opens on its last frame, where the key is
    // offered.
    setZero(h.rec().HitArr, 3);
    setZero(h.rec().openArr, 4);
    // 101 copies of item 5, which is more than the strip accepts another item on top of. Taking
    // one away leaves 100, and the same press then succeeds.
    hold(h, std::vector<std::int64_t>(101, 5));
    h.top().gotoAndStop("f5");
    h.click("holder/dor/d2");
    const std::string key = "holder/dor/m2/spot_3_fixture/pt2";
    h.press(key);
    // A refused press must change nothing: the object is not marked as taken, its handler stays
    // and the close-up remains in play.
    EXPECT_FALSE(h.rec().ObjArr.isDone(4));
    EXPECT_TRUE(h.at(key).onPress) << "still armed";
    EXPECT_TRUE(h.rec().MArrN(5).containsFrom1(2));
    h.rec().array.pop_back();
    h.press(key);
    EXPECT_TRUE(h.rec().ObjArr.isDone(4));
}

// The collection spots.

class CollectionSpots : public ::testing::Test {
protected:
    void SetUp() override { h.toMain(); }
    // The niche behind the plaque, once the stone seal has slid it aside.
    void toCrest() {
        setZero(h.rec().HitArr, 36);
        FlagList& l = h.rec().MArrN(1);
        // Writing at index size() adds hotspot 3 behind the entries already in the list, so none
        // of them is overwritten.
        l.set(l.size(), std::int64_t{3});
        // Leaves the wall and comes back, so that it is entered again with the changed record.
        h.top().gotoAndStop("f1");
        h.top().gotoAndStop("main");
        h.click("holder/dor/d3");
    }
    // Reads which pieces are visible: alpha 1 is in place and 0 is not. The clips are named d1 to
    // dn, so entry 0 of the result belongs to d1.
    std::vector<double> shown(const std::string& spot, int n) {
        std::vector<double> out;
        for (int i = 1; i <= n; ++i) out.push_back(h.at(spot + "/d" + std::to_string(i)).alpha);
        return out;
    }
    GameHarness h;
};

// Item 42 belongs to d3, 38 to d1 and 27 to d2, so placing them in this order gives {0,0,1}, then
// {1,0,1}, then {1,1,1}. The position depends on the item and not on how many were placed before.
TEST_F(CollectionSpots, TheCrestTakesItsPiecesInAnyOrderAndThenGivesThePocketKnife) {
    hold(h, {42, 38, 27, 5});
    toCrest();
    const std::string crest = "holder/dor/m3/three_part_spot";
    EXPECT_EQ(shown(crest, 3), (std::vector<double>{0, 0, 0}));
    selectItem(h, 5);
    h.click(crest + "/mc1");
    // Still four items: the one that does not fit was not used up.
    EXPECT_EQ(h.rec().array.size(), 4u) << "a leaf tile does not fit";

    struct Placing {
        int item;
        std::vector<double> after;
    };
    for (const Placing& p : {Placing{42, {0, 0, 1}}, Placing{38, {1, 0, 1}}, Placing{27, {1, 1, 1}}}) {
        SCOPED_TRACE(p.item);
        selectItem(h, p.item);
        h.click(crest + "/mc1");
        EXPECT_TRUE(h.rec().HitArr.isDone(p.item));
        EXPECT_FALSE(h.game->input.allowed());
        h.wait(350);
        EXPECT_EQ(shown(crest, 3), p.after);
        // The last piece is left out here because it starts the turning of the crest, which keeps
        // input blocked; the checks after the loop cover it.
        if (p.item != 27) {
            EXPECT_TRUE(h.game->input.allowed());
            EXPECT_TRUE(h.at(crest + "/mc1").onClick) << "still taking the others";
            EXPECT_EQ(h.at(crest).currentFrame(), 1);
        }
    }
    EXPECT_TRUE(h.at(crest).playing()) << "the last piece turns the crest";
    EXPECT_FALSE(h.game->input.allowed());
    h.wait(1000);
    // The turn ends on frame 10, where the knife is offered. Reopening the close-up with all three
    // pieces placed goes straight to the same frame.
    EXPECT_EQ(h.at(crest).currentFrame(), 10);
    EXPECT_TRUE(h.game->input.allowed());
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{5}));
    h.press(crest + "/pt2");
    h.wait(450);
    EXPECT_TRUE(h.rec().ObjArr.isDone(43));
    EXPECT_FALSE(h.rec().MArrN(1).containsFrom1(3)) << "the niche leaves play";
}

TEST_F(CollectionSpots, TheCrestShowsThePiecesAlreadyPlacedAndGoesToItsRewardWhenAllAre) {
    // Only the middle piece is placed beforehand, so only d2 may show.
    setZero(h.rec().HitArr, 27);
    hold(h, {38});
    toCrest();
    const std::string crest = "holder/dor/m3/three_part_spot";
    EXPECT_EQ(shown(crest, 3), (std::vector<double>{0, 1, 0}));
    h.click("holder/Down_btn");
    // The other two pieces are marked while the close-up is shut, so the reopened one has to work
    // out from the record alone that the crest is complete.
    setZero(h.rec().HitArr, 38);
    setZero(h.rec().HitArr, 42);
    h.click("holder/dor/d3");
    EXPECT_EQ(h.at(crest).currentFrame(), 10);
    EXPECT_FALSE(h.at(crest).playing());
    EXPECT_TRUE(h.at(crest + "/pt2").onPress);
}

TEST_F(CollectionSpots, TheTileFrameShowsExactlyTheTilesPlaced) {
    const std::string frame = "holder/dor/m2/five_part_spot";
    struct Case {
        std::vector<int> placed;
        std::vector<double> shown;
    };
    // The cases together fix a place for single tiles: 40 alone shows d2, 5 is the tile that adds
    // d4 in the last case, and 30 is the one whose absence there leaves d5 empty.
    for (const Case& c : {Case{{}, {0, 0, 0, 0, 0}}, Case{{40}, {0, 1, 0, 0, 0}},
                          Case{{45, 41, 30}, {1, 0, 1, 0, 1}}, Case{{45, 40, 41, 5}, {1, 1, 1, 1, 0}}}) {
        // A new game for each case, so that tiles placed in one do not show in the next.
        GameHarness g;
        continueOn(g, wallFrame("f10"), [&](GameRecord& v) {
            for (int k : c.placed) setZero(v.HitArr, k);
        });
        g.click("holder/dor/d2");
        std::vector<double> got;
        for (int i = 1; i <= 5; ++i) got.push_back(g.at(frame + "/d" + std::to_string(i)).alpha);
        EXPECT_EQ(got, c.shown);
        EXPECT_TRUE(g.at(frame + "/mc1").onClick);
    }
}

// Fills the frame with all five tiles in one visit. Unlike the crest it does not move on to
// another frame: it stays on frame 1 with its spot armed, and only reopening the close-up disarms
// it.
TEST_F(CollectionSpots, TheTileFrameFilledInOneVisitTakesNoMoreAndIsDoneOnTheNext) {
    hold(h, {30, 5, 41, 40, 45});
    h.top().gotoAndStop("f10");
    h.click("holder/dor/d2");
    const std::string frame = "holder/dor/m2/five_part_spot";
    for (int k : {30, 5, 41, 40, 45}) {
        selectItem(h, k);
        h.click(frame + "/mc1");
        h.wait(350);
        EXPECT_TRUE(h.rec().HitArr.isDone(k));
    }
    EXPECT_TRUE(h.rec().array.empty());
    EXPECT_EQ(shown(frame, 5), (std::vector<double>{1, 1, 1, 1, 1}));
    EXPECT_TRUE(h.at(frame + "/mc1").onClick) << "still armed for this visit";
    // All five tiles are used up and the strip is empty, so this click has nothing to place and
    // must not start a reveal, which would block input.
    h.click(frame + "/mc1");
    EXPECT_TRUE(h.game->input.allowed()) << "and a click does nothing";
    EXPECT_EQ(h.at(frame).currentFrame(), 1);
    h.click("holder/Down_btn");
    h.click("holder/dor/d2");
    EXPECT_FALSE(h.at(frame + "/mc1").onClick) << "the next visit arms nothing";
    EXPECT_EQ(shown(frame, 5), (std::vector<double>{1, 1, 1, 1, 1})) << "as drawn, all five in place";
    // The count has to be worked out again from the record on this visit, one for each of the five
    // tiles placed.
    EXPECT_EQ(h.at(frame).var("Hcount4"), 5);
}

}  // namespace
}  // namespace kh::test
