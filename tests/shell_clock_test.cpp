// The game clock, the score and the countdown.
#include <gtest/gtest.h>

#include <functional>

#include "shell_fixture.h"

namespace kh::test {

TEST(GameClock, ShowsMinutesAndSecondsWithLeadingZeros) {
    struct Case {
        std::int64_t before;
        const char* shown;
    };
    const Case cases[] = {{0, "00:01"}, {58, "00:59"}, {59, "01:00"}, {124, "02:05"}, {5999, "100:00"}, {60599, "1010:00"}};
    GameHarness h;
    h.toMain();
    for (const Case& c : cases) {
        h.controller().timerunss = c.before;
        h.controller().gametimer();
        EXPECT_EQ(h.at("tmt/timer_txt").text, c.shown) << "after " << c.before + 1 << " s";
        EXPECT_EQ(h.controller().timerunss, c.before + 1);
    }
}

TEST(GameClock, ScoreIs875After125SecondsOfANewGame) {
    GameHarness h;
    h.toMain();
    h.wait(125'000);
    EXPECT_EQ(h.controller().timerunss, 125);
    EXPECT_EQ(h.controller().score, 875);
    EXPECT_EQ(h.at("tmt/timer_txt").text, "02:05");
}

TEST(Countdown, Shows299AfterOneSecondAndNever300) {
    GameHarness h;
    h.toMain();
    EXPECT_EQ(h.at("txt1").text, "") << "blank until the first tick";
    h.wait(1000);
    EXPECT_EQ(h.at("txt1").text, "299");
    std::vector<std::string> shown{"299"};
    for (int s = 0; s < 700; ++s) {
        h.wait(1000);
        shown.push_back(h.at("txt1").text);
    }
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "300"), 0);
    // 299 .. 0, then 299 again a second after the 0.
    EXPECT_EQ(shown[299], "0");
    EXPECT_EQ(shown[300], "299");
    EXPECT_EQ(shown[599], "0");
    EXPECT_EQ(shown[600], "299");
    EXPECT_EQ(h.controller().timeCnt, 199);  // 701 ticks: two full rounds and 101 seconds
}

// Every condition that holds the clock, the countdown, or both.
TEST(GameClock, HoldConditionsStopClockAndCountdown) {
    struct Case {
        const char* what;
        std::function<void(GameHarness&)> hold;
        bool clockHeld, countdownHeld;
    };
    const Case cases[] = {
        {"not playing", [](GameHarness& h) { h.controller().gametimeStart = false; }, true, true},
        {"in the background", [](GameHarness& h) { h.game->deactivate(); }, true, true},
        {"menu open", [](GameHarness& h) { h.press("menubtn"); }, true, true},
        {"network lost", [](GameHarness& h) { h.network.setConnected(false); }, true, true},
        {"hint under way", [](GameHarness& h) { h.rec().Hint_clicked = true; }, true, true},
        {"game ended", [](GameHarness& h) { h.controller().gameStatus = true; }, false, true},
        {"end overlay at adv", [](GameHarness& h) { h.at("nMc").gotoAndStop("adv"); }, true, false},
    };
    for (const Case& c : cases) {
        GameHarness h("linux", contentWithEndOverlay());
        h.toMain();
        h.wait(3000);
        c.hold(h);
        std::int64_t t = h.controller().timerunss, score = h.controller().score, cnt = h.controller().timeCnt;
        h.wait(20'000);
        EXPECT_EQ(h.controller().timerunss == t, c.clockHeld) << c.what;
        EXPECT_EQ(h.controller().score == score, c.clockHeld) << c.what;
        EXPECT_EQ(h.controller().timeCnt == cnt, c.countdownHeld) << c.what;
    }
}

TEST(GameClock, MenuHeldTwentySecondsLeavesClockAndCountdownThenTheyCountOn) {
    GameHarness h;
    h.toMain();
    h.wait(5000);
    h.press("menubtn");
    std::string clock = h.at("tmt/timer_txt").text, countdown = h.at("txt1").text;
    h.wait(20'000);
    EXPECT_EQ(h.at("tmt/timer_txt").text, clock);
    EXPECT_EQ(h.at("txt1").text, countdown);
    EXPECT_EQ(h.controller().score, 35);
    h.click("menubg/menuClose_btn");
    h.wait(1000);
    EXPECT_EQ(h.at("tmt/timer_txt").text, "00:06");
    EXPECT_EQ(h.at("txt1").text, "294");
}

TEST(GameClock, ASecondGameCountsOneSecondPerSecond) {
    GameHarness h;
    h.toMain();
    h.wait(10'000);
    // What the again button leaves behind: a fresh game entered anew.
    h.controller().once = false;
    h.controller().timerunss = h.controller().score = 0;
    h.top().gotoAndStop("f1");
    ASSERT_TRUE(h.controller().once);
    h.wait(10'000);
    EXPECT_EQ(h.controller().timerunss, 10);
    EXPECT_EQ(h.controller().score, 70);
}

TEST(GameClock, DisplaysShowAContinuedGameFromTheFirstWallEntry) {
    GameHarness h;
    h.start();
    h.wait(7000);
    h.click("play_btn");
    h.controller().timerunss = 125;  // as a continued game brings them
    h.controller().timeCnt = 42;
    h.top().gotoAndStop("f2");
    EXPECT_EQ(h.at("tmt/timer_txt").text, "02:05");
    EXPECT_EQ(h.at("txt1").text, "42");
}

TEST(Countdown, InitAdsRestartsAtThreeHundredUnlessTheGameHasEnded) {
    GameHarness h;
    h.toMain();
    h.wait(10'500);
    h.controller().initAds();
    EXPECT_EQ(h.controller().timeCnt, 300);
    h.wait(999);
    EXPECT_EQ(h.controller().timeCnt, 300) << "the restarted tick comes a full second later";
    h.wait(1);
    EXPECT_EQ(h.controller().timeCnt, 299);
    h.controller().gameStatus = true;
    h.controller().initAds();
    h.controller().gameStatus = false;
    h.wait(5000);
    EXPECT_EQ(h.controller().timeCnt, 299) << "stopped";
}

}  // namespace kh::test
