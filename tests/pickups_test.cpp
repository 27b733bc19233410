// The pickup spots of the house: every plain object can be found and taken,
// stays taken, and the close-ups leave play when they have nothing left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rooms_fixture.h"

namespace kh::test {
namespace {



// Where an object lies and how a player reaches it.
struct ObjectCase {
    // Index of the object in ObjArr, its id on the strip, and the number in its icon's clip name:
    // object 9 has the icon md9.
    int object;
    // Frame label of the root clip. The continue test turns it into a frame number with wallFrame,
    // because the record is edited there instead of the root being moved.
    const char* wall;
    std::vector<int> opens;  // hotspots clicked, outer view first (a nested view follows its close-up)
    std::string part;        // the object's clip
    std::string cover;       // clicked first, for the cabinet doors
    // Objects zeroed in the record before the close-up opens. Object 24 needs this, since its clip
    // pt1 is only reached once 23 is gone.
    std::vector<int> takenBefore;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter
// when a case fails.
void PrintTo(const ObjectCase& c, std::ostream* os) { *os << "object " << c.object << " on " << c.wall; }

// Goes down through the first depth close-ups. For {7, 1}, depth 0 gives "holder/dor" and depth 1
// gives "holder/dor/m7/holder/dor". A depth beyond opens.size() would read past the vector.
std::string viewPath(const std::vector<int>& opens, std::size_t depth) {
    std::string p = "holder/dor";
    for (std::size_t i = 0; i < depth; ++i) p += "/m" + std::to_string(opens[i]) + "/holder/dor";
    return p;
}

// For {7, 1} this is "holder/dor/m7/holder/dor/m1". The list must not be empty: size() - 1 would
// wrap round and back() would have nothing to return.
std::string closeUpPath(const std::vector<int>& opens) {
    return viewPath(opens, opens.size() - 1) + "/m" + std::to_string(opens.back());
}

// Hotspot dN opens close-up mN. The order matters, as each later hotspot lies in the view the
// click before it opened: {7, 1} clicks holder/dor/d7, then holder/dor/m7/holder/dor/d1.
void openAll(GameHarness& h, const std::vector<int>& opens) {
    for (std::size_t i = 0; i < opens.size(); ++i) h.click(viewPath(opens, i) + "/d" + std::to_string(opens[i]));
}

std::vector<ObjectCase> objectCases() {
    std::vector<ObjectCase> cases;
    // Door n hides object 8 + n, so doors 1 to 9 give objects 9 to 17. Each object is pt2 of its
    // door and lies behind the cover mc1.
    for (int door = 1; door <= 9; ++door) {
        std::string d = "/door" + std::to_string(door);
        cases.push_back({8 + door, "f10", {7}, d + "/pt2", d + "/mc1", {}});
    }
    cases.push_back({2, "f4", {3}, "/pickup_2/pt2", "", {}});
    cases.push_back({7, "f1", {4}, "/pickup_7/pt2", "", {}});
    cases.push_back({8, "f4", {2}, "/pickup_8/pt2", "", {}});
    cases.push_back({29, "main", {1}, "/pickup_29/pt2", "", {}});
    cases.push_back({23, "f7", {6}, "/pickup_23_24/pt2", "", {}});
    cases.push_back({24, "f7", {6}, "/pickup_23_24/pt1", "", {23}});
    cases.push_back({26, "f1", {2}, "/pickup_25_26/pt2", "", {}});
    cases.push_back({25, "f1", {2}, "/pickup_25_26/pt1", "", {}});
    cases.push_back({41, "f9", {7, 1}, "/pt1", "", {}});
    cases.push_back({30, "f5", {4}, "/pt2", "", {}});
    return cases;
}

class EveryPickup : public ::testing::TestWithParam<ObjectCase> {};

TEST_P(EveryPickup, TheObjectIsFoundAndTakenIntoTheFirstSlot) {
    const ObjectCase& c = GetParam();
    GameHarness h;
    h.toMain();
    // Done before the close-up opens, because its frame and visible parts are set from the record
    // on opening.
    for (int t : c.takenBefore) setZero(h.rec().ObjArr, t);
    // One item is already on the strip, so the later check for {object, 3} shows that a new object
    // goes in front and pushes the others along.
    h.rec().array = {3};
    h.top().gotoAndStop(c.wall);
    openAll(h, c.opens);
    const std::string base = closeUpPath(c.opens);
    if (!c.cover.empty()) {
        EXPECT_EQ(h.top().find(base + c.part), nullptr) << "covered until the cover is clicked";
        h.click(base + c.cover);
    }
    Clip& object = h.at(base + c.part);
    ASSERT_TRUE(object.visible);
    h.press(object);
    // The record and the strip are checked straight after the press; the icon's place is checked
    // only after the wait, when it has reached its slot.
    EXPECT_TRUE(h.rec().ObjArr.isDone(static_cast<std::size_t>(c.object)));
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{c.object, 3}));
    EXPECT_FALSE(object.visible);
    EXPECT_FALSE(object.onPress) << "a second press cannot take it again";
    h.wait(450);
    Clip& icon = h.at("pannals/content/md" + std::to_string(c.object));
    EXPECT_EQ(icon.x, h.at("pannals/content/nn0").x);
    EXPECT_EQ(icon.y, h.at("pannals/content/nn0").y);
    EXPECT_TRUE(h.game->input.allowed());
}

TEST_P(EveryPickup, ATakenObjectNeverComesBackAfterAContinue) {
    const ObjectCase& c = GetParam();
    GameHarness g;
    continueOn(g, wallFrame(c.wall), [&](GameRecord& v) {
        setZero(v.ObjArr, c.object);
        for (int t : c.takenBefore) setZero(v.ObjArr, t);
        // These two fields say which close-ups to reopen: the outer hotspot, and the nested one or
        // 0. For {7, 1} they are 7 and 1, for {4} they are 4 and 0.
        v.TopCount = c.opens.front();
        v.ShotCount = c.opens.size() > 1 ? c.opens.back() : 0;
    });
    const std::string base = closeUpPath(c.opens);
    ASSERT_EQ(g.at(base).currentFrame(), 2) << "the close-up is open again";
    if (!c.cover.empty()) {
        // Cuts the last part off the clip path to get the door itself: "/door3/pt2" becomes
        // "/door3".
        std::string door = base + c.part.substr(0, c.part.rfind('/'));
        EXPECT_EQ(g.at(door).currentFrame(), 3) << "an emptied door shows the empty shelf, not its cover";
        return;
    }
    // Either the fixture has moved past the object (the trunk shows what lay
    // beneath) or the object is hidden and disarmed.
    Clip* object = g.top().find(base + c.part);
    EXPECT_TRUE(object == nullptr || (!object->visible && !object->onPress)) << c.part;
}

// Test names must be unique within a suite, so no two cases may share an object number.
INSTANTIATE_TEST_SUITE_P(Objects, EveryPickup, ::testing::ValuesIn(objectCases()),
                         [](const auto& p) { return "object" + std::to_string(p.param.object); });

// When a close-up leaves play: a sequence of takes, and after each whether
// its hotspot is still in play.
struct RetireCase {
    const char* name;
    const char* wall;
    std::vector<int> opens;
    int list;  // MArr<list>
    std::vector<int> takenBefore;
    std::vector<std::pair<std::string, bool>> takes;  // object clip, hotspot still in play afterwards
};

class PickupRetires : public ::testing::TestWithParam<RetireCase> {};

TEST_P(PickupRetires, TheCloseUpLeavesPlayOnceNothingIsLeftInIt) {
    const RetireCase& c = GetParam();
    GameHarness h;
    h.toMain();
    for (int t : c.takenBefore) setZero(h.rec().ObjArr, t);
    h.top().gotoAndStop(c.wall);
    openAll(h, c.opens);
    const std::string base = closeUpPath(c.opens);
    const int hotspot = c.opens.back();
    for (auto& [part, inPlay] : c.takes) {
        // Clicking a cover takes nothing, so this step is not checked and the flag stored with it
        // is not read.
        if (part.ends_with("/mc1")) {
            h.click(base + part);
            continue;
        }
        h.press(base + part);
        h.wait(450);
        // The list holds hotspots of the innermost view. The drawer reached by {7, 1} is therefore
        // looked up as hotspot 1 in list 12, not as 7.
        EXPECT_EQ(h.rec().MArrN(c.list).containsFrom1(hotspot), inPlay) << "after " << part;
    }
    EXPECT_EQ(h.at(base).currentFrame(), 2) << "a retired close-up stays open until the player closes it";
}

// The two pair cases take the same objects in opposite orders, to show that only the last take
// retires the hotspot. The two desk cases differ only in object 31: while it is untaken, taking
// pt2 leaves the desk in play.
INSTANTIATE_TEST_SUITE_P(
    Spots, PickupRetires,
    ::testing::Values(
        RetireCase{"single", "main", {1}, 1, {}, {{"/pickup_29/pt2", false}}},
        RetireCase{"pairStarChartFirst", "f1", {2}, 2, {}, {{"/pickup_25_26/pt2", true}, {"/pickup_25_26/pt1", false}}},
        RetireCase{"pairFlipBookFirst", "f1", {2}, 2, {}, {{"/pickup_25_26/pt1", true}, {"/pickup_25_26/pt2", false}}},
        RetireCase{"layered", "f7", {6}, 7, {}, {{"/pickup_23_24/pt2", true}, {"/pickup_23_24/pt1", false}}},
        RetireCase{"sunTileDrawer", "f9", {7, 1}, 12, {}, {{"/pt1", false}}},
        RetireCase{"deskWithBatteryInIt", "f5", {4}, 5, {}, {{"/pt2", true}}},
        RetireCase{"deskWithBatteryTaken", "f5", {4}, 5, {31}, {{"/pt2", false}}},
        RetireCase{"cabinetDoorsNever", "f10", {7}, 9, {}, {{"/door1/mc1", true}, {"/door1/pt2", true}}}),
    [](const auto& p) { return std::string(p.param.name); });

class Pickups : public ::testing::Test {
protected:
    void SetUp() override { h.toMain(); }
    GameHarness h;
};

TEST_F(Pickups, AnUncoveredButUntakenDoorIsShutAgainNextTime) {
    h.top().gotoAndStop("f10");
    h.click("holder/dor/d7");
    h.click("holder/dor/m7/door3/mc1");
    EXPECT_EQ(h.at("holder/dor/m7/door3").currentFrame(), 2);
    // Door 3 carries the number of the object behind it, 8 + 3 = 11.
    EXPECT_EQ(h.at("holder/dor/m7/door3").var("Bcount2"), 11);
    h.click("holder/Down_btn");
    h.click("holder/dor/d7");
    // Uncovering is not kept in the record, so reopening the close-up puts the door back on its
    // first frame, cover and all.
    EXPECT_EQ(h.at("holder/dor/m7/door3").currentFrame(), 1);
    EXPECT_TRUE(h.rec().ObjArr.intAt(11) != 0);
}

TEST_F(Pickups, TheLayeredPickupShowsWhatIsLeft) {
    setZero(h.rec().ObjArr, 23);
    h.top().gotoAndStop("f7");
    h.click("holder/dor/d6");
    Clip& trunk = h.at("holder/dor/m6/pickup_23_24");
    EXPECT_EQ(trunk.currentFrame(), 2) << "the record is gone: the needle tin at once";
    EXPECT_TRUE(h.at("holder/dor/m6/pickup_23_24/pt1").visible);
    EXPECT_EQ(trunk.var("Bcount1"), 24);
    h.click("holder/Down_btn");
    setZero(h.rec().ObjArr, 24);
    h.click("holder/dor/d6");
    // There is no frame for an empty trunk: with both objects gone it stays on frame 2 and pt1 is
    // hidden instead.
    EXPECT_EQ(h.at("holder/dor/m6/pickup_23_24").currentFrame(), 2);
    EXPECT_FALSE(h.at("holder/dor/m6/pickup_23_24/pt1").visible);
}

TEST_F(Pickups, ARefusedTakeLeavesTheObjectArmedAndTheDoorOpen) {
    // With 101 entries on the strip a take is refused; removing one, which leaves 100, lets the
    // same press succeed below.
    h.rec().array.assign(101, 3);
    h.top().gotoAndStop("f10");
    h.click("holder/dor/d7");
    h.click("holder/dor/m7/door5/mc1");
    h.press("holder/dor/m7/door5/pt2");
    EXPECT_FALSE(h.rec().ObjArr.isDone(13));
    EXPECT_EQ(h.at("holder/dor/m7/door5").currentFrame(), 2);
    EXPECT_TRUE(h.at("holder/dor/m7/door5/pt2").visible);
    h.rec().array.pop_back();
    h.press("holder/dor/m7/door5/pt2");
    EXPECT_TRUE(h.rec().ObjArr.isDone(13));
    // Frame 3 is the emptied door. The refused press above had left it on frame 2, uncovered with
    // the object still in place.
    EXPECT_EQ(h.at("holder/dor/m7/door5").currentFrame(), 3);
}

TEST_F(Pickups, TheDeskDrawerIsAViewOfItsOwnWithItsOwnBackButton) {
    h.top().gotoAndStop("f5");
    h.click("holder/dor/d4");
    Clip& desk = h.at("holder/dor/m4");
    EXPECT_TRUE(h.at("holder/Down_btn").visible);
    h.click("holder/dor/m4/mc1");
    EXPECT_EQ(desk.currentFrame(), 3);
    EXPECT_FALSE(h.at("holder/Down_btn").visible) << "the drawer is left with its own back button first";
    h.click("holder/dor/m4/Down_btn");
    EXPECT_EQ(desk.currentFrame(), 2);
    EXPECT_TRUE(h.at("holder/Down_btn").visible);
    EXPECT_TRUE(h.at("holder/dor/m4/pt2").visible) << "frame 2 restored itself again";
    // Closing the close-up from the drawer is not possible; closing it from
    // the desk leaves the inner view behind.
    h.click("holder/dor/m4/mc1");
    h.click("holder/dor/m4/Down_btn");
    h.click("holder/Down_btn");
    // Frame 1 is the closed close-up. Ending here shows that the visit to the drawer on frame 3 is
    // not remembered.
    EXPECT_EQ(desk.currentFrame(), 1);
}

TEST_F(Pickups, OnceTheBatteryIsTakenTheDeskOffersNoDrawer) {
    setZero(h.rec().ObjArr, 31);
    h.top().gotoAndStop("f5");
    h.click("holder/dor/d4");
    Clip& drawer = h.at("holder/dor/m4/mc1");
    // Object 31 was zeroed before the desk opened, so the way into the drawer is both hidden and
    // without a click handler.
    EXPECT_FALSE(drawer.visible);
    EXPECT_FALSE(drawer.onClick);
}

}  // namespace
}  // namespace kh::test
