/*
 * Steps a Scheduler by hand with advance(), in milliseconds of its own clock, so no test waits in
 * real time. Timers, a tween on a clip's properties and the frame callback are all checked on
 * either side of the moment they fall due.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/content.h"
#include "platform/scene.h"
#include "platform/scheduler.h"

namespace kh {
namespace {

TEST(Scheduler, TimersFireInTimeOrderAndRepeatingOnesKeepTheirPhase) {
    Scheduler s(30);
    std::vector<std::string> log;
    s.after(800, [&] { log.push_back("once@" + std::to_string(s.now())); });
    TimerId tick = s.every(1000, [&] { log.push_back("tick@" + std::to_string(s.now())); });
    s.advance(999);
    EXPECT_EQ(log, (std::vector<std::string>{"once@800"}));
    // 999 + 2001 = 3000, so this one long step fires three ticks, and now() inside each callback
    // must read that tick's due time, not the end of the step.
    s.advance(2001);
    EXPECT_EQ(log, (std::vector<std::string>{"once@800", "tick@1000", "tick@2000", "tick@3000"}));
    s.cancel(tick);
    s.advance(5000);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(s.now(), 8000);
}

TEST(Scheduler, TimerCancellingItselfOrAddingTimersWhileFiring) {
    Scheduler s;
    int fired = 0;
    TimerId id = 0;
    // The callback reads id by reference when it fires, after this assignment. It adds 1 at 100
    // and 10 at 150, giving 11; a repeat at 200 would raise the total.
    id = s.every(100, [&] {
        ++fired;
        s.cancel(id);
        s.after(50, [&] { fired += 10; });
    });
    s.advance(1000);
    EXPECT_EQ(fired, 11);
}

TEST(Scheduler, TweenMovesPropertiesAndRunsItsCompletionAtTheEnd) {
    ContentLibrary lib;
    lib.loadText(R"({"classes": [{"name": "Dot", "art": [{"rect": [0, 0, 4, 4]}]}]})", "t.json");
    Scene scene(lib);
    Clip& dot = scene.start("Dot");
    Scheduler s(30);
    bool done = false;
    dot.alpha = 0.4;
    // The duration is in seconds, so 0.4 ends at 400 ms: 200 + 199 falls one short. Halfway, x is
    // near 187.
    s.tween(dot.shared_from_this(), TweenTo{.x = 374, .alpha = 1}, 0.4, Ease::Linear, [&] { done = true; });
    s.advance(200);
    EXPECT_FALSE(done);
    EXPECT_GT(dot.x, 100);
    EXPECT_LT(dot.x, 300);
    EXPECT_DOUBLE_EQ(dot.y, 0) << "properties without a target stay";
    s.advance(199);
    EXPECT_FALSE(done);
    s.advance(1);
    EXPECT_TRUE(done);
    EXPECT_DOUBLE_EQ(dot.x, 374);
    EXPECT_DOUBLE_EQ(dot.alpha, 1);
    EXPECT_EQ(s.activeTweens(), 0u);
}

TEST(Scheduler, FrameTicksComeAtTheFrameRate) {
    Scheduler s(30);
    int frames = 0;
    s.onFrame = [&] { ++frames; };
    s.advance(1000);
    EXPECT_EQ(frames, 30);
    s.advance(10000);
    EXPECT_EQ(frames, 330) << "no drift over time";
}

}  // namespace
}  // namespace kh
