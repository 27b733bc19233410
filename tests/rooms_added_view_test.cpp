// A room view added in the content alone: a thirteenth view, standing on the
// hearth nook, gets its hotspot list MArr13, which saves and continues; and a
// save written with the twelve lists of today still continues beside it.
#include <gtest/gtest.h>

#include <map>

#include "rooms/room_views.h"
#include "rooms_fixture.h"

namespace kh::test {
namespace {

// Content only: a view class with its rules, its hotspots and close-ups, and
// a holder placing it on a wall.
constexpr const char* kThirteenthView = R"({
  "classes": [
    {"name": "TestBoxRoomView", "note": "room view 13: a box room off the hearth nook",
     "behaviour": "room view", "rules": {"list": "MArr13", "hotspots": 2, "inPlayAtStart": [2, 1]},
     "children": [
       {"name": "d1", "x": 200, "y": 200, "frame_count": 2, "vars": {"num": 1},
        "art": [{"frames": [1, 1], "shapes": [{"rect": [0, 0, 60, 60], "hit": true}]}]},
       {"name": "d2", "x": 400, "y": 200, "frame_count": 2, "vars": {"num": 2},
        "art": [{"frames": [1, 1], "shapes": [{"rect": [0, 0, 60, 60], "hit": true}]}]},
       {"name": "m1", "frame_count": 2, "art": [{"frames": [2, 2], "shapes": [{"rect": [96, 70, 608, 238], "hit": true}]}]},
       {"name": "m2", "frame_count": 2, "art": [{"frames": [2, 2], "shapes": [{"rect": [96, 70, 608, 238], "hit": true}]}]}
     ]}
  ],
  "extend": [
    {"class": "MainTimeline",
     "children": [{"name": "holder", "class": "Symbol102_539", "frames": 14, "overrides": {"dor": {"class": "TestBoxRoomView"}}}]}
  ]
})";

const ContentLibrary& contentWithThirteenViews() {
    static const ContentLibrary lib = [] {
        ContentLibrary l = realContent();
        l.loadText(kThirteenthView, "tests/thirteenth_view.json");
        l.validate();
        return l;
    }();
    return lib;
}

using Saved = std::map<std::string, StoreValue>;

// A second start of the app on this store, continued.
void continueFrom(GameHarness& h, const Saved& device) {
    KeyValueStore& store = h.stores.open("hallkey4445");
    for (auto& [k, v] : device) store.set(k, v);
    store.commit();
    h.start();
    h.wait(7000);
    ASSERT_EQ(h.at("loadbtn").currentFrame(), 2) << "continue offered";
    h.click("loadbtn");
    h.wait(100);
}

ScalarList listOf(std::initializer_list<std::int64_t> hotspots) { return FlagList::ofInts(hotspots).items(); }

TEST(AddedRoomView, GetsItsOwnListThatOpensItsCloseUpsSavesAndContinues) {
    const ContentLibrary& lib = contentWithThirteenViews();
    ASSERT_EQ(RoomViewCatalogue(lib).rows().size(), 13u);
    GameHarness h("linux", lib);
    h.toMain();
    ASSERT_EQ(h.rec().MArr.size(), 13u);
    EXPECT_EQ(h.rec().MArrN(13), FlagList::ofInts({2, 1}));
    EXPECT_EQ(h.rec().MArrN(12), FlagList::ofInts({1, 2, 3})) << "the other lists as they were";

    h.top().gotoAndStop("f3");
    RoomView& view = viewAt(h);
    EXPECT_EQ(view.row().number, 13);
    h.click("holder/dor/d2");
    EXPECT_EQ(h.at("holder/dor/m2").currentFrame(), 2);
    EXPECT_EQ(h.rec().TopCount, 2);
    h.click("holder/Down_btn");
    EXPECT_EQ(h.at("holder/dor/m2").currentFrame(), 1);
    view.retireHotspot(2);
    EXPECT_EQ(h.rec().MArrN(13), FlagList::ofInts({1}));

    h.game->deactivate();
    const Saved device = h.saveStore().device();
    ASSERT_TRUE(device.count("MArr13"));
    EXPECT_EQ(std::get<ScalarList>(device.at("MArr13")), listOf({1}));

    GameHarness next("linux", lib);
    continueFrom(next, device);
    EXPECT_EQ(next.rec().MArrN(13), FlagList::ofInts({1}));
    next.top().gotoAndStop("f3");
    EXPECT_EQ(next.at("holder/dor/d2").currentFrame(), 2) << "still out of play";
    next.click("holder/dor/d1");
    EXPECT_EQ(next.at("holder/dor/m1").currentFrame(), 2);
}

// A save as the game writes it today (twelve lists under MArr1..MArr12, each
// with its placeholder first) continues on the real content and on content
// with a thirteenth view, which starts afresh.
TEST(AddedRoomView, ASaveWithTwelveListsContinues) {
    Saved twelve{{"lastFrame", std::int64_t{6}}, {"TopCount", std::int64_t{0}}, {"total", std::int64_t{52}}};
    const std::vector<std::vector<std::int64_t>> lists{
        {1, 2, 4, 5, 6, 7, 3}, {1, 2, 3}, {}, {1, 2, 3, 4}, {1, 3, 4, 5}, {1, 2, 3, 4},
        {2, 3, 4, 5, 6},       {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 7}, {2}, {1, 2}, {1, 3},
    };
    for (std::size_t i = 0; i < lists.size(); ++i) {
        ScalarList l{std::string()};
        for (auto k : lists[i]) l.emplace_back(k);
        twelve["MArr" + std::to_string(i + 1)] = l;
    }
    struct Case {
        const ContentLibrary* lib;
        std::size_t views;
    };
    for (const Case& c : {Case{&realContent(), 12}, Case{&contentWithThirteenViews(), 13}}) {
        SCOPED_TRACE(std::to_string(c.views) + " room views");
        GameHarness h("linux", *c.lib);
        continueFrom(h, twelve);
        EXPECT_EQ(h.top().currentFrame(), 6);
        for (std::size_t i = 0; i < lists.size(); ++i) {
            ScalarList l{std::string()};
            for (auto k : lists[i]) l.emplace_back(k);
            EXPECT_EQ(h.rec().MArrN(static_cast<int>(i) + 1).items(), l) << "MArr" << i + 1;
        }
        ASSERT_EQ(h.rec().MArr.size(), c.views);
        if (c.views == 13) {
            EXPECT_EQ(h.rec().MArrN(13), FlagList::ofInts({2, 1})) << "a list the save lacks starts as in a new game";
        }
        EXPECT_EQ(h.at("holder/dor/d1").currentFrame(), 2) << "the fireplace's close-up retired in the save";
    }
}

}  // namespace
}  // namespace kh::test
