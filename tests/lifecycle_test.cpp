// Activation, deactivation, hardware keys and the exit dialog.
#include <gtest/gtest.h>

#include <functional>

#include "shell_fixture.h"

namespace kh::test {
namespace {

// The dialog is moved, not shown and hidden: it is open at y 0, and closing it parks it at y -800.
bool dialogOpen(GameHarness& h) { return h.at("ext_level").y == 0; }

// Writes the stored setting directly. It is called before toMain(), so the value is already
// committed when the game is brought to its first wall.
void storeAdFree(GameHarness& h, bool adFree) {
    KeyValueStore& s = h.stores.open("adFreeKTR");
    s.set("adFree", adFree);
    s.commit();
}

}  // namespace

TEST(HardwareKeys, AnyKeyOnTheLoaderQuitsWithoutDialogOrSave) {
    for (HardwareKey k : {HardwareKey::Back, HardwareKey::Menu, HardwareKey::Search, HardwareKey::Other}) {
        GameHarness h("android");
        h.start();
        // Two seconds in, the loader is on screen and running, and the play page has not followed
        // yet.
        h.wait(2000);
        h.game->key(k);
        EXPECT_TRUE(h.host.quitRequested);
        EXPECT_FALSE(h.game->lifecycle.exitDialogOpen);
        // Both the number of commits and the stored content are checked, so neither an empty save
        // nor a written value would go unnoticed.
        EXPECT_EQ(h.saveStore().commits(), 0);
        EXPECT_TRUE(h.saveStore().device().empty());
    }
}

// Back key during play: the dialog opens 800 ms later on Android, whether an
// interstitial was ready or not and with adverts disabled; other systems open
// no dialog from a key during play.
TEST(HardwareKeys, BackDuringPlayOpensTheDialog800msLaterOnAndroidOnly) {
    // The fields fill and adFree, with os, are the setup: whether the advert service has something
    // to deliver and whether adverts are disabled. The last two are the outcome: interstitialShown
    // right after the key, and opens once 800 ms have passed.
    struct Case {
        const char* what;
        std::string os;
        bool fill, adFree;
        bool interstitialShown, opens;
    };
    const Case cases[] = {
        {"android, interstitial ready", "android", true, false, true, true},
        {"android, none ready", "android", false, false, false, true},
        {"android, adverts disabled", "android", true, true, false, true},
        {"linux", "linux", true, false, false, false},
    };
    for (const Case& c : cases) {
        GameHarness h(c.os);
        h.ads.setFill(c.fill);
        storeAdFree(h, c.adFree);
        h.toMain();
        h.wait(3000);
        // Checks the setup before the key is pressed. On Linux no interstitial is ready even
        // though the service could fill the request, and disabled adverts have the same effect on
        // Android.
        EXPECT_EQ(h.ads.interstitialReady(), c.fill && !c.adFree && c.os == "android") << c.what;
        h.sound.played.clear();
        h.game->key(HardwareKey::Back);
        EXPECT_EQ(h.ads.interstitialShowing(), c.interstitialShown) << c.what;
        // 799 ms and then 1 ms pin the delay exactly: the dialog must still be closed at 799 and
        // open at 800.
        h.wait(799);
        EXPECT_FALSE(dialogOpen(h)) << c.what;
        h.wait(1);
        EXPECT_EQ(dialogOpen(h), c.opens) << c.what;
        EXPECT_EQ(h.game->lifecycle.exitDialogOpen, c.opens) << c.what;
        EXPECT_EQ(h.ads.interstitialShowing(), c.interstitialShown) << c.what << ": the dialog opens beneath the advert";
        // The rest deals with leaving the dialog, which the Linux case never opened.
        if (!c.opens) continue;
        // An advert that was shown lies over the dialog and is closed first. Closing it must not
        // bring the music back, as the next check shows.
        if (c.interstitialShown) h.ads.closeInterstitial();
        EXPECT_EQ(h.sound.looping, "") << c.what << ": all sound stops";
        EXPECT_FALSE(h.game->adverts.exitAdvertAsked) << c.what;
        std::int64_t t = h.game->gameClock.seconds;
        h.wait(2000);
        EXPECT_EQ(h.game->gameClock.seconds, t + 2) << c.what << ": the clock counts on under the dialog";
        h.click("ext_level/exNo");
        EXPECT_FALSE(dialogOpen(h)) << c.what;
        EXPECT_EQ(h.at("ext_level").y, -800) << c.what;
        EXPECT_FALSE(h.game->lifecycle.exitDialogOpen) << c.what;
        EXPECT_EQ(h.sound.looping, "") << c.what << ": silent until the app is next activated";
        EXPECT_EQ(h.top().currentLabel(), "main") << c.what;
        EXPECT_FALSE(h.host.quitRequested) << c.what;
        // Closing the dialog left the game silent; this activation is what starts the loop again.
        h.game->activate();
        EXPECT_EQ(h.sound.looping, "bgSound") << c.what;
    }
}

TEST(ExitDialog, KeysWhileOpenOnlyDiscardTheInterstitialAndNeverOpenASecondDialog) {
    GameHarness h("android");
    h.toMain();
    h.wait(1000);
    h.game->key(HardwareKey::Back);
    h.wait(800);
    ASSERT_TRUE(dialogOpen(h));
    ASSERT_TRUE(h.ads.interstitialShowing());
    h.ads.closeInterstitial();  // the player closes the advert over the dialog
    // After the advert is closed another one loads by itself. Waiting out the load delay gives the
    // next key press an interstitial to discard.
    h.wait(SimulatedAdService::kLoadDelayMs);
    ASSERT_TRUE(h.ads.interstitialReady());
    const size_t calls = h.ads.log().size();
    h.game->key(HardwareKey::Back);
    // Without a new entry, back() below would read one from before the key press and prove nothing
    // about it.
    ASSERT_GT(h.ads.log().size(), calls);
    EXPECT_EQ(h.ads.log().back(), "disposeInterstitial");
    EXPECT_FALSE(h.ads.interstitialShowing());
    EXPECT_FALSE(h.ads.interstitialReady());
    EXPECT_FALSE(h.game->adverts.exitAdvertAsked) << "the refused request is dropped";
    h.click("ext_level/exNo");
    // Far longer than the 800 ms delay, so a dialog still scheduled by the second key press would
    // have opened by now.
    h.wait(5000);
    EXPECT_FALSE(dialogOpen(h)) << "nothing reopens it";
    // A later show (the final interstitial) must not bring the dialog back.
    h.game->adverts.finalAdvertAsked = true;
    h.game->adverts.showInterstitial();
    h.wait(1000);
    EXPECT_FALSE(dialogOpen(h));
}

TEST(ExitDialog, YesQuitsAndHidesTheDialog) {
    GameHarness h("android");
    h.toMain();
    // Menu is used here, Back in most other tests and Search in the next one, so each of the three
    // keys is seen to open the dialog.
    h.game->key(HardwareKey::Menu);
    h.wait(800);
    ASSERT_TRUE(dialogOpen(h));
    h.click("ext_level/exYes");
    EXPECT_TRUE(h.host.quitRequested);
    EXPECT_FALSE(h.game->lifecycle.exitDialogOpen);
    EXPECT_EQ(h.at("ext_level").y, -800);
    // The yes button loses its handler with the press, so the same dialog cannot answer twice.
    EXPECT_FALSE(static_cast<bool>(h.at("ext_level/exYes").onClick));
}

TEST(ExitDialog, OpensAtOnceOnTheFinalPageOrDuringTheFinalInterstitial) {
    for (std::string os : {"linux", "android"}) {
        // One flag is set in each round, so either the final page or the final interstitial must
        // be enough alone. Linux is included because a key does open the dialog there in these two
        // states, unlike during play.
        for (bool finalPage : {true, false}) {
            GameHarness h(os);
            h.toMain();
            (finalPage ? h.game->endOfGame.levelComplete : h.game->adverts.finalAdvertAsked) = true;
            h.game->key(HardwareKey::Search);
            // Checked with no wait after the key: the 800 ms delay of normal play does not apply
            // here, and no interstitial is shown first.
            EXPECT_TRUE(dialogOpen(h)) << os << (finalPage ? " final page" : " final interstitial");
            EXPECT_FALSE(h.ads.interstitialShowing());
        }
    }
}

TEST(ExitDialog, StaysUsableWhileInputIsBlockedAndHoldsTheEndAnimation) {
    GameHarness h("android", contentWithEndOverlay());
    h.toMain();
    Clip& anim = playEndAnimation(h, 5);
    h.game->input.block();  // the end sequence blocks input
    h.game->key(HardwareKey::Back);
    h.wait(800);
    ASSERT_TRUE(dialogOpen(h));
    EXPECT_FALSE(anim.playing()) << "the end animation is held under the dialog";
    // Read here and not taken from the number passed above, because the animation ran on during
    // the 800 ms before the dialog opened.
    const int heldAt = anim.currentFrame();
    h.wait(1000);
    EXPECT_EQ(anim.currentFrame(), heldAt);
    h.click("ext_level/exNo");
    EXPECT_FALSE(dialogOpen(h)) << "the no button works with input blocked";
    EXPECT_TRUE(anim.playing());
    EXPECT_FALSE(h.game->input.allowed()) << "the block itself stays";
    h.press("Right_btn");
    EXPECT_EQ(h.top().currentLabel(), "main") << "the game beneath stays blocked";
}

TEST(Lifecycle, ActivationKeepsTheScreenOnAndResumesMusic) {
    GameHarness h("android");
    h.toMain();
    h.game->deactivate();
    EXPECT_EQ(h.sound.looping, "");
    EXPECT_TRUE(h.game->gameClock.heldAway);
    h.game->activate();
    EXPECT_TRUE(h.host.screenOn);
    EXPECT_FALSE(h.game->gameClock.heldAway);
    EXPECT_EQ(h.sound.looping, "bgSound");
    // Only the last log entry is looked at, so the request for a new interstitial has to be the
    // final advert call of the activation.
    EXPECT_EQ(h.ads.log().back(), "loadInterstitial") << "a new interstitial is requested";
}

// Reports that come before the loader has shown reach nothing: no quit, no
// save, the screen left alone; the loader then starts as usual.
TEST(Lifecycle, ReportsBeforeTheLoaderHasShownAreIgnored) {
    GameHarness h("android");
    h.game->activate();
    h.game->deactivate();
    for (HardwareKey k : {HardwareKey::Back, HardwareKey::Menu, HardwareKey::Search, HardwareKey::Other}) h.game->key(k);
    EXPECT_FALSE(h.host.quitRequested);
    EXPECT_FALSE(h.host.screenOn);
    // find() may return null when the store was never opened, which also counts as nothing saved.
    // The short circuit then leaves saveStore() uncalled.
    EXPECT_TRUE(h.stores.find("hallkey4445") == nullptr || h.saveStore().commits() == 0) << "nothing saved";
    h.start();
    h.wait(1100);
    EXPECT_GE(h.at("mainloadmc").currentFrame(), 2) << "the earlier deactivation holds nothing back";
    h.game->key(HardwareKey::Back);
    EXPECT_TRUE(h.host.quitRequested) << "once the loader shows, keys reach the game";
}

TEST(Lifecycle, BackgroundHoldsTheLoaderAndForegroundPlaysItOn) {
    GameHarness h;
    h.start();
    h.wait(3000);
    Clip& loader = h.at("mainloadmc");
    const int frame = loader.currentFrame();
    ASSERT_GE(frame, 2);
    h.game->deactivate();
    // The loader needs less than ten seconds in all, so if it ran on in the background it would
    // have ended and the top clip would have left frame 1.
    h.wait(10'000);
    EXPECT_EQ(loader.currentFrame(), frame);
    EXPECT_EQ(h.top().currentFrame(), 1);
    h.game->activate();
    h.wait(1000);
    EXPECT_GT(loader.currentFrame(), frame);
    // The loader has now had 3 + 1 + 6 = 10 s of running time, with the background time not
    // counted. That is enough for it to finish.
    h.wait(6000);
    EXPECT_EQ(h.top().currentLabel(), "playpage") << "the play page follows at its end as usual";
}

TEST(Lifecycle, LoaderDueToStartInTheBackgroundWaitsForTheReturn) {
    GameHarness h;
    h.start();
    // At 500 ms the loader is still on frame 1, waiting to start. The start falls due during the
    // five seconds in the background.
    h.wait(500);
    h.game->deactivate();
    h.wait(5000);
    EXPECT_EQ(h.at("mainloadmc").currentFrame(), 1);
    h.game->activate();
    // A start that fell due in the background happens promptly on return: 100 ms are enough to
    // leave frame 1, so the wait before it is not begun again.
    h.wait(100);
    EXPECT_GE(h.at("mainloadmc").currentFrame(), 2);
}

TEST(Lifecycle, BackgroundHoldsTheEndAnimationAndForegroundResumesItFromThere) {
    GameHarness h("linux", contentWithEndOverlay());
    h.toMain();
    Clip& anim = playEndAnimation(h, 3);
    h.wait(100);
    h.game->deactivate();
    // The frame is read after deactivate(), since the animation has moved on from where it was
    // started.
    const int heldAt = anim.currentFrame();
    h.wait(2000);
    EXPECT_EQ(anim.currentFrame(), heldAt);
    h.game->activate();
    h.wait(100);
    EXPECT_GT(anim.currentFrame(), heldAt);
}

TEST(Lifecycle, InterstitialDiscardedOnBackgroundOnlyOnTheLoaderOrAfterTheFinalPage) {
    // On the loader an interstitial is discarded when a show has been asked for, which the test
    // sets by hand. After toMain() it depends on levelComplete.
    struct Case {
        const char* what;
        bool onLoader, levelComplete, expectDiscard;
    };
    const Case cases[] = {
        {"loader with a show under way", true, false, true},
        {"final page reached", false, true, true},
        {"during play", false, false, false},
    };
    for (const Case& c : cases) {
        GameHarness h("android");
        if (c.onLoader) {
            h.start();
            h.wait(2000);
            h.game->adverts.interstitialAsked = true;
        } else {
            h.toMain();
            h.game->endOfGame.levelComplete = c.levelComplete;
        }
        const size_t calls = h.ads.log().size();
        h.game->deactivate();
        // Keeps only the log entries made by deactivate() itself, so that advert calls made on the
        // way to this state are not counted.
        std::vector<std::string> after(h.ads.log().begin() + static_cast<long>(calls), h.ads.log().end());
        EXPECT_EQ(std::count(after.begin(), after.end(), "disposeInterstitial"), c.expectDiscard ? 1 : 0) << c.what;
        // Fails only where a discard is expected and the request is still pending; for the case
        // during play it holds whatever the flag says.
        EXPECT_FALSE(h.game->adverts.interstitialAsked && c.expectDiscard) << c.what;
    }
}

}  // namespace kh::test
