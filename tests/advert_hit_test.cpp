// One hit-test for the simulated adverts in every front-end: a showing
// interstitial takes every tap (its close button closes it), the banner takes
// taps on itself, and everything else reaches the game; the headless runner's
// taps and presses go through it as the window's do.
#include <gtest/gtest.h>

#include <sstream>

#include "display/advert_hit.h"
#include "display/display_list.h"
#include "headless/session.h"
#include "platform/sim_ads.h"

namespace kh::test {
namespace {

using display::AdvertHit;

struct AndroidRun {
    AndroidRun() : s({"", ":memory:", "android"}) {
        for (const char* line : {"wait 7000", "click play_btn", "wait 100", "click next_btn", "wait 2000"}) do_(line);
    }
    void do_(const std::string& line) { s.command(line, out); }
    SimulatedAdService& ads() { return dynamic_cast<SimulatedAdService&>(*s.adService); }
    double dialogY() { return s.resolve("ext_level")->y; }
    HeadlessSession s;
    std::ostringstream out;
};

TEST(AdvertHit, EachPointOfTheStageReachesTheAdvertOnItOrTheGame) {
    AndroidRun run;
    Scene& scene = run.s.game().scene;
    SimulatedAdService& ads = run.ads();
    ASSERT_TRUE(ads.bannerShown());
    const double bannerMiddle = ads.bannerY() + SimulatedAdService::kBannerHeight / 2;
    EXPECT_EQ(display::advertHit(scene, &ads, 400, bannerMiddle), AdvertHit::Banner);
    EXPECT_EQ(display::advertHit(scene, &ads, 400, ads.bannerY() - 1), AdvertHit::Game);
    EXPECT_EQ(display::advertHit(scene, nullptr, 400, bannerMiddle), AdvertHit::Game) << "no adverts, no advert hit";

    run.do_("key back");
    ASSERT_TRUE(ads.interstitialShowing());
    auto close = display::interstitialCloseArea(scene.content());
    ASSERT_TRUE(close) << "the content's interstitial has a close button";
    EXPECT_EQ(display::advertHit(scene, &ads, close->x + close->w / 2, close->y + close->h / 2),
              AdvertHit::InterstitialClose);
    EXPECT_EQ(display::advertHit(scene, &ads, 10, 10), AdvertHit::Interstitial);
    EXPECT_EQ(display::advertHit(scene, &ads, 400, bannerMiddle), AdvertHit::Interstitial)
        << "the interstitial lies over the banner too";
}

TEST(AdvertHit, HeadlessTapsOnTheExitDialogBeneathAShowingInterstitialDoNothing) {
    AndroidRun run;
    run.do_("key back");
    run.do_("wait 900");
    SimulatedAdService& ads = run.ads();
    ASSERT_TRUE(ads.interstitialShowing());
    auto close = display::interstitialCloseArea(run.s.game().scene.content());
    ASSERT_TRUE(close);
    const double dialogY = run.dialogY();
    const auto before = run.s.dump();

    // The dialog's No button, pressed, clicked and tapped through the advert.
    Clip* no = run.s.resolve("ext_level/exNo");
    ASSERT_NE(no, nullptr);
    Rect b = no->stageBounds();
    run.do_("click ext_level/exNo");
    run.do_("press ext_level/exNo");
    run.do_("tap " + std::to_string(static_cast<int>(b.x + b.w / 2)) + " " + std::to_string(static_cast<int>(b.y + b.h / 2)));
    EXPECT_TRUE(ads.interstitialShowing());
    EXPECT_EQ(run.dialogY(), dialogY) << "the dialog beneath did not get the taps";
    auto after = run.s.dump();
    EXPECT_EQ(after["Ads"], before["Ads"]);
    EXPECT_EQ(after["MyVar"], before["MyVar"]);

    // Its close button closes it; then the game has the taps again.
    run.do_("tap " + std::to_string(static_cast<int>(close->x + close->w / 2)) + " " +
            std::to_string(static_cast<int>(close->y + close->h / 2)));
    EXPECT_FALSE(ads.interstitialShowing());
    run.do_("wait 900");
    run.do_("click ext_level/exNo");
    EXPECT_EQ(run.dialogY(), -800) << "No closes the dialog once the advert is gone";
}

}  // namespace
}  // namespace kh::test
