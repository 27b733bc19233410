// Pointer input: topmost-first hit-testing, pointer switches, bubbling, clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content.h"
#include "platform/scene.h"

namespace kh {
namespace {

// Two overlapping buttons and a panel holding a button with a child label.
const char* kContent = R"({"classes": [
  {"name": "Top", "art": [{"rect": [0, 0, 800, 480], "hit": false}],
   "children": [
     {"name": "under", "class": "Button", "x": 100, "y": 100},
     {"name": "over", "class": "Button", "x": 120, "y": 100},
     {"name": "panel", "x": 400, "y": 0, "scale": 2,
      "children": [{"name": "knob", "class": "Button", "x": 10, "y": 10}]}]},
  {"name": "Button", "art": [{"rect": [0, 0, 50, 50]}],
   "children": [{"name": "face", "art": [{"rect": [5, 5, 10, 10]}]}]}
]})";

// Loads the small scene and records each press and click under the clip's path, so a test can
// compare both who reacted and in what order.
struct Input : ::testing::Test {
    Input() {
        lib.loadText(kContent, "test.json");
        lib.validate();
        top = &scene.start("Top");
        // The panel gets handlers as well as its knob, which makes bubbling from child to parent
        // visible in the log.
        for (const char* path : {"under", "over", "panel/knob", "panel"}) {
            Clip* c = top->find(path);
            std::string name = path;
            // The name is captured by value because the local string is gone by the time the
            // handler runs.
            c->onPress = [this, name](Clip&) { log.push_back("press " + name); };
            c->onClick = [this, name](Clip&) { log.push_back("click " + name); };
        }
    }
    void tap(double x, double y) {
        scene.pointerDown(x, y);
        scene.pointerUp(x, y);
    }
    // Must stay declared before the scene, which is constructed from it: members are built in
    // order of declaration.
    ContentLibrary lib;
    Scene scene{lib};
    Clip* top = nullptr;
    std::vector<std::string> log;
};

TEST_F(Input, TopmostClipTakesThePressAndItBubblesToAncestors) {
    // "under" spans x 100 to 150 and "over" 120 to 170, both with y 100 to 150, so the point lies
    // on both.
    tap(130, 110);  // where "over" covers "under"
    EXPECT_EQ(log, (std::vector<std::string>{"press over", "click over"}));
    log.clear();
    // The panel stands at x 400 with scale 2, so the point (20, 20) inside it is (440, 40) on the
    // stage. The knob covers 10 to 60 in panel units.
    tap(400 + 2 * 20, 2 * 20);  // inside the scaled panel's knob
    EXPECT_EQ(log, (std::vector<std::string>{"press panel/knob", "press panel", "click panel/knob", "click panel"}));
}

TEST_F(Input, SwitchedOffOrHiddenClipsAreTransparent) {
    // The point lies on "over" and also on its child "face", so both switches are turned off to
    // let the press through to "under".
    top->child("over")->mouseEnabled = false;
    top->child("over")->mouseChildren = false;
    tap(130, 110);
    EXPECT_EQ(log, (std::vector<std::string>{"press under", "click under"}));
    log.clear();
    top->child("under")->visible = false;
    tap(130, 110);
    EXPECT_TRUE(log.empty());
}

TEST_F(Input, ChildrenSwitchedOffMakeTheClipTakeTheirPresses) {
    top->child("over")->mouseChildren = false;
    tap(130, 110);  // on the child "face" of "over"
    EXPECT_EQ(log, (std::vector<std::string>{"press over", "click over"}));
}

TEST_F(Input, BlockingTheTopLevelClipStopsEverythingButExemptClips) {
    top->mouseEnabled = top->mouseChildren = false;
    tap(130, 110);
    tap(440, 40);
    EXPECT_TRUE(log.empty());
    // The exemption set on the panel also covers the knob inside it, while the top clip stays
    // blocked.
    top->find("panel")->ignoresInputBlock = true;
    tap(440, 40);
    EXPECT_EQ(log.front(), "press panel/knob");
}

TEST_F(Input, ClickNeedsTheReleaseOnTheSameClip) {
    scene.pointerDown(130, 110);
    // This point lies outside all the buttons, so the press is logged but no click follows.
    scene.pointerUp(450, 300);
    EXPECT_EQ(log, (std::vector<std::string>{"press over"}));
    log.clear();
    // A press that blocks input: the release no longer reaches the clip.
    top->child("over")->onPress = [this](Clip&) { top->mouseChildren = false; };
    tap(130, 110);
    // The replacement handler logs nothing itself, so an empty log shows that the click handler
    // was not called either.
    EXPECT_TRUE(log.empty());
}

TEST_F(Input, HandlerMayDisarmItself) {
    Clip* over = top->child("over");
    over->onPress = [&](Clip& c) {
        // The next line still uses the lambda's captures, so the scene has to keep a running
        // handler alive while that handler clears itself.
        c.onPress = nullptr;
        log.push_back("once");
    };
    tap(130, 110);
    tap(130, 110);
    // The second tap finds no press handler and adds nothing. Only "once" is counted, because the
    // click handler still logs.
    EXPECT_EQ(std::count(log.begin(), log.end(), "once"), 1);
}

}  // namespace
}  // namespace kh
