/*
 * Plays the game from its opening animation to the walls through a GameHarness, letting time pass
 * with wait and pressing clips by name, then reads the state of clips, input, sound, clock and
 * record. Each scenario builds its own harness, so nothing carries over between them. Saved data
 * has to be in the store before start, while tests that begin at the first wall use toMain
 * instead. The last tests add overlay clips to the real content and watch how these switch input
 * off and on.
 */
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace kh::test {

TEST(StartupFlow, NewGameReachesMainWithEmptyStripMusicAndClockAtZero) {
    GameHarness h;
    h.start();
    EXPECT_EQ(h.top().currentFrame(), 1);
    // The play page is up by 6780 ms, as the loader test below pins down, so 7000 is past the
    // animation.
    h.wait(7000);
    ASSERT_EQ(h.top().currentLabel(), "playpage");
    EXPECT_EQ(h.at("loadbtn").currentFrame(), 1) << "nothing saved: continue is inactive";
    h.click("play_btn");
    EXPECT_EQ(h.top().currentLabel(), "instrcutionpage");
    EXPECT_TRUE(h.game->input.allowed());
    h.click("next_btn");
    EXPECT_EQ(h.top().currentLabel(), "main");
    EXPECT_TRUE(h.game->input.allowed());
    EXPECT_TRUE(h.game->screens.playStarted);
    EXPECT_TRUE(h.rec().array.empty());
    EXPECT_EQ(h.sound.looping, "bgSound");
    EXPECT_EQ(h.game->gameClock.seconds, 0);
    // main is frame 4 of the top timeline, and that number is what the record holds; the continue
    // test below starts its range of saved walls there.
    EXPECT_EQ(h.rec().lastFrame, 4);
}

TEST(StartupFlow, LoaderWaitsOneSecondThenPlaysToThePlayPage) {
    GameHarness h;
    h.start();
    // Waiting 999 and then 1 pins the start of the loader to the full second. Another 5700 makes
    // 6700 ms, still on frame 1, and 80 more makes 6780, so the change to the play page must fall
    // between those two.
    h.wait(999);
    EXPECT_EQ(h.at("mainloadmc").currentFrame(), 1);
    h.wait(1);
    EXPECT_GE(h.at("mainloadmc").currentFrame(), 2);
    h.wait(5700);  // 176 frames at 30 a second, started at 1 s
    EXPECT_EQ(h.top().currentFrame(), 1) << "the animation is still running";
    h.wait(80);
    EXPECT_EQ(h.top().currentFrame(), 2);
}

TEST(StartupFlow, PlayButtonReactsToItsFirstPressOnly) {
    GameHarness h;
    h.start();
    h.wait(7000);
    Clip& play = h.at("play_btn");
    EXPECT_TRUE(static_cast<bool>(play.onPress));
    h.press("play_btn");
    // The first press removes the button's own press handler, so a second one finds nothing to
    // run.
    EXPECT_FALSE(static_cast<bool>(play.onPress));
    EXPECT_EQ(h.top().currentFrame(), 3);
}

TEST(StartupFlow, ContinueOfferedOnlyForAStoredLastFrameOfOneOrMore) {
    struct Case {
        // nullopt means the key is not written at all, which is a different case from a stored 0.
        std::optional<StoreValue> lastFrame;
        bool otherData;
        int expectedFrame;
    };
    // Frame 2 of loadbtn is the offered state, and just the integer 8 leads to it. The text "8"
    // has the right digit but the wrong type, and a score without lastFrame is not enough.
    const Case cases[] = {
        {std::nullopt, false, 1}, {StoreValue{std::int64_t{0}}, false, 1}, {StoreValue{std::int64_t{8}}, false, 2},
        {std::nullopt, true, 1},  {StoreValue{std::string("8")}, false, 1},
    };
    for (auto& c : cases) {
        GameHarness h;
        KeyValueStore& store = h.stores.open("hallkey4445");
        if (c.lastFrame) store.set("lastFrame", *c.lastFrame);
        if (c.otherData) store.set("score", std::int64_t{70});
        h.start();
        h.wait(7000);
        EXPECT_EQ(h.at("loadbtn").currentFrame(), c.expectedFrame)
            << (c.lastFrame ? describe(*c.lastFrame) : "no lastFrame");
    }
}

// A continued game begins on the wall it was saved on, and the first-entry
// steps run there: covers gone, input on, music, one clock tick, the strip.
TEST(StartupFlow, ContinueOnEveryRecordedWallRunsTheFirstEntryStepsThere) {
    for (std::int64_t frame = 4; frame <= 12; ++frame) {
        SCOPED_TRACE("lastFrame " + std::to_string(frame));
        GameHarness h;
        KeyValueStore& store = h.stores.open("hallkey4445");
        store.set("lastFrame", frame);
        // The order matters: icon 7 must end on slot marker 0 and icon 3 on marker 1, as the loop
        // below checks.
        store.set("array", ScalarList{std::int64_t{7}, std::int64_t{3}});
        store.set("timerunss", std::int64_t{40});
        store.commit();
        h.start();
        h.wait(7000);
        ASSERT_EQ(h.at("loadbtn").currentFrame(), 2);
        h.click("loadbtn");
        Game& a = *h.game;
        EXPECT_EQ(h.top().currentFrame(), frame);
        EXPECT_TRUE(a.screens.playStarted);
        EXPECT_TRUE(a.input.allowed());
        EXPECT_FALSE(h.at("BlackTween").visible);
        EXPECT_FALSE(h.at("BlackTween1").visible);
        EXPECT_EQ(h.sound.looping, "bgSound");
        for (int k = 0; k < 2; ++k) {
            Clip* i = a.strip.icon(h.rec().array[static_cast<std::size_t>(k)]);
            EXPECT_EQ(i->x, a.strip.slotMarker(k)->x);
            EXPECT_EQ(i->y, a.strip.slotMarker(k)->y);
        }
        EXPECT_TRUE(static_cast<bool>(h.at("pannals/content/md7").onPress)) << "icons armed";
        h.wait(1000);
        // Starting from the saved 40, a lost time would give 1 here and a second running clock 42.
        EXPECT_EQ(a.gameClock.seconds, 41) << "one clock tick, going on from the saved time";
    }
}

TEST(StartupFlow, SecondWallEntryDoesNotRestartMusicOrAddAClock) {
    GameHarness h;
    h.toMain();
    // Reaching the first wall has already started the music; clearing the log leaves only what the
    // later wall changes play.
    h.sound.played.clear();
    h.press("Right_btn");
    EXPECT_EQ(h.top().currentLabel(), "f1");
    h.press("Left_btn");
    EXPECT_EQ(h.top().currentLabel(), "main");
    EXPECT_EQ(std::count(h.sound.played.begin(), h.sound.played.end(), "loop:bgSound"), 0);
    std::int64_t before = h.game->gameClock.seconds;
    h.wait(1000);
    // A clock added on re-entry would make this before + 2.
    EXPECT_EQ(h.game->gameClock.seconds, before + 1);
}

TEST(InputGuards, BlockingInputStopsEveryPressUntilAllowed) {
    GameHarness h;
    h.toMain();
    h.game->input.block();
    h.press("Right_btn");
    EXPECT_EQ(h.top().currentLabel(), "main");
    h.game->input.allow();
    // The same press now works, which shows that the block, and not the button, held back the
    // first one.
    h.press("Right_btn");
    EXPECT_EQ(h.top().currentLabel(), "f1");
}

// The four kinds of overlay that take part in input handling, on test
// classes placed on the first wall.
TEST(InputOverlays, PassThroughAndTouchableOverlaysSwitchTheirPointerInput) {
    ContentLibrary lib = realContent();
    // Both overlays live on frame 4 of the main timeline, the first wall, so toMain has to run
    // before they are looked up.
    lib.loadText(R"({"extend": [{"class": "MainTimeline", "children": [
        {"name": "pass", "class": "PassThroughOverlay", "frames": 4},
        {"name": "touch", "class": "TouchableOverlay", "frames": 4}]}],
      "classes": [
        {"name": "PassThroughOverlay", "behaviour": "pass-through overlay", "art": [{"rect": [0, 0, 40, 40]}]},
        {"name": "TouchableOverlay", "behaviour": "touchable overlay", "art": [{"rect": [0, 0, 40, 40]}]}]})",
                 "overlays.json");
    GameHarness h("linux", lib);
    h.toMain();
    Clip& pass = h.at("pass");
    EXPECT_FALSE(pass.mouseEnabled);
    EXPECT_FALSE(pass.mouseChildren);
    Clip& touch = h.at("touch");
    EXPECT_TRUE(touch.mouseEnabled);
    EXPECT_TRUE(touch.mouseChildren);
}

TEST(InputOverlays, AnimationsBlockAndReleaseInputOnTheirFrames) {
    ContentLibrary lib = realContent();
    lib.loadText(R"({"extend": [{"class": "MainTimeline", "children": [
        {"name": "blocker", "class": "BlockingAnimation", "frames": 4},
        {"name": "releaser", "class": "ReleasingAnimation", "frames": 4}]}],
      "classes": [
        {"name": "BlockingAnimation", "behaviour": "input-blocking animation", "frames": 10, "autoplay": true, "art": [{"rect": [0, 0, 40, 40]}]},
        {"name": "ReleasingAnimation", "behaviour": "input-release animation", "frames": 10, "autoplay": true, "art": [{"rect": [0, 0, 40, 40]}]}]})",
                 "overlays.json");
    struct Case {
        const char* name;
        bool blocksAtFrame2;  // its owner blocks input for the other one
    };
    for (Case c : {Case{"blocker", true}, Case{"releaser", false}}) {
        SCOPED_TRACE(c.name);
        GameHarness h("linux", lib);
        h.toMain();
        Game& a = *h.game;
        Clip& clip = h.at(c.name);
        // Both clips have autoplay set, and 200 ms is about six frames at 30 a second, so standing
        // on frame 1 shows that the behaviour holds them there.
        h.wait(200);
        EXPECT_EQ(clip.currentFrame(), 1) << "waits on frame 1 for its owner";
        EXPECT_EQ(clip.mouseEnabled, !c.blocksAtFrame2) << "the blocking one takes no presses itself";
        // The releasing animation relies on input being blocked already, so the test plays the
        // owner's part; the blocking one must do it itself on frame 2.
        if (!c.blocksAtFrame2) a.input.block();
        clip.gotoAndPlay(2);
        EXPECT_FALSE(a.input.allowed());
        // Steps of 10 ms are shorter than a frame of about 33 ms, so no frame is skipped: input
        // stays off through frame 8 and comes back on frame 9.
        while (clip.currentFrame() < 8) {
            h.wait(10);
            EXPECT_FALSE(a.input.allowed()) << "frame " << clip.currentFrame();
        }
        while (clip.currentFrame() < 9) h.wait(10);
        EXPECT_TRUE(a.input.allowed());
        // Long enough to run past frame 10 and start over if the clip looped.
        h.wait(500);
        EXPECT_EQ(clip.currentFrame(), 10) << "stays on its last frame";
    }
}

}  // namespace kh::test
