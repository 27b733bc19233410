// The in-game menu, the sound switches, the hint button and the links.
#include <gtest/gtest.h>

#include <algorithm>

#include "shell_fixture.h"

namespace kh::test {
namespace {

std::int64_t count(const std::vector<std::string>& v, const std::string& s) { return std::count(v.begin(), v.end(), s); }

}  // namespace

TEST(Menu, OpensPausedWithAButtonSoundAndClosesAgain) {
    GameHarness h;
    h.toMain();
    h.sound.played.clear();
    h.press("menubtn");
    EXPECT_EQ(h.at("menubg").y, 0);
    EXPECT_TRUE(h.game->gameClock.paused);
    EXPECT_EQ(h.at("ntxt").currentLabel(), "end");
    EXPECT_EQ(h.sound.played, (std::vector<std::string>{"Button"}));
    h.press("Right_btn");
    EXPECT_EQ(h.top().currentLabel(), "main") << "the open menu covers the wall";
    h.click("menubg/menuClose_btn");
    EXPECT_EQ(h.at("menubg").y, -590);
    EXPECT_FALSE(h.game->gameClock.paused);
    EXPECT_EQ(h.sound.played, (std::vector<std::string>{"Button", "Button"}));
    EXPECT_EQ(h.sound.looping, "bgSound") << "the menu leaves the music alone";
}

TEST(SoundSwitches, MusicSwitchCutsEverySoundAndRestartsTheLoopFromItsBeginning) {
    GameHarness h;
    h.toMain();
    h.press("menubtn");
    Clip& music = h.at("menubg/sndset/bg_snd");
    EXPECT_EQ(music.currentFrame(), 1);
    h.game->menu.playEffect("click");  // an effect still playing
    h.sound.played.clear();
    h.click(music);
    EXPECT_TRUE(h.game->menu.musicMuted);
    EXPECT_EQ(music.currentFrame(), 2);
    EXPECT_EQ(h.sound.played, (std::vector<std::string>{"stop"})) << "music and effect are cut together";
    EXPECT_EQ(h.sound.looping, "");
    h.click(music);
    EXPECT_FALSE(h.game->menu.musicMuted);
    EXPECT_EQ(music.currentFrame(), 1);
    EXPECT_EQ(h.sound.played, (std::vector<std::string>{"stop", "loop:bgSound"}));
}

TEST(SoundSwitches, EffectsSwitchSilencesPressesButNotTheMusic) {
    GameHarness h;
    h.toMain();
    h.press("menubtn");
    Clip& effects = h.at("menubg/sndset/e_snd");
    h.click(effects);
    EXPECT_TRUE(h.game->menu.effectsMuted);
    EXPECT_EQ(effects.currentFrame(), 2);
    h.sound.played.clear();
    h.click("menubg/menuClose_btn");
    h.press("Right_btn");
    h.game->menu.playEffect("object");
    EXPECT_EQ(count(h.sound.played, "Button") + count(h.sound.played, "object"), 0);
    EXPECT_EQ(count(h.sound.played, "stop"), 0);
    EXPECT_EQ(h.sound.looping, "bgSound");
    h.press("menubtn");
    h.click(h.at("menubg/sndset/e_snd"));
    EXPECT_FALSE(h.game->menu.effectsMuted);
    EXPECT_EQ(h.at("menubg/sndset/e_snd").currentFrame(), 1);
    h.game->menu.playEffect("object");
    EXPECT_EQ(h.sound.played.back(), "object");
}

TEST(SoundSwitches, MutedMusicStaysOffAtTheFirstWallAndTheSwitchShowsIt) {
    GameHarness h;
    h.start();
    h.wait(7000);
    h.game->menu.musicMuted = true;  // kept from an earlier game of this run
    h.click("play_btn");
    h.click("next_btn");
    ASSERT_EQ(h.top().currentLabel(), "main");
    EXPECT_EQ(h.sound.looping, "");
    EXPECT_EQ(h.at("menubg/sndset/bg_snd").currentFrame(), 2);
    EXPECT_EQ(h.at("menubg/sndset/e_snd").currentFrame(), 1);
    h.game->deactivate();
    h.game->activate();
    EXPECT_EQ(h.sound.looping, "") << "coming back does not unmute";
}

TEST(Hint, ButtonOpensTheWalkthroughAndLeavesTheGameSilentUntilItComesBack) {
    for (bool muted : {false, true}) {
        GameHarness h;
        h.toMain();
        h.game->menu.musicMuted = muted;
        h.click("walk_btn");
        // At the front door of a new game the next step is the diary, the
        // mantel safe's clue: the page opens at that puzzle.
        EXPECT_EQ(h.urls.opened, (std::vector<std::string>{h.game->settings.walkthroughUrl + "#next=1"}));
        EXPECT_EQ(h.sound.looping, "");
        EXPECT_FALSE(h.at("watch_vid").visible);
        EXPECT_FALSE(h.rec().Hint_clicked);
        EXPECT_FALSE(h.rec().yes_Clicked);
        std::int64_t t = h.game->gameClock.seconds;
        h.wait(2000);
        EXPECT_EQ(h.game->gameClock.seconds, t + 2) << "the hint holds the clock only while it is handled";
        h.game->deactivate();  // the browser comes to the front
        h.game->activate();
        EXPECT_EQ(h.sound.looping, muted ? "" : "bgSound") << (muted ? "muted" : "unmuted");
    }
}

TEST(Hint, OfferButtonsCarryOutYesOrNoOnce) {
    GameHarness h("android");
    h.toMain();
    Clip& offer = h.at("watch_vid");
    // The game itself never shows the offer (the hint button opens the
    // walkthrough at once and every hint handling hides it); here it is put
    // over the wall by hand so that its buttons can be pressed.
    auto show = [&] {
        offer.visible = true;
        h.top().bringToFront(offer);
    };

    // Yes while a hint request is under way opens the walkthrough.
    show();
    h.rec().Hint_clicked = true;
    h.click("watch_vid/vid_Btn");
    EXPECT_EQ(h.urls.opened.size(), 1u);
    EXPECT_FALSE(offer.visible);
    EXPECT_FALSE(h.rec().Hint_clicked);

    // No: back to the game with a new banner and the music.
    show();
    h.rec().Hint_clicked = true;
    h.sound.played.clear();
    const size_t calls = h.ads.log().size();
    h.click("watch_vid/vidNo_Btn");
    EXPECT_FALSE(offer.visible);
    EXPECT_FALSE(h.rec().Hint_clicked);
    EXPECT_FALSE(h.rec().no_Clicked);
    std::vector<std::string> after(h.ads.log().begin() + static_cast<long>(calls), h.ads.log().end());
    EXPECT_EQ(after, (std::vector<std::string>{"createBanner keyhole-banner", "loadBanner"}));
    EXPECT_EQ(h.sound.played, (std::vector<std::string>{"stop", "loop:bgSound"}));

    // A press while the same answer is still being handled does nothing.
    show();
    h.rec().no_Clicked = true;
    const size_t before = h.ads.log().size();
    h.click("watch_vid/vidNo_Btn");
    EXPECT_EQ(h.ads.log().size(), before);
    EXPECT_TRUE(offer.visible);
    EXPECT_EQ(h.urls.opened.size(), 1u);
}

TEST(Links, PrivacyPolicyOpensFromThePlayPageAndTheMenu) {
    GameHarness h;
    h.start();
    h.wait(7000);
    h.press("privacy_btn");
    h.click("play_btn");
    h.click("next_btn");
    h.press("menubtn");
    h.press("menubg/privacy_btn");
    const std::string url = h.game->settings.privacyUrl;
    EXPECT_EQ(h.urls.opened, (std::vector<std::string>{url, url}));
}

TEST(Links, QuitNoticeOkQuitsTheApp) {
    GameHarness h;
    h.toMain();
    h.network.setConnected(false);
    h.wait(2000);
    ASSERT_TRUE(h.at("popUp").visible);
    EXPECT_FALSE(h.host.quitRequested);
    h.click("popUp/quitNotice/okBtn");
    EXPECT_TRUE(h.host.quitRequested);
}

}  // namespace kh::test
