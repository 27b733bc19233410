// Counted items: one slot per item, the number of units on its label, in the
// strip exactly while at least one unit is held.
#include <gtest/gtest.h>

#include "inventory_fixture.h"

namespace kh::test {
namespace {

struct Counted {
    std::int64_t id;
    std::int64_t GameRecord::*counter;
};

const Counted kCounted[] = {
    {21, &GameRecord::BlackCount}, {22, &GameRecord::WhiteCount}, {39, &GameRecord::SilverCount},
    {50, &GameRecord::ScrewCount}, {51, &GameRecord::CutCount},
};

class CountedItemsTest : public InventoryTest {
protected:
    // What a pickup place does: take the item out, count one more, take it in.
    void pickUp(const Counted& c) {
        h.game->strip.removeItem(c.id);
        h.game->strip.layOut();
        ++(h.rec().*c.counter);
        take(c.id);
    }
    // What a spending place does with the item selected.
    void spend(const Counted& c) {
        --(h.rec().*c.counter);
        h.game->strip.refreshCount(c.id);
        h.game->strip.clearSelection();
    }
    Clip& label(std::int64_t id) { return icon(id).need("gtxt"); }
};

TEST_F(CountedItemsTest, CounterGoesUpTwiceAndDownTwiceWithTheIconInTheStripWhileAboveZero) {
    const Counted& white = kCounted[1];
    hold({5});
    pickUp(white);
    EXPECT_EQ(list(), (std::vector<std::int64_t>{22, 5}));
    EXPECT_EQ(label(22).text, "1");
    EXPECT_TRUE(label(22).visible);

    take(7);
    take(8);
    take(9);
    ASSERT_EQ(h.rec().indexInArray(22), 3);
    pickUp(white);  // the second unit while it stands in slot 3
    EXPECT_EQ(list(), (std::vector<std::int64_t>{22, 9, 8, 7, 5}));
    EXPECT_EQ(label(22).text, "2");
    expectStripMatchesList();

    h.press("pannals/content/md22");
    spend(white);
    EXPECT_EQ(list(), (std::vector<std::int64_t>{22, 9, 8, 7, 5})) << "one unit left: it keeps its slot";
    EXPECT_EQ(label(22).text, "1");
    expectStripMatchesList();

    // Taken on to slot 2 meanwhile, the last unit is spent from there.
    take(13);
    take(14);
    ASSERT_EQ(h.rec().indexInArray(22), 2);
    h.press("pannals/content/md22");
    spend(white);
    EXPECT_EQ(list(), (std::vector<std::int64_t>{14, 13, 9, 8, 7, 5}));
    EXPECT_EQ(label(22).text, "0");
    EXPECT_EQ(icon(22).x, -500);
    expectStripMatchesList();
    EXPECT_TRUE(selectedIcons().empty());
}

TEST_F(CountedItemsTest, EachUpdateLooksAtItsOwnCounter) {
    for (const Counted& c : kCounted) {
        SCOPED_TRACE("item " + std::to_string(c.id));
        hold({3});
        pickUp(c);
        EXPECT_EQ(h.rec().indexInArray(c.id), 0);
        EXPECT_EQ(label(c.id).text, "1");
        spend(c);
        EXPECT_EQ(h.rec().indexInArray(c.id), -1);
        EXPECT_EQ(icon(c.id).x, -500);
        EXPECT_EQ(label(c.id).text, "0");
        expectStripMatchesList();
    }
}

TEST_F(CountedItemsTest, CountedItemWithNoUnitsStaysOutOfTheStripWhateverIsTaken) {
    hold({50, 3});  // a counter of 0 with the item still listed
    take(7);
    EXPECT_EQ(list(), (std::vector<std::int64_t>{7, 3}));
    expectStripMatchesList();
}

TEST_F(CountedItemsTest, LabelsShowTheirCountersFromTheFirstEntryIntoPlay) {
    for (const Counted& c : kCounted) {
        EXPECT_TRUE(label(c.id).visible) << c.id;
        EXPECT_EQ(label(c.id).text, "0") << c.id;
    }
    for (std::int64_t id = 1; id <= 52; ++id) {
        bool counted = id == 21 || id == 22 || id == 39 || id == 50 || id == 51;
        EXPECT_EQ(icon(id).child("gtxt") != nullptr, counted) << "md" << id;
    }
}

}  // namespace
}  // namespace kh::test
