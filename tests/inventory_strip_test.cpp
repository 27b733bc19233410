// Taking items into the strip, the layout of icons on their slots, and the
// strip's pages.
#include <gtest/gtest.h>

#include <algorithm>

#include "inventory_fixture.h"

namespace kh::test {
namespace {

std::size_t countOf(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<std::size_t>(std::count(v.begin(), v.end(), s));
}

TEST(InventoryTake, FirstItemFliesFromThePointerToSlotZeroWithInputBlocked) {
    for (bool muted : {false, true}) {
        SCOPED_TRACE(muted ? "effects muted" : "effects on");
        GameHarness h;
        h.toMain();
        Game& ads = *h.game;
        ads.menu.effectsMuted = muted;
        h.game->scene.pointerUp(600, 300);  // where the object was pressed
        Clip room(h.game->scene, realContent().get("CoverClip"), "object");
        // Counted before the take so that earlier plays of the same sound do not enter the result:
        // one more is expected with effects on, none more when muted.
        std::size_t sounds = countOf(h.sound.played, "object");

        // No time passes between this call and the checks up to the first wait, so the record
        // entry, the input block, the sound and the start of the flight all have to happen inside
        // takeInto() itself.
        ads.strip.takeInto(room, 7);
        EXPECT_FALSE(room.visible);
        EXPECT_EQ(h.rec().array, std::vector<std::int64_t>{7});
        EXPECT_FALSE(ads.input.allowed());
        EXPECT_EQ(countOf(h.sound.played, "object"), sounds + (muted ? 0 : 1));
        Clip& fly = h.at("called");
        EXPECT_EQ(fly.currentFrame(), 7);
        EXPECT_EQ(fly.x, 600);
        EXPECT_EQ(fly.y, 300);
        EXPECT_EQ(ads.strip.icon(7)->x, -100) << "the icon waits out of view while its picture flies";

        h.wait(300);
        EXPECT_FALSE(ads.input.allowed()) << "no second take before the first has landed";
        EXPECT_LT(fly.x, 600);
        // 300 + 150 = 450 ms after the take the flight is over. The flying clip must then be
        // parked at -500 with its scale back at 1, and the real icon moves from -100 onto its
        // slot.
        h.wait(150);
        EXPECT_TRUE(ads.input.allowed());
        EXPECT_EQ(fly.x, -500);
        EXPECT_EQ(fly.scale, 1);
        EXPECT_EQ(ads.strip.icon(7)->x, ads.strip.slotMarker(0)->x);
        EXPECT_EQ(ads.strip.icon(7)->y, ads.strip.slotMarker(0)->y);
    }
}

class InventoryStripTest : public InventoryTest {};

TEST_F(InventoryStripTest, NewItemTakesSlotZeroAndTheOthersMoveDown) {
    // The order of the list is the order of the slots: 5 lies in slot 0 and 3 in slot 1. The take
    // below puts 7 at the front, so the others end in slots 1 and 2.
    hold({5, 3});
    expectStripMatchesList();
    take(7);
    EXPECT_EQ(list(), (std::vector<std::int64_t>{7, 5, 3}));
    expectStripMatchesList();
}

TEST_F(InventoryStripTest, TakeClearsTheSelection) {
    hold({5, 3});
    h.press("pannals/content/md3");
    ASSERT_EQ(selectedIcons(), std::vector<std::int64_t>{3});
    // Item 3 is second in the list, so the highlighted slot is 1; slots count from 0.
    ASSERT_EQ(highlightedSlots(), std::vector<int>{1});
    take(9);
    EXPECT_TRUE(selectedIcons().empty());
    EXPECT_TRUE(highlightedSlots().empty());
}

TEST_F(InventoryStripTest, TakeOnThePageThreeBringsTheStripBackAndLandsOnSlotZero) {
    hold({1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12});
    h.press("pannals/Up_Arr");
    h.wait(600);
    h.press("pannals/Up_Arr");
    h.wait(600);
    // Two page turns of 390 each: 2 * -390 = -780.
    ASSERT_EQ(content().y, -780);
    h.game->strip.takeInto(object(), 13);
    h.wait(100);
    EXPECT_EQ(content().y, 0) << "back on the first page within 0.1 s";
    // Together with the 100 ms above this makes 450 ms, enough for the flight to land before the
    // strip is compared with the list.
    h.wait(350);
    expectStripMatchesList();
    // The fly icon's landing point is the middle of slot 0 on the first page.
    Rect slot = icon(13).stageBounds();
    EXPECT_DOUBLE_EQ(slot.x + slot.w / 2, 45);
    EXPECT_DOUBLE_EQ(slot.y + slot.h / 2, 84);
}

TEST_F(InventoryStripTest, EverySlotOfTheFivePagesCanBeShownAndTheArrowsStopAtTheEnds) {
    std::vector<std::int64_t> all;
    // Filled from 52 down to 1, so slot 0 holds item 52 and slot 20 holds item 32. With five slots
    // to a page this is more than five pages could show, and the strip must still stop at the
    // fifth.
    for (std::int64_t id = 52; id >= 1; --id) all.push_back(id);
    hold(all);
    expectStripMatchesList();
    h.press("pannals/content/md52");
    ASSERT_EQ(selectedIcons().size(), 1u);

    for (int page = 1; page <= 4; ++page) {
        h.press("pannals/Up_Arr");
        EXPECT_FALSE(h.game->input.allowed());
        EXPECT_TRUE(selectedIcons().empty()) << "a page turn clears the selection";
        h.wait(250);
        h.press("pannals/Up_Arr");  // blocked while the page moves
        h.wait(300);
        EXPECT_TRUE(h.game->input.allowed());
        // A second press that got through during the move would leave the strip one page further
        // than this.
        EXPECT_EQ(content().y, -390.0 * page);
    }
    h.press("pannals/Up_Arr");
    h.wait(600);
    // The fifth page is four turns down: 4 * -390 = -1560.
    EXPECT_EQ(content().y, -1560) << "never below the fifth page";
    EXPECT_TRUE(h.game->input.allowed());
    // The fifth page shows slots 20 to 24 inside the strip's window.
    for (int k : {20, 24}) {
        Rect b = icon(list()[static_cast<std::size_t>(k)]).stageBounds();
        EXPECT_GE(b.y, 44) << "slot " << k;
        EXPECT_LE(b.y + b.h, 44 + 390) << "slot " << k;
    }

    for (int page = 3; page >= 0; --page) {
        h.click("pannals/Down_Arr");
        h.wait(550);
        EXPECT_EQ(content().y, -390.0 * page);
    }
    h.click("pannals/Down_Arr");
    h.wait(600);
    EXPECT_EQ(content().y, 0) << "never above the first page";
    EXPECT_TRUE(h.game->input.allowed());
}

TEST_F(InventoryStripTest, LayOutLeavesIconsOfItemsNotHeldWhereTheyAre) {
    hold({4});
    // Item 30 is not in the held list, so layOut() has no slot for it. The second call below
    // checks that repeating the layout does not move it either.
    icon(30).x = 13;  // a fixture moved it for an animation
    h.game->strip.layOut();
    EXPECT_EQ(icon(30).x, 13);
    h.game->strip.layOut();
    EXPECT_EQ(icon(30).x, 13);
}

TEST_F(InventoryStripTest, StripKeepsItsPageAndIconsBetweenWalls) {
    hold({5});
    h.press("pannals/Up_Arr");
    h.wait(600);
    // The address is compared as well as the position, since a strip rebuilt for the new wall and
    // scrolled to the same page would pass a check of y alone.
    Clip* before = &content();
    h.click("Right_btn");
    h.wait(100);
    ASSERT_EQ(h.top().currentLabel(), "f1");
    EXPECT_EQ(&content(), before) << "one strip for all walls";
    EXPECT_EQ(content().y, -390);
    expectStripMatchesList();
}

}  // namespace
}  // namespace kh::test
