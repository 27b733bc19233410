// The item-use spots of the house: each takes only its own item, uses it up,
// shows its reward, and shows itself served on every later showing; the
// passages open the way to the walls behind them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/fixture.h"
#include "fixtures/use_spots.h"
#include "rooms_fixture.h"
#include "shake_watch.h"
#include "shell_fixture.h"

namespace kh::test {
namespace {

using fixture::Flag;
using fixture::hit;
using fixture::opened;


// One row for each item-use spot, from which the parameterised tests take the way there, the item
// and the expected outcome. In the drawerLock34 row the test goes to f5, clicks d4 and then
// m4/mc1, and uses item 34; the spot comes to rest on frame 10 and offers object 31.
struct SpotCase {
    const char* name;
    const char* wall;
    std::vector<std::string> opens;  // clicked before the spot is reached
    std::string spot;                // the spot's clip
    int item;
    // The flag that records the use. Item 19 serves two spots, so the coal chute has the separate
    // flag opened(11); with hit(19) for both, one use would count for the other.
    Flag use;
    int restFrame;  // where the spot waits once served and its animation is over; 0 = it handed over
    int reward;     // the object shown on that frame; 0 = none
    // The list is the number handed to MArrN, and 0 means that the use changes no hotspot.
    int list = 0, hotspot = 0;  // the hotspot the use itself retires or puts in play
    // True when the use adds the hotspot to the list, false when it removes it. It has a meaning
    // only where list is not 0.
    bool inPlayAfterUse = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SpotCase. Failures then show the row's name instead of its raw bytes.
void PrintTo(const SpotCase& c, std::ostream* os) { *os << c.name; }

std::vector<SpotCase> spotCases() {
    return {
        {"plateSocket32", "f9", {"holder/dor/d1"}, "holder/dor/m1/holder/dor/spot_32", 32, hit(32), 2, 0},
        {"plateSocket28", "f9", {"holder/dor/d1"}, "holder/dor/m1/holder/dor/spot_28", 28, hit(28), 2, 0},
        {"fuseHolder12", "f5", {"holder/dor/d5"}, "holder/dor/m5/spot_12", 12, hit(12), 2, 0, 5, 5, false},
        {"stonePlaque36", "main", {}, "holder/dor/m3", 36, hit(36), 3, 0, 1, 3, true},
        {"shutters35", "f7", {}, "holder/dor/m1", 35, hit(35), 3, 0, 7, 1, true},
        {"coinSlot13", "f5", {"holder/dor/d1"}, "holder/dor/m1/spot_13", 13, hit(13), 20, 44},
        {"drawerLock34", "f5", {"holder/dor/d4", "holder/dor/m4/mc1"}, "holder/dor/m4/spot_34", 34, hit(34), 10, 31},
        {"winch19A", "f6", {"holder/dor/d1"}, "holder/dor/m1/tool_spot_19A", 19, hit(19), 17, 20},
        {"coalChute19B", "f7", {"holder/dor/d3"}, "holder/dor/m3/tool_spot_19B", 19, opened(11), 20, 21},
        {"frontDoor52", "main", {"holder/dor/d2"}, "holder/dor/m2/exit_lock", 52, hit(52), 0, 0, 1, 2, false},
        {"cellarDoor6", "f1", {"holder/dor/d3"}, "holder/dor/m3/lock_f8", 6, hit(6), 0, 0, 2, 3, false},
        {"workshopDoor4", "main", {"holder/dor/d7"}, "holder/dor/m7/lock_f6", 4, hit(4), 17, 0, 1, 7, false},
        {"stairDoor20", "f9", {"holder/dor/d5"}, "holder/dor/m5/lock_f7", 20, hit(20), 23, 0, 8, 5, false},
        {"telescope37", "f10", {"holder/dor/d5"}, "holder/dor/m5/viewing_spot_37", 37, hit(37), 12, 0},
    };
}

class EverySpot : public ::testing::TestWithParam<SpotCase> {
protected:
    // Brings a fresh game to the spot with the given items held. The record is filled before
    // layOut, which arranges the strip's icons from it, and the wall is entered before the clicks
    // that open the close-up.
    void reach(std::vector<std::int64_t> held) {
        h.toMain();
        h.rec().array = std::move(held);
        h.game->strip.layOut();
        h.top().gotoAndStop(GetParam().wall);
        for (auto& o : GetParam().opens) h.click(o);
    }
    void select(std::int64_t id) { h.press("pannals/content/md" + std::to_string(id)); }
    std::string mc1() { return GetParam().spot + "/mc1"; }
    bool used() { return GetParam().use.isDone(h.rec()); }

    GameHarness h;
};

TEST_P(EverySpot, NoItemOrAWrongItemChangesNothing) {
    const SpotCase& c = GetParam();
    // Any item but the right one. No row uses item 3 at present, so this is 3 throughout; the 5 is
    // there for a row that would.
    const std::int64_t other = c.item == 3 ? 5 : 3;
    reach({c.item, other});
    // The right item is held but nothing is selected, and holding it is not enough. The second
    // click below tries with the wrong item selected.
    h.click(mc1());
    select(other);
    h.click(mc1());
    EXPECT_FALSE(used());
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{c.item, other}));
    EXPECT_EQ(h.at(c.spot).currentFrame(), 1);
    EXPECT_TRUE(h.game->strip.isSelected(other));
    EXPECT_TRUE(h.game->input.allowed());
    if (c.list) {
        // The list must still be as before the use: a hotspot the use would retire is still in it,
        // and one it would bring in is not there yet.
        EXPECT_EQ(h.rec().MArrN(c.list).containsFrom1(c.hotspot), !c.inPlayAfterUse);
    }
}

TEST_P(EverySpot, NoItemOrAWrongItemShakesTheSpotAndTheSelectedIconWhichStaysSelected) {
    const SpotCase& c = GetParam();
    const std::int64_t other = c.item == 3 ? 5 : 3;
    reach({c.item, other});
    Clip& spot = h.at(mc1());
    Clip& wrong = h.at("pannals/content/md" + std::to_string(other));
    Clip& right = h.at("pannals/content/md" + std::to_string(c.item));
    // The resting places are read before any tap, as a shake moves x and the offsets are measured
    // from home.
    const double spotHome = spot.x, wrongHome = wrong.x;
    h.sound.played.clear();

    h.click(mc1());
    EXPECT_TRUE(shaking(spot)) << "a tap with nothing selected";
    EXPECT_FALSE(shaking(wrong));
    // Follows the first shake through to its end, so that the one after the wrong item starts from
    // rest.
    EXPECT_GT(followShake(h, spot, spotHome), 0);

    select(other);
    // A full copy of the record, taken after the selection, so that the comparison below covers
    // the click alone.
    const GameRecord before = h.rec();
    h.sound.played.clear();
    h.click(mc1());
    EXPECT_TRUE(shaking(spot));
    EXPECT_TRUE(shaking(wrong)) << "the selected icon shakes";
    EXPECT_FALSE(shaking(right)) << "an icon not selected stays still";
    EXPECT_TRUE(h.game->input.allowed()) << "the shake blocks nothing";
    const double widest = followShake(h, wrong, wrongHome);
    EXPECT_GT(widest, 0);
    EXPECT_LE(widest, kShakePx);
    // Both shakes began with the same click, so following the icon's has also given the spot time
    // to return to its exact place.
    EXPECT_EQ(spot.x, spotHome);
    EXPECT_TRUE(h.game->strip.isSelected(other));
    EXPECT_TRUE(h.sound.played.empty()) << "no sound of its own";
    expectSameRecord(before, h.rec());
    EXPECT_EQ(h.at(c.spot).currentFrame(), 1) << "the spot still waits";
}

TEST_P(EverySpot, TheRightItemServesTheSpotAndItsRewardAppears) {
    const SpotCase& c = GetParam();
    reach({c.item, 3});
    select(c.item);
    Clip& spot = h.at(c.spot);
    // Holds a share in the clip. A lock that hands over is taken out of the tree, and without this
    // the reference would dangle when its parent is asked for below.
    auto keep = spot.shared_from_this();
    h.click(mc1());
    EXPECT_TRUE(used()) << "the flag is written at the click";
    EXPECT_FALSE(h.game->input.allowed()) << "input is blocked from the start of the reveal";
    // Item 3 is held as a bystander, to show that the block also covers the strip and not only the
    // wall.
    h.press("pannals/content/md3");
    EXPECT_FALSE(h.game->strip.isSelected(3)) << "a strip icon cannot be pressed meanwhile";
    if (c.list) {
        EXPECT_EQ(h.rec().MArrN(c.list).containsFrom1(c.hotspot), c.inPlayAfterUse) << "at the use";
    }
    // The telescope is the one item that stays in the strip. For the others only the bystander
    // remains in the record, and the used icon is parked at x = -500.
    if (c.item == 37) {
        EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{37, 3})) << "looked through, not used up";
    } else {
        EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{3}));
        EXPECT_EQ(h.at("pannals/content/md" + std::to_string(c.item)).x, -500);
    }
    h.wait(1500);
    if (c.restFrame == 0) {
        EXPECT_EQ(spot.parent(), nullptr) << "the lock handed over to the door around it";
        // The remaining checks look at a resting spot and find its reward through the tree, which
        // a removed lock is no longer part of.
        return;
    }
    EXPECT_EQ(spot.currentFrame(), c.restFrame);
    EXPECT_FALSE(spot.playing());
    EXPECT_TRUE(h.game->input.allowed());
    if (c.reward) {
        Clip& pt2 = h.at(c.spot + "/pt2");
        EXPECT_TRUE(pt2.visible);
        // Being visible is not enough: the reward can be taken only if it has a press handler.
        EXPECT_TRUE(pt2.onPress);
    }
}

// The spots that can be reached again after their use: not those whose use
// retires their own close-up (the passages show themselves open on the wall
// instead, below), nor the telescope, which waits again once its view is closed.
std::vector<SpotCase> reachableAgain() {
    // Of the fourteen rows eight remain: the two plate sockets, the plaque, the shutters, the coin
    // slot, the drawer, the winch and the coal chute. The front door, with rest frame 0, fails the
    // first test; the fuse holder is left out because its use retires hotspot 5 on its wall.
    std::vector<SpotCase> out;
    for (auto& c : spotCases())
        if (c.restFrame > 1 && c.item != 37 && !(c.list && !c.inPlayAfterUse)) out.push_back(c);
    return out;
}

// An empty class of its own, because a test suite is instantiated for its parameters as a whole
// and this one must run on the shorter list.
class EveryReachableSpot : public ::testing::TestWithParam<SpotCase> {};

TEST_P(EveryReachableSpot, AfterAContinueAServedSpotShowsItselfServedAtOnce) {
    const SpotCase& c = GetParam();
    GameHarness g;
    // Edits the saved record to what it would be after the use and then continues the game, so the
    // spot has to work out its state from the record alone.
    continueOn(g, wallFrame(c.wall), [&](GameRecord& v) {
        c.use.clear(v);
        // The reference has to bind to some list, so rows without one take list 1, which is then
        // left untouched.
        FlagList& l = v.MArrN(c.list ? c.list : 1);
        // Setting at index size() appends. The integer type is named outright so that the variant
        // cannot settle on another alternative.
        if (c.list && c.inPlayAfterUse) l.set(l.size(), Scalar{std::in_place_type<std::int64_t>, c.hotspot});
        if (c.list && !c.inPlayAfterUse) v.MArrN(c.list).removeFrom1(c.hotspot);
    });
    g.sound.played.clear();
    for (auto& o : c.opens) g.click(o);
    Clip& spot = g.at(c.spot);
    // Checked with no wait after the clicks, so the spot must be built on its rest frame and not
    // play its way there.
    EXPECT_EQ(spot.currentFrame(), c.restFrame);
    EXPECT_FALSE(spot.playing()) << "no animation";
    EXPECT_TRUE(g.sound.played.empty()) << "and no sound";
    EXPECT_TRUE(g.game->input.allowed());
    if (c.reward) {
        EXPECT_TRUE(g.at(c.spot + "/pt2").onPress) << "the reward not taken is still offered";
    }
}

// The row names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Spots, EverySpot, ::testing::ValuesIn(spotCases()),
                         [](const auto& p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(Spots, EveryReachableSpot, ::testing::ValuesIn(reachableAgain()),
                         [](const auto& p) { return std::string(p.param.name); });

class UseSpots : public ::testing::Test {
protected:
    void SetUp() override { h.toMain(); }
    void hold(std::vector<std::int64_t> ids) {
        h.rec().array = std::move(ids);
        h.game->strip.layOut();
    }
    void select(std::int64_t id) { h.press("pannals/content/md" + std::to_string(id)); }
    // Selects the item, uses it and waits for the reveal to finish. The spot must already be in
    // reach and the item not yet selected, since a second press may undo the selection. Tests that
    // look at the moment of the click do these steps themselves.
    void use(const std::string& spot, std::int64_t item) {
        select(item);
        h.click(spot + "/mc1");
        h.wait(1500);
    }
    GameHarness h;
};

// The penny is spent at the use, so taking the reward leaves 44 alone in the strip. Taking it also
// removes hotspot 1 from the list of wall f5, which the use by itself had not done.
TEST_F(UseSpots, TheCoinSlotRewardIsTakenOnceAndRetiresTheCabinet) {
    hold({13});
    h.top().gotoAndStop("f5");
    h.click("holder/dor/d1");
    use("holder/dor/m1/spot_13", 13);
    EXPECT_EQ(h.at("holder/dor/m1/spot_13").var("Bcount2"), 44);
    h.press("holder/dor/m1/spot_13/pt2");
    h.wait(450);
    EXPECT_TRUE(h.rec().ObjArr.isDone(44));
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{44}));
    EXPECT_FALSE(h.rec().MArrN(5).containsFrom1(1));
    EXPECT_FALSE(h.at("holder/dor/m1/spot_13/pt2").visible);
}

// The strip goes from {19, 3} to {3} at the winch, to {19, 20, 3} with the first reward, to {20,
// 3} at the chute, and to {21, 20, 3} with the second. The crank comes back only while its other
// spot is still unserved.
TEST_F(UseSpots, TheCrankIsHandedBackOnceAfterTheFirstRewardAndGoneAfterTheSecond) {
    hold({19, 3});
    h.top().gotoAndStop("f6");
    h.click("holder/dor/d1");
    use("holder/dor/m1/tool_spot_19A", 19);
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{3}));
    h.press("holder/dor/m1/tool_spot_19A/pt2");
    EXPECT_FALSE(h.at("holder/dor/m1/tool_spot_19A/pt1").visible) << "the rope goes with the key";
    h.wait(450);
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{19, 20, 3}));
    // The returned crank is first in the record, so its icon must sit at nn0.
    EXPECT_EQ(h.at("pannals/content/md19").x, h.at("pannals/content/nn0").x);
    EXPECT_FALSE(h.rec().MArrN(6).containsFrom1(1));
    h.click("holder/Down_btn");

    h.top().gotoAndStop("f7");
    h.click("holder/dor/d3");
    use("holder/dor/m3/tool_spot_19B", 19);
    EXPECT_TRUE(h.rec().openArr.isDone(11));
    EXPECT_EQ(h.at("holder/dor/m3/tool_spot_19B").var("Bcount1"), 21);
    h.press("holder/dor/m3/tool_spot_19B/pt2");
    h.wait(450);
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{21, 20, 3})) << "the crank is not handed back twice";
    EXPECT_EQ(h.rec().BlackCount, 1);
    EXPECT_TRUE(h.rec().BlackArr.isDone(1));
    EXPECT_FALSE(h.rec().MArrN(7).containsFrom1(3));
}

// The same two spots in the other order: {19} becomes {19, 21} after the chute and {20, 21} after
// the winch. So the hand-back depends on which use comes second and not on a particular spot.
TEST_F(UseSpots, TheCoalChuteFirstHandsTheCrankBackTooAndTheWinchThenKeepsIt) {
    hold({19});
    h.top().gotoAndStop("f7");
    h.click("holder/dor/d3");
    use("holder/dor/m3/tool_spot_19B", 19);
    h.press("holder/dor/m3/tool_spot_19B/pt2");
    h.wait(450);
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{19, 21}));
    h.click("holder/Down_btn");
    h.top().gotoAndStop("f6");
    h.click("holder/dor/d1");
    use("holder/dor/m1/tool_spot_19A", 19);
    h.press("holder/dor/m1/tool_spot_19A/pt2");
    h.wait(450);
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{20, 21}));
}

TEST_F(UseSpots, APlainRewardWaitsForRoomInTheStripButACountedOneDoesNot) {
    // With 101 entries the strip has no room for a plain reward. Using the item drops it to 100,
    // so one more entry is pushed before each reward is pressed to reach the limit again.
    std::vector<std::int64_t> full(101, 3);
    full.front() = 13;
    hold(full);
    h.top().gotoAndStop("f5");
    h.click("holder/dor/d1");
    use("holder/dor/m1/spot_13", 13);
    h.rec().array.push_back(3);  // 101 again after the penny was spent
    h.press("holder/dor/m1/spot_13/pt2");
    // A refused press must leave no trace: the flag, the press handler and the hotspot stay as
    // they were, so the reward can be taken later.
    EXPECT_FALSE(h.rec().ObjArr.isDone(44));
    EXPECT_TRUE(h.at("holder/dor/m1/spot_13/pt2").onPress) << "still armed";
    EXPECT_TRUE(h.rec().MArrN(5).containsFrom1(1));
    h.click("holder/Down_btn");

    full.front() = 19;
    hold(full);
    h.top().gotoAndStop("f7");
    h.click("holder/dor/d3");
    use("holder/dor/m3/tool_spot_19B", 19);
    h.rec().array.push_back(3);
    h.press("holder/dor/m3/tool_spot_19B/pt2");
    // Checked straight after the press with no wait, so the counted reward is recorded at the
    // press itself. The strip is as full as in the first half, yet both the crank and 21 go in.
    EXPECT_TRUE(h.rec().BlackArr.isDone(1));
    EXPECT_EQ(h.rec().BlackCount, 1);
    EXPECT_EQ(h.rec().array.front(), 19) << "the crank back first, the onyx behind it";
    EXPECT_EQ(h.rec().array[1], 21);
}

TEST_F(UseSpots, TheTelescopeCanBeLookedThroughAgainAndAgain) {
    hold({37});
    h.top().gotoAndStop("f10");
    h.click("holder/dor/d5");
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        select(37);  // the first press selects; later ones find it still selected
        // In the second round 37 is still selected from the first, so the press above may clear
        // it; this one then puts it back.
        if (!h.game->strip.isSelected(37)) select(37);
        h.click("holder/dor/m5/viewing_spot_37/mc1");
        EXPECT_EQ(h.at("pannals/content/md37").alpha, 0) << "held to the eye";
        h.wait(350);
        EXPECT_TRUE(h.at("holder/dor/m5/viewing_spot_37").playing());
        h.wait(fixture::kViewShownMs);
        Clip& spot = h.at("holder/dor/m5/viewing_spot_37");
        EXPECT_EQ(spot.currentFrame(), 12) << "the view waits for a tap";
        // Tapping d2 closes the view and returns the spot to frame 1, which is what allows another
        // round.
        h.click("holder/dor/m5/viewing_spot_37/d2");
        EXPECT_EQ(spot.currentFrame(), 1);
        EXPECT_TRUE(h.at("holder/dor/m5/viewing_spot_37/mc1").onClick) << "armed again";
        EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{37}));
        EXPECT_TRUE(h.game->strip.isSelected(37));
        EXPECT_EQ(h.at("pannals/content/md37").alpha, 1);
        EXPECT_TRUE(h.game->input.allowed());
    }
    EXPECT_TRUE(h.rec().HitArr.isDone(37));
}

// The desk is hotspot 4 of wall f5 and holds two things, the drop tile on top and object 31 in the
// drawer. It may leave the list only when both are taken, whichever comes first; the next test
// takes them the other way round.
TEST_F(UseSpots, TheDropTileFirstLeavesTheDeskInPlayUntilTheBatteryIsTaken) {
    hold({34});
    h.top().gotoAndStop("f5");
    h.click("holder/dor/d4");
    h.press("holder/dor/m4/pt2");
    h.wait(450);
    EXPECT_TRUE(h.rec().MArrN(5).containsFrom1(4));
    h.click("holder/dor/m4/mc1");
    use("holder/dor/m4/spot_34", 34);
    h.press("holder/dor/m4/spot_34/pt2");
    h.wait(450);
    EXPECT_FALSE(h.rec().MArrN(5).containsFrom1(4));
    EXPECT_EQ(h.at("holder/dor/m4").currentFrame(), 3) << "the drawer stays shown until the player leaves it";
}

TEST_F(UseSpots, TheBatteryRetiresTheDeskOnlyOnceTheDropTileIsTakenToo) {
    hold({34});
    h.top().gotoAndStop("f5");
    h.click("holder/dor/d4");
    h.click("holder/dor/m4/mc1");
    use("holder/dor/m4/spot_34", 34);
    h.press("holder/dor/m4/spot_34/pt2");
    h.wait(450);
    EXPECT_TRUE(h.rec().ObjArr.isDone(31));
    EXPECT_TRUE(h.rec().MArrN(5).containsFrom1(4)) << "the drop tile still lies on the desk";
    h.click("holder/dor/m4/Down_btn");
    // With the drawer emptied its way in is hidden, but the desk stays open for the tile still
    // lying there.
    EXPECT_FALSE(h.at("holder/dor/m4/mc1").visible) << "no drawer to look into any more";
    h.press("holder/dor/m4/pt2");
    h.wait(450);
    EXPECT_FALSE(h.rec().MArrN(5).containsFrom1(4));
}

// The window's frames tell its state: 3 after the shutters are opened, 2 while looking out, and 4
// once the view has been seen. The clue counts as seen at the look and not at the opening.
TEST_F(UseSpots, TheWindowShowsItsViewOnceAndStaysOpenAfterwards) {
    hold({35});
    h.top().gotoAndStop("f7");
    use("holder/dor/m1", 35);
    Clip& window = h.at("holder/dor/m1");
    EXPECT_EQ(window.currentFrame(), 3) << "opened, not yet looked out of";
    EXPECT_FALSE(h.rec().openArr.isDone(17));
    h.click("holder/dor/d1");
    EXPECT_EQ(window.currentFrame(), 2);
    EXPECT_TRUE(h.rec().openArr.isDone(17)) << "clue 17 seen";
    h.click("holder/Down_btn");
    EXPECT_EQ(window.currentFrame(), 4);
    // Leaving the wall and coming back builds it anew, so frame 4 has to follow from the record.
    h.top().gotoAndStop("main");
    h.top().gotoAndStop("f7");
    EXPECT_EQ(h.at("holder/dor/m1").currentFrame(), 4);
}

TEST_F(UseSpots, ThePlaqueBringsTheNicheIntoPlay) {
    hold({36});
    use("holder/dor/m3", 36);
    // Positions count from 0, so size() - 1 is the last entry. The niche is hotspot 3 of the main
    // wall, which was not in the list before.
    EXPECT_EQ(h.rec().MArrN(1).intAt(h.rec().MArrN(1).size() - 1), 3) << "appended at the end";
    h.click("holder/dor/d3");
    EXPECT_EQ(h.at("holder/dor/m3").currentFrame(), 2);
    h.click("holder/Down_btn");
    EXPECT_EQ(h.at("holder/dor/m3").currentFrame(), 3);
}

// Follows the door through both ways of reaching its open state: straight after the lock has been
// used, and when the wall is entered again later.
TEST_F(UseSpots, TheWorkshopDoorLeadsToTheWorkshopFromTheLockAndFromTheWall) {
    hold({4});
    h.click("holder/dor/d7");
    use("holder/dor/m7/lock_f6", 4);
    h.click("holder/Down_btn");
    Clip& door = h.at("holder/dor/m7");
    EXPECT_EQ(door.currentFrame(), 3) << "open on the wall after the back button";
    EXPECT_TRUE(arrowShown(h, "Right_btn"));
    h.click("holder/dor/m7/mc");
    EXPECT_EQ(h.top().currentLabel(), "f6");
    EXPECT_TRUE(arrowShown(h, "Left_btn"));
    h.top().gotoAndStop("main");
    EXPECT_EQ(h.at("holder/dor/m7").currentFrame(), 3) << "the wall entered again shows the door open";
    EXPECT_FALSE(h.at("holder/dor/d7").onClick) << "the lock is not offered again";
    h.click("holder/dor/m7/mc");
    // Frame 9 is the wall labelled f6 above, so the link still works after the wall was rebuilt.
    EXPECT_EQ(h.top().currentFrame(), 9);
}

// One door between walls: the item whose use opened it, the frame on which it stands open on its
// wall, and the label of the wall behind.
struct PassageCase {
    const char* wall;
    std::string door;
    int lockItem, openFrame;
    const char* leadsTo;
};

// A plain test instead of a fixture, because each passage needs a harness of its own that
// continues from its own record.
TEST(UseSpotsContinue, AnUnlockedPassageIsOpenOnTheWallAfterAContinue) {
    for (const PassageCase& c : {PassageCase{"main", "holder/dor/m7", 4, 3, "f6"},
                                 PassageCase{"f9", "holder/dor/m5", 20, 3, "f7"},
                                 PassageCase{"f1", "holder/dor/m3", 6, 5, "f8"}}) {
        SCOPED_TRACE(c.leadsTo);
        GameHarness h;
        // Only the lock's flag is changed and the hotspot list is left alone, so the open door
        // must be derived from that flag. The cellar door stands open on frame 5, the other two on
        // frame 3.
        continueOn(h, wallFrame(c.wall), [&](GameRecord& v) { setZero(v.HitArr, c.lockItem); });
        EXPECT_EQ(h.at(c.door).currentFrame(), c.openFrame);
        EXPECT_TRUE(h.game->input.allowed());
        h.click(c.door + "/mc");
        EXPECT_EQ(h.top().currentLabel(), c.leadsTo);
    }
}

TEST_F(UseSpots, TheStairDoorLinkGoesStraightFromTheOpenCloseUp) {
    hold({20});
    h.top().gotoAndStop("f9");
    h.click("holder/dor/d5");
    use("holder/dor/m5/lock_f7", 20);
    h.click("holder/dor/m5/lock_f7/mc");
    EXPECT_EQ(h.top().currentLabel(), "f7");
    // The link is clicked from inside a close-up, which has to be closed on the way. Otherwise the
    // next wall would start with its arrows hidden.
    EXPECT_EQ(h.rec().TopCount, 0);
    EXPECT_TRUE(arrowShown(h, "Right_btn")) << "the wall behind is entered with no close-up open";
}

// Unlike the other two passages, this one needs no back button: after the key it leaves the
// close-up by itself. The click is made by hand here so that the input block can be seen before
// the wait.
TEST_F(UseSpots, TheCellarDoorClosesItsCloseUpItselfAndOpensOnTheWall) {
    hold({6});
    h.top().gotoAndStop("f1");
    h.click("holder/dor/d3");
    select(6);
    h.click("holder/dor/m3/lock_f8/mc1");
    EXPECT_FALSE(h.game->input.allowed());
    h.wait(1500);
    Clip& door = h.at("holder/dor/m3");
    EXPECT_EQ(door.currentFrame(), 5);
    EXPECT_TRUE(h.game->input.allowed());
    // These checks together show the close-up fully left: its mark in the record is cleared, its
    // back button is hidden and the wall's arrows are back.
    EXPECT_FALSE(h.rec().HitClip);
    EXPECT_FALSE(h.at("holder/Down_btn").visible);
    EXPECT_TRUE(arrowShown(h, "Right_btn"));
    EXPECT_TRUE(arrowShown(h, "Down_btn"));
    h.click("holder/dor/m3/mc");
    EXPECT_EQ(h.top().currentLabel(), "f8");
    h.top().gotoAndStop("f1");
    EXPECT_EQ(h.at("holder/dor/m3").currentFrame(), 5) << "open at once on the next visit";
}

TEST_F(UseSpots, TheFrontDoorKeyStartsTheEndOfTheGame) {
    hold({52});
    h.click("holder/dor/d2");
    select(52);
    h.click("holder/dor/m2/exit_lock/mc1");
    EXPECT_TRUE(h.rec().HitArr.isDone(52));
    EXPECT_FALSE(h.rec().MArrN(1).containsFrom1(2));
    Clip& door = h.at("holder/dor/m2");
    // A short look partway through, when the door is already moving but the end has not come. The
    // longer wait below carries on to the final page, where input is released.
    h.wait(800);
    EXPECT_GE(door.currentFrame(), 3) << "the door opens once the key has turned";
    EXPECT_FALSE(arrowShown(h, "Right_btn"));
    EXPECT_FALSE(h.game->input.allowed()) << "input stays blocked through the end";
    h.wait(3000);
    EXPECT_EQ(h.top().currentLabel(), "finalpages");
    EXPECT_TRUE(h.game->gameClock.finished) << "the countdown stops counting";
    EXPECT_TRUE(h.game->input.allowed()) << "input is back on the final page";
}

// With an overlay in the content the door does not lead to the final page itself. It stops on
// frame 38 and sets nMc to frame 2, whose inner clip plays while the main wall stays current. Only
// when that is over does the page change, and nMc goes back to frame 1.
TEST(UseSpotsEnd, WithAnEndOverlayTheOpenDoorHandsOverToIt) {
    GameHarness h("linux", contentWithEndOverlay());
    h.toMain();
    h.rec().array = {52};
    // The record was filled directly, so the strip has to be laid out before the icon of item 52
    // can be pressed.
    h.game->strip.layOut();
    h.click("holder/dor/d2");
    h.press("pannals/content/md52");
    h.click("holder/dor/m2/exit_lock/mc1");
    h.wait(3000);
    EXPECT_EQ(h.at("holder/dor/m2").currentFrame(), 38);
    EXPECT_FALSE(h.at("holder/dor/m2").playing());
    EXPECT_EQ(h.at("nMc").currentFrame(), 2);
    EXPECT_TRUE(h.at("nMc/ins").playing());
    EXPECT_EQ(h.top().currentLabel(), "main") << "the overlay leads on to the final page";
    h.wait(3000);
    EXPECT_EQ(h.top().currentLabel(), "finalpages");
    EXPECT_EQ(h.at("nMc").currentFrame(), 1);
}

// The record is set as the front door's key leaves it, with the flag of 52 done and hotspot 2 gone
// from the main wall. Continuing must go on to the final page, since the door can no longer be
// clicked to get there.
TEST(UseSpotsContinue, AGameContinuedAfterTheFrontDoorWasOpenedEndsAgain) {
    GameHarness h;
    continueOn(h, 4, [](GameRecord& v) {
        setZero(v.HitArr, 52);
        v.MArrN(1).removeFrom1(2);
    });
    EXPECT_EQ(h.top().currentLabel(), "finalpages");
}

}  // namespace
}  // namespace kh::test
