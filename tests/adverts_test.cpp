// Banner and interstitial pacing, and the ads-disabled flag.
#include <gtest/gtest.h>

#include <algorithm>

#include "shell_fixture.h"

namespace kh::test {
namespace {

// `from` is the log's length noted before the step being tested, so the copy holds just what came
// after it: with 5 entries noted and 8 now, entries 5, 6 and 7. It must not lie beyond the log's
// end.
std::vector<std::string> callsSince(GameHarness& h, size_t from) {
    return {h.ads.log().begin() + static_cast<long>(from), h.ads.log().end()};
}

}  // namespace

TEST(Adverts, ServiceIsCalledOnlyOnAndroidWithAdvertsEnabled) {
    struct Case {
        const char* what;
        std::string os;
        std::optional<StoreValue> stored;
        bool calls;
    };
    const Case cases[] = {
        {"android, flag absent", "android", std::nullopt, true},
        {"android, flag false", "android", StoreValue{false}, true},
        {"android, adverts disabled", "android", StoreValue{true}, false},
        {"linux", "linux", std::nullopt, false},
        {"web", "web", StoreValue{false}, false},
    };
    for (const Case& c : cases) {
        GameHarness h(c.os);
        if (c.stored) h.stores.open("adFreeKTR").set("adFree", *c.stored);
        h.toMain();
        h.wait(1000);
        h.game->key(HardwareKey::Back);
        h.wait(1000);
        const auto& log = h.ads.log();
        if (!c.calls) {
            EXPECT_TRUE(log.empty()) << c.what << ": " << (log.empty() ? "" : log.front());
            EXPECT_FALSE(h.ads.bannerShown()) << c.what;
            continue;
        }
        // A lower bound, because other calls such as loading the banner may follow. It has to end
        // the test here, since the next lines index entries 0 to 3.
        ASSERT_GE(log.size(), 4u) << c.what;
        EXPECT_EQ(log[0], "initialise keyhole-app") << c.what;
        EXPECT_EQ(log[1], "createBanner keyhole-banner") << c.what;
        EXPECT_EQ(log[2], "createInterstitial keyhole-interstitial") << c.what;
        EXPECT_EQ(log[3], "loadInterstitial") << c.what;
        EXPECT_TRUE(h.ads.bannerShown()) << c.what;
        EXPECT_EQ(std::count(log.begin(), log.end(), "showInterstitial"), 1) << c.what;
    }
}

TEST(Adverts, FlagStoreIsWrittenFalseUnlessStoredTrue) {
    struct Case {
        std::optional<StoreValue> stored;
        bool adFree;
    };
    // Of these values just the boolean true counts as ad-free; the string "yes" is read as false
    // and overwritten.
    const Case cases[] = {{std::nullopt, false}, {StoreValue{false}, false}, {StoreValue{true}, true},
                          {StoreValue{std::string("yes")}, false}};
    for (const Case& c : cases) {
        GameHarness h("android");
        if (c.stored) h.stores.open("adFreeKTR").set("adFree", *c.stored);
        h.start();
        const std::string what = c.stored ? describe(*c.stored) : "absent";
        EXPECT_EQ(h.game->adverts.adFree, c.adFree) << what;
        // Looks at what reached the device and not at the values in memory, so a flag that was set
        // but never saved would fail here.
        auto& device = h.stores.find("adFreeKTR")->device();
        if (!c.adFree) {
            ASSERT_EQ(device.count("adFree"), 1u) << what;
            EXPECT_EQ(device.at("adFree"), StoreValue{false}) << what;
        }
    }
}

TEST(Adverts, DecorationShowsOnlyWhereAnAdvertCan) {
    struct Case {
        const char* os;
        bool adFree, shown;
    };
    for (const Case& c : {Case{"android", false, true}, Case{"android", true, false}, Case{"linux", false, false},
                          Case{"web", false, false}}) {
        GameHarness h(c.os);
        h.stores.open("adFreeKTR").set("adFree", c.adFree);
        h.toMain();
        EXPECT_EQ(h.at("adStrip").visible, c.shown) << c.os << (c.adFree ? " ad-free" : "");
    }
}

TEST(Adverts, LoadedBannerIsPlacedBottomLeftAndAFailedOneIsReplacedAtOnce) {
    GameHarness h("android");
    h.toMain();
    h.wait(SimulatedAdService::kLoadDelayMs);
    EXPECT_TRUE(h.ads.bannerShown());
    EXPECT_EQ(h.ads.bannerX(), 0);
    EXPECT_EQ(h.ads.bannerY(), 480 - SimulatedAdService::kBannerHeight);

    h.ads.setFill(false);
    size_t from = h.ads.log().size();
    h.game->adverts.renewBanner();
    h.wait(SimulatedAdService::kLoadDelayMs);
    // One load delay is enough for this whole list: the request from renewBanner fails when the
    // delay ends, and the disposal, the new banner and its load all follow in that same moment,
    // with no pause before the retry.
    EXPECT_EQ(callsSince(h, from), (std::vector<std::string>{"createBanner keyhole-banner", "loadBanner", "disposeBanner",
                                                              "createBanner keyhole-banner", "loadBanner"}));
    h.ads.setFill(true);  // the retry under way still fails; the next one fills
    h.wait(2 * SimulatedAdService::kLoadDelayMs);
    EXPECT_TRUE(h.ads.bannerShown());
    EXPECT_EQ(h.ads.bannerY(), 480 - SimulatedAdService::kBannerHeight);
}

TEST(Adverts, InterstitialIsRequestedAgainAfterAFailureAndAfterItCloses) {
    GameHarness h("android");
    // Filling is off before the game asks for its first interstitial, so it begins with a failure.
    // The two delays after filling is back on cover a request still under way and the one that
    // replaces it.
    h.ads.setFill(false);
    h.toMain();
    h.ads.setFill(true);
    h.wait(2 * SimulatedAdService::kLoadDelayMs);
    ASSERT_TRUE(h.ads.interstitialReady()) << "failed requests are repeated until one fills";
    h.game->key(HardwareKey::Back);
    EXPECT_TRUE(h.game->adverts.interstitialAsked);
    ASSERT_TRUE(h.ads.interstitialShowing());
    size_t from = h.ads.log().size();
    h.ads.closeInterstitial();
    EXPECT_FALSE(h.game->adverts.interstitialAsked);
    // No wait comes between closing and this check, so the next request has to be made during the
    // close itself.
    EXPECT_EQ(callsSince(h, from),
              (std::vector<std::string>{"closeInterstitial", "createInterstitial keyhole-interstitial", "loadInterstitial"}));
}

// showInterstitial runs what each flag asks for 800 ms later and clears the flag; here two are set
// at once and both must run. Waiting 799 ms and then 1 ms pins the delay down from both sides.
TEST(Adverts, ShowRequestRunsTheContinuationOfEachFlagSet) {
    GameHarness h("android", contentWithEndOverlay());
    h.toMain();
    Game& a = *h.game;
    a.adverts.finalAdvertAsked = true;
    a.adverts.exitAdvertAsked = true;
    a.adverts.showInterstitial();
    h.wait(799);
    EXPECT_EQ(h.top().currentLabel(), "main");
    EXPECT_NE(h.at("ext_level").y, 0);
    h.wait(1);
    // The overlay's hand-over frame showed the final page and went back to idle.
    EXPECT_EQ(h.top().currentLabel(), "finalpages");
    EXPECT_FALSE(a.adverts.finalAdvertAsked);
    EXPECT_EQ(h.at("nMc").currentFrame(), 1);
    EXPECT_EQ(h.at("ext_level").y, 0);
    EXPECT_FALSE(a.adverts.exitAdvertAsked);

    GameHarness loader("android");
    loader.start();
    loader.wait(2000);
    loader.game->adverts.loaderAdvertAsked = true;
    loader.game->adverts.showInterstitial();
    loader.wait(800);
    EXPECT_EQ(loader.top().currentLabel(), "playpage");
}

TEST(Adverts, ShowRequestDoesNothingAtAllOutsideAndroid) {
    GameHarness h("linux");
    h.toMain();
    h.game->adverts.exitAdvertAsked = true;
    h.game->lifecycle.exitDialogOpen = true;
    h.game->adverts.interstitialAsked = true;
    h.game->adverts.showInterstitial();
    // On Android the exit flag would be acted on and cleared after 800 ms. A full second passes
    // here and it must still be set, with the dialog still away from its place.
    h.wait(1000);
    EXPECT_TRUE(h.game->adverts.interstitialAsked);
    EXPECT_TRUE(h.game->adverts.exitAdvertAsked);
    EXPECT_NE(h.at("ext_level").y, 0);
}

TEST(Adverts, NoBannerIsRequestedWhileTheExitDialogIsOpen) {
    GameHarness h("android");
    h.toMain();
    h.game->key(HardwareKey::Back);
    h.wait(800);
    ASSERT_TRUE(h.game->lifecycle.exitDialogOpen);
    // The dialog opens 800 ms after Back, and the log's length is noted only then, so calls made
    // because of the key itself are not counted.
    size_t from = h.ads.log().size();
    h.game->adverts.showBanner();
    EXPECT_TRUE(callsSince(h, from).empty());
}


// The banner sits over the bottom of the stage: nothing a player must tap
// during play may stand beneath it, or that control is lost on phones.
TEST(Adverts, NothingToTapStandsBeneathTheBanner) {
    GameHarness h("android");
    h.toMain();
    h.wait(SimulatedAdService::kLoadDelayMs);
    ASSERT_TRUE(h.ads.bannerShown());
    const double bannerTop = h.ads.bannerY();
    std::vector<std::string> beneath;
    // A std::function, because a lambda held in an auto variable cannot call itself by name.
    std::function<void(Clip&)> visit = [&](Clip& c) {
        if (!c.visibleOnStage()) return;
        Rect b = c.stageBounds();
        // Overlap with the 800 by 480 stage; a clip that merely touches an edge, such as one
        // starting at x 800, is off it.
        bool onStage = !b.empty() && b.x < 800 && b.x + b.w > 0 && b.y < 480 && b.y + b.h > 0;
        // The lower edge alone is compared, whatever the clip's x, so a control beside the banner
        // counts too. Half a unit is tolerated: with the banner's top at 400, a bottom at 400.5
        // passes and one at 401 does not.
        if ((c.onPress || c.onClick) && onStage && b.y + b.h > bannerTop + 0.5) beneath.push_back(c.path());
        for (auto& child : c.children()) visit(*child);
    };
    visit(h.top());
    EXPECT_TRUE(beneath.empty()) << ::testing::PrintToString(beneath);
}

}  // namespace kh::test
