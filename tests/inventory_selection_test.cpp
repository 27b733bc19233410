// Selecting items in the strip, the inspection pages, consuming and removing
// items, and retiring hotspots of other room views.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "inventory_fixture.h"

namespace kh::test {
namespace {

class SelectionTest : public InventoryTest {};

TEST_F(SelectionTest, OnlyTheIconPressedLastAndItsSlotAreSelected) {
    hold({5, 9});
    icon(9).alpha = 0.2;  // left faded by a fixture's animation
    h.press("pannals/content/md5");
    EXPECT_EQ(selectedIcons(), std::vector<std::int64_t>{5});
    EXPECT_EQ(highlightedSlots(), std::vector<int>{0});
    h.press("pannals/content/md9");
    EXPECT_EQ(selectedIcons(), std::vector<std::int64_t>{9});
    EXPECT_EQ(highlightedSlots(), std::vector<int>{1});
    EXPECT_TRUE(h.game->strip.isSelected(9));
    EXPECT_EQ(icon(9).alpha, 1);
    EXPECT_EQ(strip().lastPressed(), 9);

    h.press("pannals/content/md9");
    EXPECT_TRUE(selectedIcons().empty());
    EXPECT_TRUE(highlightedSlots().empty());
    EXPECT_EQ(strip().lastPressed(), 9) << "a deselecting press also counts as the last press";
}

// The strip keeps the selection as a value; the icons and slot markers show
// it. Each step of presses leaves exactly one selection (or none), and the
// frames agree with it.
TEST_F(SelectionTest, TheSelectionIsAValueTheIconsShow) {
    hold({5, 9, 3});
    struct Step {
        const char* press;                      // an icon, or nn<k> for its empty slot
        std::optional<std::int64_t> selected;   // afterwards
    };
    const Step steps[] = {
        {"pannals/content/md5", 5},
        {"pannals/content/md3", 3},  // another item: the first is no longer selected
        {"pannals/content/nn4", 3},  // an empty slot: the selection stays
        {"pannals/content/md9", 9},
        {"pannals/content/md9", std::nullopt},  // the selected one again: deselected
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.press);
        const std::string target = step.press;
        if (target.find("/nn") != std::string::npos) {
            // A slot marker has no area of its own: press where an icon on it would be.
            Rect b = icon(5).stageBounds();
            Clip& slot = h.at(target);
            double x = b.x + b.w / 2 + (slot.x - marker(0).x), y = b.y + b.h / 2 + (slot.y - marker(0).y);
            h.game->scene.pointerDown(x, y);
            h.game->scene.pointerUp(x, y);
        } else {
            h.press(target);
        }
        EXPECT_EQ(strip().selected(), step.selected);
        std::vector<std::int64_t> shown;
        if (step.selected) shown.push_back(*step.selected);
        EXPECT_EQ(selectedIcons(), shown) << "the icons show the selection";
        std::vector<int> slots;
        if (step.selected) slots.push_back(h.rec().indexInArray(*step.selected));
        EXPECT_EQ(highlightedSlots(), slots);
        for (std::int64_t id : {5, 9, 3}) EXPECT_EQ(strip().isSelected(id), step.selected == id) << "item " << id;
    }
}

TEST_F(SelectionTest, InspectableItemOpensItsPageOnlyWhileNothingIsOpen) {
    hold({10, 7});
    Clip& panel = h.at("panel");
    ASSERT_EQ(panel.currentFrame(), 1);
    h.press("pannals/content/md10");
    EXPECT_TRUE(h.game->strip.isSelected(10));
    EXPECT_EQ(panel.currentFrame(), 2);
    h.press("pannals/content/md10");
    EXPECT_FALSE(h.game->strip.isSelected(10));
    EXPECT_EQ(panel.currentFrame(), 2) << "a second press does not close the page";
    h.press("pannals/content/md7");
    EXPECT_TRUE(h.game->strip.isSelected(7));
    EXPECT_EQ(panel.currentFrame(), 2) << "another page does not replace the open one";

    h.at("ntxt").gotoAndStop(1);
    h.click("panel/close_btn");
    EXPECT_EQ(panel.currentFrame(), 1);
    EXPECT_TRUE(selectedIcons().empty());
    EXPECT_TRUE(highlightedSlots().empty());
    EXPECT_EQ(h.at("ntxt").currentLabel(), "end");

    h.rec().ZoomClicked = true;  // a close-up panel is open
    h.press("pannals/content/md10");
    EXPECT_TRUE(h.game->strip.isSelected(10));
    EXPECT_EQ(panel.currentFrame(), 1);
}

TEST_F(SelectionTest, EveryInspectableItemHasItsOwnPage) {
    const std::pair<std::int64_t, int> pages[] = {{10, 2}, {7, 3},  {25, 4}, {29, 5}, {26, 6},
                                                  {16, 7}, {9, 8},  {17, 9}, {46, 10}, {48, 11}};
    for (auto [id, frame] : pages) {
        hold({id});
        h.press("pannals/content/md" + std::to_string(id));
        EXPECT_EQ(h.at("panel").currentFrame(), frame) << "item " << id;
        h.click("panel/close_btn");
    }
    hold({13});
    h.press("pannals/content/md13");
    EXPECT_EQ(h.at("panel").currentFrame(), 1) << "an item without a page";
}

TEST_F(SelectionTest, ConsumingTheItemInSlotZeroClosesTheGap) {
    hold({4, 8, 2});
    h.press("pannals/content/md4");
    strip().useUp(4);
    EXPECT_EQ(list(), (std::vector<std::int64_t>{8, 2}));
    expectStripMatchesList();
    EXPECT_TRUE(selectedIcons().empty());
    EXPECT_TRUE(highlightedSlots().empty());
}

TEST_F(SelectionTest, ConsumingTheLastSlotLeavesNoSlotHighlighted) {
    hold({4, 8, 2});
    h.press("pannals/content/md2");
    strip().useUp(2);
    EXPECT_EQ(list(), (std::vector<std::int64_t>{4, 8}));
    expectStripMatchesList();
    EXPECT_TRUE(highlightedSlots().empty());
}

TEST(SelectionWithoutPress, UsingUpAnItemWithoutAnIconDoesNothing) {
    GameHarness h;
    h.toMain();
    h.rec().array = {4};
    h.game->strip.layOut();
    auto sounds = h.sound.played.size();
    h.game->strip.useUp(99);
    EXPECT_EQ(h.rec().array, std::vector<std::int64_t>{4});
    EXPECT_EQ(h.sound.played.size(), sounds);
    EXPECT_EQ(h.game->strip.icon(4)->x, h.game->strip.slotMarker(0)->x);
}

TEST_F(SelectionTest, RemovingAnItemParksItsIconAndClearsTheSelection) {
    struct Case {
        std::int64_t removed;
        std::int64_t selected;
        std::vector<std::int64_t> after;
    };
    const Case cases[] = {
        {30, 8, {4, 8}},  // not held: only its icon is parked
        {8, 8, {4}},      // held and selected, in the last slot
        {4, 8, {8}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE("removing " + std::to_string(c.removed));
        hold({4, 8});
        if (h.rec().indexInArray(c.removed) < 0) icon(c.removed).x = 13;  // moved for an animation
        h.press("pannals/content/md" + std::to_string(c.selected));
        h.game->strip.removeItem(c.removed);
        EXPECT_EQ(list(), c.after);
        EXPECT_EQ(icon(c.removed).x, -500);
        EXPECT_TRUE(selectedIcons().empty());
        EXPECT_TRUE(highlightedSlots().empty());
        h.game->strip.layOut();
        expectStripMatchesList();
    }
}

TEST_F(SelectionTest, RetiringAHotspotOfAnotherRoomView) {
    struct Case {
        std::int64_t hotspot;
        int list;
        std::vector<std::int64_t> expected;  // MArr1 afterwards, from index 1
    };
    const Case cases[] = {
        {4, 1, {1, 2, 5, 6, 7}},
        {3, 1, {1, 2, 4, 5, 6, 7}},  // not in the list
        {4, 0, {1, 2, 4, 5, 6, 7}},  // no such list
        {4, 13, {1, 2, 4, 5, 6, 7}},
    };
    for (auto& c : cases) {
        h.rec().reset();
        h.rec().removeHotspot(c.hotspot, c.list);
        const FlagList& m = h.rec().MArrN(1);
        ASSERT_EQ(m.size(), c.expected.size() + 1) << "hotspot " << c.hotspot << " list " << c.list;
        EXPECT_TRUE(isText(m.at(0), "")) << "the placeholder stays";
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(m.intAt(i + 1), c.expected[i]);
    }
    h.rec().removeHotspot(2, 12);
    EXPECT_EQ(h.rec().MArrN(12), FlagList::ofInts({1, 3}));
}

}  // namespace
}  // namespace kh::test
