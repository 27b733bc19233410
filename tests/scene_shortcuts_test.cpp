// The scene's shortcuts behave as the plain walk and lookups they stand for:
// ticks that visit only the clips noted playing, the name index of a clip with
// many children, the children found by number, and the box that turns away
// presses far from a clip's shapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inventory/numbered_children.h"
#include "platform/content.h"
#include "platform/scene.h"
#include "shell/game.h"

namespace kh {
namespace {

// Wide: fourteen children (more than a scan is kept for), two of them named
// "twin", the first only on frame 1; numbered children with names a number
// lookup must not take (md01, md-1, mdx, md) and md3 twice.
const char* kContent = R"({"classes": [
  {"name": "Top", "frames": 2,
   "children": [
     {"name": "outer", "class": "Looper"},
     {"name": "holder", "children": [{"name": "inner", "class": "Looper"}]},
     {"name": "wide", "class": "Wide"},
     {"name": "gone", "class": "Holder", "frames": [1, 1]}]},
  {"name": "Looper", "frames": 3},
  {"name": "Holder", "children": [{"name": "deep", "class": "Looper"}]},
  {"name": "Wide", "frames": 2,
   "children": [
     {"name": "twin", "class": "Looper", "x": 1, "frames": [1, 1]},
     {"name": "md", "class": "Dot", "count": 9, "step": [10, 0]},
     {"name": "md01", "class": "Dot"}, {"name": "md-1", "class": "Dot"}, {"name": "mdx", "class": "Dot"},
     {"name": "md", "class": "Dot"}, {"name": "md011", "class": "Dot"}, {"name": "md3", "class": "Dot", "x": 99},
     {"name": "twin", "class": "Looper", "x": 2},
     {"name": "md12", "class": "Dot", "frames": [2, 2]}]},
  {"name": "Dot", "art": [{"rect": [0, 0, 4, 4]}]},
  {"name": "Shapes", "frames": 2,
   "art": [{"frames": [1, 1], "shapes": [{"ellipse": [0, 0, 20, 10]}, {"rect": [100, 0, 10, 10]},
                                          {"rect": [50, 0, 10, 10], "hit": false}, {"line": [0, 50, 200, 50]}]},
           {"frames": [2, 2], "shapes": [{"rect": [300, 300, 5, 5]}]}]}
]})";

struct Shortcuts : ::testing::Test {
    Shortcuts() {
        lib.loadText(kContent, "test.json");
        lib.validate();
        scene.registerScript("Looper", [this] {
            return std::make_unique<FrameScript>([this](Clip& c, int f) {
                if (f > 1) log.push_back(c.path() + ":" + std::to_string(f));
            });
        });
        top = &scene.start("Top");
    }
    ContentLibrary lib;
    Scene scene{lib};
    Clip* top = nullptr;
    std::vector<std::string> log;
};

TEST_F(Shortcuts, TicksAdvanceThePlayingClipsInTreeOrderWhateverOrderTheyStarted) {
    top->find("holder/inner")->play();
    top->find("wide/twin")->play();
    top->child("outer")->play();
    scene.tick();
    EXPECT_EQ(log, (std::vector<std::string>{"outer:2", "holder/inner:2", "wide/twin:2"}));
}

TEST_F(Shortcuts, AClipStoppedAndStartedAgainAdvancesOncePerTick) {
    Clip* outer = top->child("outer");
    outer->play();
    outer->stop();
    outer->play();
    scene.tick();
    outer->stop();
    scene.tick();  // the stopped clip leaves the notes here
    outer->play();
    scene.tick();
    EXPECT_EQ(log, (std::vector<std::string>{"outer:2", "outer:3"}));
}

TEST_F(Shortcuts, ClipsTakenOffTheStageNoLongerAdvance) {
    auto deep = top->find("gone/deep")->shared_from_this();  // kept alive, as a tween would
    deep->play();
    top->gotoAndStop(2);  // "gone" and everything in it leave the stage
    ASSERT_TRUE(deep->playing());
    scene.tick();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(deep->currentFrame(), 1);
}

TEST_F(Shortcuts, AWideClipFindsTheFirstChildOfANameAsTheChildrenChange) {
    Clip* wide = top->child("wide");
    ASSERT_GE(wide->children().size(), 14u);
    EXPECT_EQ(wide->child("twin")->x, 1);
    EXPECT_EQ(wide->child("md3")->x, 20) << "the row's md3 comes before the single one";
    EXPECT_EQ(wide->child("md12"), nullptr);
    EXPECT_EQ(wide->child("nobody"), nullptr);
    wide->gotoAndStop(2);  // the first twin goes, md12 comes
    EXPECT_EQ(wide->child("twin")->x, 2);
    ASSERT_NE(wide->child("md12"), nullptr);
    wide->setChildIndex(*wide->child("md3"), 0);
    wide->child("md3")->x = 7;
    wide->setChildIndex(*wide->children().back(), 0);  // md12 to the front: the order changes again
    EXPECT_EQ(wide->child("md3")->x, 7);
}

TEST_F(Shortcuts, NumberedChildrenAreWhatTheLookupByNameFinds) {
    Clip* wide = top->child("wide");
    NumberedChildren md("md");
    auto same = [&](const char* when) {
        for (std::int64_t n = -2; n <= 14; ++n)
            EXPECT_EQ(md.in(*wide, n), wide->child("md" + std::to_string(n))) << when << ", md" << n;
        EXPECT_EQ(md.in(*wide, 123456), nullptr) << when;
    };
    same("built");
    wide->gotoAndStop(2);
    same("after md12 came");
    wide->setChildIndex(*wide->children().back(), 0);
    same("after a reorder");
    NumberedChildren other("md");
    EXPECT_EQ(other.in(*top->find("gone"), 1), nullptr) << "another clip, looked at with the same prefix";
}

TEST(HitShapes, APressTakesTheShapesOfTheFrameShownEdgesAsBefore) {
    ContentLibrary lib;
    lib.loadText(kContent, "test.json");
    Scene scene{lib};
    Clip& c = scene.start("Shapes");
    struct Case {
        double x, y;
        bool hit;
    };
    const Case frameOne[] = {
        {10, 5, true},     // the ellipse's centre
        {20, 5, true},     // its rightmost point
        {0, 5, true},      // its leftmost point
        {19.9, 0.5, false},  // inside its box, outside the ellipse
        {100, 0, true},    // a rectangle's top left corner
        {110, 5, false},   // its right edge is outside
        {55, 5, false},    // a shape that takes no presses
        {150, 50, false},  // on a line
        {-1, -1, false},   {300, 300, false},
    };
    for (const Case& k : frameOne) EXPECT_EQ(c.ownHit(k.x, k.y), k.hit) << k.x << "," << k.y;
    c.gotoAndStop(2);
    EXPECT_TRUE(c.ownHit(302, 302));
    EXPECT_FALSE(c.ownHit(10, 5));
    c.gotoAndStop(1);
    EXPECT_TRUE(c.ownHit(10, 5));
}

}  // namespace
}  // namespace kh
