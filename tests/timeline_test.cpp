// The scene tree's timelines: children built and removed per frame, entry
// actions outer first, gotos inside entry actions, playing and looping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content.h"
#include "platform/scene.h"
#include "platform/scheduler.h"
#include "shell/game.h"

namespace kh {
namespace {

// Top is laid out so that one goto from frame 1 to 3 shows every case: "always" continues, "early"
// ends after frame 2, and "late" begins and brings its own child "inner". Box has three frames so
// that a child can be moved off frame 1 and its state told from a fresh one. Chain stands still by
// itself, while Looper plays.
const char* kContent = R"({"classes": [
  {"name": "Top", "frames": 4, "labels": {"two": 2},
   "children": [
     {"name": "always", "class": "Box", "frames": [1, 4]},
     {"name": "early", "class": "Box", "frames": [1, 2]},
     {"name": "late", "class": "Holder", "frames": [3, 4]}]},
  {"name": "Box", "frames": 3, "art": [{"rect": [0, 0, 10, 10]}]},
  {"name": "Holder", "children": [{"name": "inner", "class": "Box", "x": 5}]},
  {"name": "Chain", "frames": 5, "autoplay": false},
  {"name": "Looper", "frames": 3, "autoplay": true}
]})";

// Gives each test its own library and scene. The scene is constructed before the constructor body
// loads the content, and some tests add classes later still, so classes need to be in the library
// only by the time start is called.
struct Timeline : ::testing::Test {
    Timeline() {
        lib.loadText(kContent, "test.json");
        lib.validate();
    }
    // Makes each clip of the class log "name:frame" on entry, for example "always:1". The log line
    // is written before onEntry runs, so an entry that jumps on is logged ahead of the entries it
    // causes. Tests call this before start, since the first entries run there.
    void record(const std::string& cls) {
        scene.registerScript(cls, [this, cls] {
            return std::make_unique<FrameScript>([this](Clip& c, int f) {
                log.push_back(c.name() + ":" + std::to_string(f));
                if (onEntry) onEntry(c, f);
            });
        });
    }
    // Must stay declared before scene, which is initialised with it; members are constructed in
    // the order of declaration.
    ContentLibrary lib;
    Scene scene{lib};
    std::vector<std::string> log;
    // Optional extra action for recorded classes. It is checked before the call because calling an
    // empty std::function throws.
    std::function<void(Clip&, int)> onEntry;
};

TEST_F(Timeline, ChildrenExistOnTheirFramesAndContinuingOnesKeepState) {
    Clip& top = scene.start("Top");
    ASSERT_NE(top.child("early"), nullptr);
    EXPECT_EQ(top.child("late"), nullptr);
    top.child("always")->x = 42;
    top.child("always")->gotoAndStop(3);
    // Frame 3 lies outside "early" (1 to 2) and inside "late" (3 to 4), so one is removed and the
    // other is built with its whole subtree.
    top.gotoAndStop(3);
    EXPECT_EQ(top.child("early"), nullptr);
    ASSERT_NE(top.find("late/inner"), nullptr);
    EXPECT_EQ(top.find("late/inner")->x, 5);
    EXPECT_EQ(top.child("always")->x, 42) << "a child that goes on existing keeps its state";
    EXPECT_EQ(top.child("always")->currentFrame(), 3);
    top.gotoAndStop(1);
    ASSERT_NE(top.child("early"), nullptr);
    EXPECT_EQ(top.child("early")->currentFrame(), 1) << "a child that begins to exist again is built fresh";
    // Drawing order follows the timeline when children come back.
    EXPECT_EQ(top.childIndex(*top.child("always")), 0);
    EXPECT_EQ(top.childIndex(*top.child("early")), 1);
}

TEST_F(Timeline, EntryActionsRunOuterClipsFirst) {
    record("Top");
    record("Box");
    record("Holder");
    Clip& top = scene.start("Top");
    EXPECT_EQ(log, (std::vector<std::string>{"root:1", "always:1", "early:1"}));
    log.clear();
    top.gotoAndStop(3);
    // "always" exists on both frames and stays on its own frame, so it gets no new entry. Only the
    // clip that moved and the newly built ones run.
    EXPECT_EQ(log, (std::vector<std::string>{"root:3", "late:1", "inner:1"}));
    log.clear();
    top.gotoAndStop(3);
    EXPECT_TRUE(log.empty()) << "a goto to the frame already shown runs nothing";
}

TEST_F(Timeline, GotoInsideAnEntryActionSettlesAtOnce) {
    record("Chain");
    // Frames 1..3 are "already done, go on"; frame 4 waits.
    onEntry = [](Clip& c, int f) {
        if (c.className() == "Chain" && f < 4) c.gotoAndStop(f + 1);
    };
    // The wrapper class has no script recorded, so the log holds the entries of the chain alone.
    lib.add([] {
        ClipClass c;
        c.name = "ChainTop";
        ChildDef d;
        d.name = "chain";
        d.className = "Chain";
        c.children.push_back(d);
        return c;
    }());
    Clip& top = scene.start("ChainTop");
    // No tick has run: all four entries happen inside start, each goto being settled before it
    // returns.
    EXPECT_EQ(top.child("chain")->currentFrame(), 4);
    EXPECT_EQ(log, (std::vector<std::string>{"chain:1", "chain:2", "chain:3", "chain:4"}));
}

TEST_F(Timeline, RemovedChildrenDoNotRunTheirPendingEntries) {
    record("Box");
    record("Top");
    // The top-level entry of frame 1 moves on to frame 3 at once: the
    // children of frame 1 that frame 3 does not have never run an entry.
    onEntry = [](Clip& c, int f) {
        // Frame 1 leaves "always" and "early" waiting for their entries when root jumps to 3.
        // "early" is removed and its entry dropped, while "always" survives and still runs once.
        // "late" is built too but logs nothing, because Holder is not recorded here.
        if (c.className() == "Top" && f == 1) c.gotoAndStop(3);
    };
    scene.start("Top");
    EXPECT_EQ(log, (std::vector<std::string>{"root:1", "root:3", "always:1", "inner:1"}));
}

TEST_F(Timeline, PlayingClipsAdvanceOneFramePerTickAndLoop) {
    lib.add([] {
        ClipClass c;
        c.name = "LoopTop";
        ChildDef d;
        d.name = "looper";
        d.className = "Looper";
        c.children.push_back(d);
        return c;
    }());
    Clip& top = scene.start("LoopTop");
    Clip& looper = *top.child("looper");
    std::vector<int> frames;
    for (int i = 0; i < 4; ++i) {
        scene.tick();
        frames.push_back(looper.currentFrame());
    }
    // Read after each tick, so the starting frame 1 is not in the list: 1 goes to 2, 2 to 3, 3
    // wraps to 1, and 1 goes to 2.
    EXPECT_EQ(frames, (std::vector<int>{2, 3, 1, 2}));
    looper.stop();
    scene.tick();
    EXPECT_EQ(looper.currentFrame(), 2);
}

TEST_F(Timeline, UnknownLabelLeavesTheClipWhereItIs) {
    Clip& top = scene.start("Top");
    top.gotoAndStop("two");
    EXPECT_EQ(top.currentFrame(), 2);
    // A label that does not exist neither throws nor moves the clip, so it stays on frame 2 from
    // the goto before.
    top.gotoAndStop("nowhere");
    EXPECT_EQ(top.currentFrame(), 2);
}

TEST_F(Timeline, EndlessChainOfGotosIsReportedNotACrash) {
    record("Chain");
    onEntry = [](Clip& c, int f) {
        // Two frames are needed for an endless chain, since a goto to the frame already shown runs
        // nothing. Here 1 leads to 2 and 2 back to 1, and start must give up with an exception
        // instead of hanging.
        if (c.className() == "Chain") c.gotoAndStop(f == 1 ? 2 : 1);
    };
    lib.add([] {
        ClipClass c;
        c.name = "BadTop";
        ChildDef d;
        d.name = "chain";
        d.className = "Chain";
        c.children.push_back(d);
        return c;
    }());
    EXPECT_THROW(scene.start("BadTop"), std::runtime_error);
}

}  // namespace
}  // namespace kh
