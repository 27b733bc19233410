// The display list as the browser page receives it: one object per item, in
// drawing order, carrying everything the desktop renderer draws from.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "display/display_json.h"
#include "game_fixture.h"

namespace kh {
namespace {

// The sizes are compared before the loop so that one index can pair each drawn item with its JSON
// object, which also proves the order.
TEST(DisplayJson, EveryItemOfTheFirstWallInOrderWithItsShapeTextAlphaAndScale) {
    test::GameHarness h;
    h.toMain();
    auto items = display::displayList(h.game->scene);
    nlohmann::json j = display::toJson(items);
    ASSERT_EQ(j.size(), items.size());
    // Guards against a nearly empty list, on which the loop below would prove little.
    ASSERT_GT(items.size(), 10u);
    int texts = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& d = items[i];
        const auto& o = j[i];
        EXPECT_EQ(o["a"], d.alpha);
        // This has to stop the test on failure, since the next line follows d.shape, which glow
        // and outline items need not have.
        ASSERT_EQ(o["k"], "shape");
        const Shape& sh = *d.shape;
        EXPECT_EQ(o["x"], sh.x);
        EXPECT_EQ(o["w"], sh.w);
        EXPECT_EQ(o["ox"], d.ox);
        EXPECT_EQ(o["oy"], d.oy);
        EXPECT_EQ(o["s"], d.s);
        // A shape without a fill must leave the key out altogether; a null value would still count
        // as contained.
        EXPECT_EQ(o.contains("fill"), sh.fill.has_value());
        if (sh.fill) {
            EXPECT_EQ(o["fill"], nlohmann::json({sh.fill->r, sh.fill->g, sh.fill->b, sh.fill->a}));
        }
        if (sh.kind == Shape::Kind::Text) {
            ++texts;
            EXPECT_EQ(o["t"], "text");
            EXPECT_EQ(o["text"], d.text);
            EXPECT_EQ(o["size"], sh.size);
            EXPECT_EQ(o["align"], sh.align);
        }
    }
    EXPECT_GT(texts, 0);
}

// The items are built by hand and the whole array is compared, so an extra key would fail too. The
// outline sets no alpha and is expected as 1, the default.
TEST(DisplayJson, GlowAndOutlinesAreBoxesOnStage) {
    std::vector<display::DrawItem> items(2);
    items[0].kind = display::DrawItem::Kind::Glow;
    items[0].box = {10, 20, 30, 40};
    items[0].alpha = 0.5;
    items[1].kind = display::DrawItem::Kind::Outline;
    items[1].box = {1, 2, 3, 4};
    nlohmann::json j = display::toJson(items);
    EXPECT_EQ(j, nlohmann::json::parse(R"([{"k":"glow","a":0.5,"box":[10,20,30,40]},
                                           {"k":"outline","a":1,"box":[1,2,3,4]}])"));
}

TEST(DisplayJson, TheWallChangesItsListWhenAClipMoves) {
    test::GameHarness h;
    h.toMain();
    auto before = display::toJson(display::displayList(h.game->scene));
    // The list is built again from the scene after the move, so a shift of 5 has to show up in the
    // JSON.
    h.at("Right_btn").x += 5;
    EXPECT_NE(display::toJson(display::displayList(h.game->scene)), before);
}

}  // namespace
}  // namespace kh
