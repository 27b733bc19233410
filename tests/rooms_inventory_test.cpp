// The rooms together with the item strip and the save store: selections
// across walls, hotspots retired from elsewhere, the panel lock, and games
// saved with close-ups open.
#include <gtest/gtest.h>

#include "rooms_fixture.h"

namespace kh::test {
namespace {

// Puts the items into the strip as a continued game would show them.
void hold(GameHarness& h, std::vector<std::int64_t> ids) {
    h.rec().array = std::move(ids);
    h.game->strip.layOut();
}

TEST(Walls, RightClearsTheSelectionLeftAndDownKeepIt) {
    GameHarness h;
    h.toMain();
    h.press("Right_btn");  // the staircase: Right, Left and Down
    hold(h, {5, 3});  // neither has an inspection page
    h.press("pannals/content/md3");
    ASSERT_TRUE(h.game->strip.isSelected(3));
    h.press("Down_btn");  // the library
    EXPECT_EQ(h.top().currentLabel(), "f5");
    EXPECT_TRUE(h.game->strip.isSelected(3));
    h.press("Left_btn");  // the fireplace
    EXPECT_EQ(h.top().currentLabel(), "f2");
    EXPECT_TRUE(h.game->strip.isSelected(3));
    EXPECT_EQ(h.at("pannals/content/nn1").currentFrame(), 2);
    h.press("Right_btn");
    EXPECT_EQ(h.top().currentLabel(), "f4");
    EXPECT_FALSE(h.game->strip.isSelected(3));
    EXPECT_EQ(h.at("pannals/content/nn1").currentFrame(), 1);
}

TEST(RoomViews, AHotspotRetiredFromAnotherViewStaysClickableUntilTheNextRefresh) {
    GameHarness h;
    h.toMain();
    h.rec().removeHotspot(4, 1);  // the diary's clues are all used
    EXPECT_EQ(h.rec().MArrN(1), FlagList::ofInts({1, 2, 5, 6, 7}));
    EXPECT_EQ(h.at("holder/dor/d4").currentFrame(), 1);
    h.click("holder/dor/d4");
    EXPECT_EQ(h.at("holder/dor/m4").currentFrame(), 2) << "still offered until the view refreshes";
    h.click("holder/Down_btn");
    Clip& d4 = h.at("holder/dor/d4");
    EXPECT_EQ(d4.currentFrame(), 2);
    EXPECT_TRUE(d4.subtreeBounds(true).empty());
    EXPECT_TRUE(arrowShown(h, "Right_btn"));
}

TEST(Panels, WhileAPanelIsShownAnInspectableItemOpensNoPage) {
    GameHarness h;
    h.toMain();
    hold(h, {10});
    h.click("holder/dor/opener_118/mc");
    h.wait(650);
    h.press("pannals/content/md10");
    EXPECT_TRUE(h.game->strip.isSelected(10));
    EXPECT_EQ(h.at("panel").currentFrame(), 1);
    h.click("panel2/closer/mc");
    h.wait(850);
    h.press("pannals/content/md10");  // deselects
    h.press("pannals/content/md10");
    EXPECT_EQ(h.at("panel").currentFrame(), 2) << "the folded note's page, now that no panel is shown";
}

// A game saved in the background and continued in a new run of the app.
template <class Play>
void saveAndContinue(GameHarness& first, GameHarness& second, Play play) {
    first.toMain();
    play(first);
    first.game->deactivate();
    KeyValueStore& store = second.stores.open("hallkey4445");
    for (auto& [key, value] : first.saveStore().device()) store.set(key, value);
    store.commit();
    second.start();
    second.wait(7000);
    ASSERT_EQ(second.at("loadbtn").currentFrame(), 2);
    second.click("loadbtn");
}

TEST(RoomViews, GameSavedWithANestedCloseUpOpenComesBackWithBothOpen) {
    GameHarness first, second;
    saveAndContinue(first, second, [](GameHarness& h) {
        h.top().gotoAndStop("f9");
        h.click("holder/dor/d8");
        h.click("holder/dor/m8/holder/dor/d1");
    });
    ASSERT_EQ(second.top().currentFrame(), 11);
    const std::string inner = "holder/dor/m8/holder";
    EXPECT_EQ(second.at("holder/dor/m8").currentFrame(), 2);
    EXPECT_EQ(second.at(inner + "/dor/m1").currentFrame(), 2);
    EXPECT_FALSE(second.at("holder/Down_btn").visible);
    EXPECT_TRUE(second.at(inner + "/Down_btn").visible);
    EXPECT_FALSE(arrowShown(second, "Right_btn"));
    second.click(inner + "/Down_btn");
    EXPECT_TRUE(second.at("holder/Down_btn").visible);
    second.click("holder/Down_btn");
    EXPECT_TRUE(arrowShown(second, "Right_btn"));
    EXPECT_TRUE(arrowShown(second, "Left_btn"));
}

TEST(Panels, GameSavedWithAPanelShownComesBackWithThePanelsUsable) {
    GameHarness first, second;
    saveAndContinue(first, second, [](GameHarness& h) {
        h.click("holder/dor/opener_118/mc");
        h.wait(650);
        ASSERT_TRUE(h.rec().ZoomClicked);
    });
    ASSERT_EQ(second.top().currentFrame(), 4);
    EXPECT_FALSE(second.rec().ZoomClicked);
    EXPECT_DOUBLE_EQ(second.at("panel1").x, 1400);
    second.click("holder/dor/opener_630/mc");
    second.wait(650);
    EXPECT_EQ(second.at("panel1").currentFrame(), 9);
}

}  // namespace
}  // namespace kh::test
