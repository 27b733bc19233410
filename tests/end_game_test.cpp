// The end of the game: the front-door key opens the door, the end overlay
// plays over it and asks for the final advert, the final page shows the
// score, and the again button starts a fresh game.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "game_fixture.h"
#include "shell/controller_dump.h"
#include "rooms_fixture.h"

namespace kh::test {
namespace {

// Whole-number division makes this 33 ms, slightly less than a thirtieth of a second.
constexpr std::int64_t kFrameMs = 1000 / 30;

// Waits frame by frame until the condition holds; false if it never did.
bool waitFor(GameHarness& h, const std::function<bool()>& done, std::int64_t limitMs = 10'000) {
    // The condition is tested before each wait, so one that already holds costs no game time. With
    // the default limit there are at most 304 waits of 33 ms, or 10,032 ms in all.
    for (std::int64_t t = 0; t < limitMs; t += kFrameMs) {
        if (done()) return true;
        h.wait(kFrameMs);
    }
    // Tests once more, because the last wait may have been the one that made the condition true.
    return done();
}

bool onFinalPage(GameHarness& h) { return h.top().currentLabel() == "finalpages"; }
// The dialog counts as open when it sits at y 0; its position is what is read, not a flag.
bool dialogOpen(GameHarness& h) { return h.at("ext_level").y == 0; }
std::size_t count(const std::vector<std::string>& log, const std::string& what) {
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), what));
}

// A game on the front-door wall with the key in the strip, played for a
// while, the key then turned in the exit lock.
void turnTheKey(GameHarness& h, std::int64_t playedMs = 0) {
    // The scene is started here if it is not running yet, so a test can prepare the stores and the
    // adverts on a fresh harness before calling this.
    if (!h.game->scene.started()) h.toMain();
    h.rec().array = {52};
    // The record was written directly, so the strip must be laid out again before the key's icon
    // can be pressed.
    h.game->strip.layOut();
    h.wait(playedMs);
    // The order matters: the close-up of the door is opened, the key is selected in the strip, and
    // then the selected key is used on the lock.
    h.click("holder/dor/d2");
    h.press("pannals/content/md52");
    h.click("holder/dor/m2/exit_lock/mc1");
}

// The overlay and its animation are both looked up with a null check, since ins does not exist on
// every frame of the overlay. All of label, child and playing must hold.
bool overlayPlaying(GameHarness& h) {
    Clip* overlay = h.top().child("nMc");
    return overlay && overlay->currentLabel() == "a2" && overlay->child("ins") && overlay->child("ins")->playing();
}

// Gives the first child of that name, or null. The pointer leads into cls.children, so it is good
// only as long as the class is.
const ChildDef* childOf(const ClipClass& cls, const std::string& name) {
    for (const ChildDef& c : cls.children)
        if (c.name == name) return &c;
    return nullptr;
}

// Checks the loaded content alone, with no game running: the names, labels and frame ranges that
// the sequence tests below rely on.
TEST(EndGameContent, TheOverlayAndTheFinalPageHoldWhatTheGameLooksFor) {
    const ContentLibrary& lib = realContent();
    const ClipClass& top = topLevelClass(lib);
    const int doorWall = top.frameOfLabel("main");
    const int finalPage = top.frameOfLabel("finalpages");
    ASSERT_EQ(finalPage, 15);

    const ChildDef* overlay = childOf(top, "nMc");
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->existsOn(doorWall)) << "the door hands over to it";
    EXPECT_TRUE(overlay->existsOn(finalPage)) << "it goes back to idle on the final page";
    const ClipClass& overlayClass = lib.get(overlay->className);
    EXPECT_GE(overlayClass.frames, 3);
    EXPECT_EQ(overlayClass.frameOfLabel("a2"), 2);
    EXPECT_GT(overlayClass.frameOfLabel("adv"), 3) << "the clock's hold frame is none of the three working frames";
    const ChildDef* anim = childOf(overlayClass, "ins");
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->existsOn(2));
    // The animation is absent on the idle frame and present on frame 2, labelled a2, so moving the
    // overlay to a2 is what brings it in.
    EXPECT_FALSE(anim->existsOn(1));
    // The animation must run well past frame 37, where the tests below see the final advert asked
    // for.
    EXPECT_GE(lib.get(anim->className).frames, 48);

    for (const char* name : {"total_txt", "again_btn"}) {
        const ChildDef* c = childOf(top, name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_TRUE(c->existsOn(finalPage)) << name;
        EXPECT_FALSE(c->existsOn(doorWall)) << name;
    }
}

// One build and advert situation. The os, adFree and advertReady fields set up the harness, while
// advertShown is the expected outcome.
struct EndCase {
    const char* what;
    const char* os;
    bool adFree;
    bool advertReady;
    bool advertShown;  // the final interstitial is on screen during the overlay
};

// GoogleTest finds this overload by itself and prints the case's name in its messages instead of
// the raw bytes of the struct.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.what; }

class EndSequence : public ::testing::TestWithParam<EndCase> {};

// Follows one ending through three stages: the door hands over to the overlay, the overlay leads
// to the final page, and the page then stays unchanged for ten more seconds. The same end state is
// expected whether or not an advert appears.
TEST_P(EndSequence, FromTheKeyToTheFinalPage) {
    const EndCase& c = GetParam();
    GameHarness h(c.os);
    // Set before turnTheKey, which starts the scene, so the purchase is already stored when play
    // begins.
    if (c.adFree) h.stores.open("adFreeKTR").set("adFree", true);
    h.ads.setFill(c.advertReady);
    // Two seconds of play give the clock and the score something to show; at zero seconds the
    // score check would hold trivially.
    turnTheKey(h, 2000);
    EXPECT_FALSE(h.game->input.allowed());

    Clip& door = h.at("holder/dor/m2");
    auto keepDoor = door.shared_from_this();  // the final page takes the wall away
    ASSERT_TRUE(waitFor(h, [&] { return overlayPlaying(h); })) << "the overlay takes over";
    EXPECT_EQ(door.currentFrame(), 38);
    EXPECT_FALSE(door.playing()) << "the door waits under the overlay";
    EXPECT_FALSE(arrowShown(h, "Right_btn"));
    EXPECT_FALSE(arrowShown(h, "Left_btn"));
    EXPECT_FALSE(h.game->input.allowed()) << "input stays blocked through the overlay";

    bool advertSeen = false;
    ASSERT_TRUE(waitFor(h, [&] {
        // The advert is sampled at each poll and the result is kept once true, so an advert that
        // has gone again by the final page still counts. Sampling comes before the page test so
        // that the last poll is included.
        advertSeen = advertSeen || h.ads.interstitialShowing();
        return onFinalPage(h);
    }));
    EXPECT_EQ(advertSeen, c.advertShown);
    EXPECT_EQ(door.currentFrame(), 38) << "the overlay, not the door, led on";
    // The log must be wholly empty here, so banner and loading calls are ruled out as well as the
    // interstitial. The os is made a std::string so that the text is compared, not the pointers.
    if (c.adFree || std::string(c.os) != "android") {
        EXPECT_TRUE(h.ads.log().empty()) << "the advertising service is never called";
    }

    Game& a = *h.game;
    EXPECT_FALSE(a.adverts.finalAdvertAsked);
    EXPECT_TRUE(a.endOfGame.levelComplete);
    EXPECT_TRUE(a.gameClock.finished);
    EXPECT_FALSE(a.gameClock.running);
    EXPECT_TRUE(a.input.allowed()) << "input is back on the final page";
    EXPECT_EQ(h.sound.looping, "") << "the music stops";
    EXPECT_FALSE(h.ads.bannerShown());
    EXPECT_EQ(h.at("nMc").currentFrame(), 1) << "the overlay went back to idle";
    EXPECT_GE(a.gameClock.seconds, 2);
    // Each second is worth 7 points, so 2 seconds give 14.
    EXPECT_EQ(a.gameClock.score, 7 * a.gameClock.seconds);
    EXPECT_EQ(h.at("total_txt").text, std::to_string(a.gameClock.score));

    // The second way to the hand-over (the advert's continuation or the
    // animation's end) finds the page shown and changes nothing.
    nlohmann::json fields;
    // A snapshot of the controllers' fields is compared with a second one after ten seconds, long
    // enough for a late hand-over to show itself.
    dumpControllerFields(a, fields);
    const std::size_t disposals = count(h.ads.log(), "disposeBanner");
    h.wait(10'000);
    nlohmann::json later;
    dumpControllerFields(a, later);
    EXPECT_EQ(later, fields) << "score, clock and countdown stand still";
    EXPECT_TRUE(onFinalPage(h));
    EXPECT_EQ(count(h.ads.log(), "disposeBanner"), disposals);
}

// Desktop and ad-free have an advert ready and still expect none on screen. The what names become
// part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Builds, EndSequence,
                         ::testing::Values(EndCase{"desktop", "linux", false, true, false},
                                           EndCase{"androidWithAdvert", "android", false, true, true},
                                           EndCase{"androidNoAdvertReady", "android", false, false, false},
                                           EndCase{"androidAdFree", "android", true, true, false}),
                         [](const ::testing::TestParamInfo<EndCase>& p) { return std::string(p.param.what); });

TEST(EndSequenceAdverts, TheFinalAdvertIsAskedForOnceNearTheEndOfTheOverlay) {
    GameHarness h("android");
    turnTheKey(h);
    ASSERT_TRUE(waitFor(h, [&] { return overlayPlaying(h); }));
    // Counted once the overlay plays, so interstitials asked for earlier in the game do not blur
    // the check for exactly one more.
    const std::size_t before = count(h.ads.log(), "showInterstitial");
    Clip& anim = h.at("nMc/ins");
    ASSERT_TRUE(waitFor(h, [&] { return h.game->adverts.finalAdvertAsked; }));
    EXPECT_EQ(anim.currentFrame(), 37);
    EXPECT_EQ(count(h.ads.log(), "showInterstitial"), before + 1);
    EXPECT_TRUE(h.game->adverts.interstitialAsked);
}

// An advert covering the app deactivates it: the animation is held, and the
// advert's continuation alone leads to the final page 800 ms after the ask.
TEST(EndSequenceAdverts, TheContinuationShowsTheFinalPageWhileTheAnimationIsHeld) {
    GameHarness h("android");
    turnTheKey(h);
    ASSERT_TRUE(waitFor(h, [&] { return h.game->adverts.finalAdvertAsked; }));
    h.game->deactivate();
    Clip& anim = h.at("nMc/ins");
    EXPECT_FALSE(anim.playing());
    // The two waits close in on the 800 ms from both sides: after 790 ms the page must not be
    // there, after 810 ms it must.
    h.wait(790);
    EXPECT_EQ(anim.currentFrame(), 37);
    EXPECT_FALSE(onFinalPage(h));
    h.wait(20);
    EXPECT_TRUE(onFinalPage(h));
    EXPECT_FALSE(h.game->adverts.finalAdvertAsked);
    h.ads.closeInterstitial();
    // Counted after the advert is closed, so that only a load caused by activate() would raise the
    // number.
    const std::size_t loads = count(h.ads.log(), "loadInterstitial");
    h.game->activate();
    EXPECT_EQ(count(h.ads.log(), "loadInterstitial"), loads) << "no interstitial is asked for after the final page";
    EXPECT_TRUE(onFinalPage(h));
}

TEST(EndSequenceLifecycle, TheBackgroundHoldsTheOverlayAndTheForegroundResumesItFromThere) {
    GameHarness h("android");
    turnTheKey(h);
    ASSERT_TRUE(waitFor(h, [&] { return overlayPlaying(h); }));
    h.wait(300);
    h.game->deactivate();
    Clip& anim = h.at("nMc/ins");
    const int heldAt = anim.currentFrame();
    // The hold must come before frame 37. Once the final advert has been asked for, its
    // continuation leads to the final page even while the animation is held, and the wait below
    // would prove nothing.
    ASSERT_LT(heldAt, 37);
    const std::int64_t seconds = h.game->gameClock.seconds;
    h.wait(5000);
    EXPECT_EQ(anim.currentFrame(), heldAt);
    EXPECT_FALSE(onFinalPage(h));
    EXPECT_EQ(h.game->gameClock.seconds, seconds) << "the clock is held too";
    EXPECT_TRUE(h.saveStore().device().count("HitArr")) << "the ending game was saved";
    h.game->activate();
    h.wait(100);
    EXPECT_GT(anim.currentFrame(), heldAt);
    EXPECT_TRUE(waitFor(h, [&] { return onFinalPage(h); }, 3000));
}

TEST(EndSequenceClock, TheOverlayAtItsAdvertFrameHoldsTheClock) {
    GameHarness h;
    h.toMain();
    h.wait(2000);
    // The overlay is put on the frame by hand, which tests the clock's hold apart from the rest of
    // the ending.
    h.at("nMc").gotoAndStop("adv");
    const std::int64_t seconds = h.game->gameClock.seconds;
    h.wait(3000);
    EXPECT_EQ(h.game->gameClock.seconds, seconds);
    h.at("nMc").gotoAndStop(1);
    h.wait(3000);
    // Exactly 3 more seconds: the clock runs again once the overlay is idle, and the 3 held
    // seconds are not made up.
    EXPECT_EQ(h.game->gameClock.seconds, seconds + 3);
}

TEST(FinalPage, BackKeyOpensTheExitDialogAtOnceWithoutAnAdvert) {
    GameHarness h("android");
    turnTheKey(h);
    ASSERT_TRUE(waitFor(h, [&] { return onFinalPage(h); }));
    h.ads.closeInterstitial();
    h.wait(2000);
    ASSERT_TRUE(h.ads.interstitialReady() || !h.ads.interstitialShowing());
    // The count is compared after the key press, so an advert that was asked for but not shown
    // would be noticed too.
    const std::size_t shows = count(h.ads.log(), "showInterstitial");
    h.game->key(HardwareKey::Back);
    EXPECT_TRUE(dialogOpen(h));
    EXPECT_FALSE(h.ads.interstitialShowing());
    EXPECT_EQ(count(h.ads.log(), "showInterstitial"), shows);
    h.click("ext_level/exNo");
    EXPECT_FALSE(dialogOpen(h));
    EXPECT_TRUE(onFinalPage(h));
}

TEST(FinalPage, AgainStartsAFreshGameWithAnEmptySaveAndNoContinue) {
    GameHarness h("android");
    turnTheKey(h, 3000);
    ASSERT_TRUE(waitFor(h, [&] { return onFinalPage(h); }));
    // A finished game is still saved when the app goes to the background.
    h.game->deactivate();
    h.game->activate();
    // Makes sure there is a save to remove; otherwise the empty checks after the again button
    // would pass without proving anything.
    ASSERT_FALSE(h.saveStore().device().empty());

    h.press("again_btn");
    EXPECT_EQ(h.top().currentLabel(), "playpage");
    EXPECT_TRUE(h.saveStore().empty());
    EXPECT_TRUE(h.saveStore().device().empty()) << "the save is gone from the device too";
    EXPECT_EQ(h.at("loadbtn").currentFrame(), 1) << "continue is not offered";
    EXPECT_FALSE(h.at("loadbtn").onClick);
    EXPECT_TRUE(h.rec().array.empty());
    EXPECT_FALSE(h.rec().HitArr.isDone(52));
    EXPECT_EQ(h.game->gameClock.score, 0);
    EXPECT_EQ(h.game->gameClock.seconds, 0);
    EXPECT_FALSE(h.game->screens.playStarted);

    // The new game is started through the same buttons a player uses, and the flags of the
    // finished game are checked once the first wall is reached.
    h.click("play_btn");
    h.wait(100);
    h.click("next_btn");
    h.wait(100);
    EXPECT_EQ(h.top().currentLabel(), "main");
    EXPECT_FALSE(h.game->endOfGame.levelComplete);
    EXPECT_FALSE(h.game->gameClock.finished);
    EXPECT_EQ(h.at("holder/dor/m2").currentFrame(), 1) << "the front door is shut again";
    EXPECT_TRUE(h.game->input.allowed());
    h.wait(5000);
    // An exact count matters here: a clock tick left over from the finished game would count on
    // top of the new one and give more than 5. The score follows as 7 times 5, or 35.
    EXPECT_EQ(h.game->gameClock.seconds, 5) << "one second per second";
    EXPECT_EQ(h.game->gameClock.score, 35);
    EXPECT_EQ(h.at("tmt/timer_txt").text, "00:05");
    EXPECT_TRUE(h.ads.bannerShown()) << "the banner is back for the new game";
    // An item that is not in the strip has its icon parked at x -500.
    EXPECT_EQ(h.at("pannals/content/md52").x, -500) << "the strip is empty";
}

}  // namespace
}  // namespace kh::test
