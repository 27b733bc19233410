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
    // tick adds the second first and then writes the text, so each case shows one second more than
    // it sets. Minutes simply grow past two digits and never turn into hours: 5999 + 1 is 6000 s,
    // 100 minutes, and 60599 + 1 is 60600 s, 1010 minutes.
    const Case cases[] = {{0, "00:01"}, {58, "00:59"}, {59, "01:00"}, {124, "02:05"}, {5999, "100:00"}, {60599, "1010:00"}};
    GameHarness h;
    h.toMain();
    for (const Case& c : cases) {
        h.game->gameClock.seconds = c.before;
        h.game->gameClock.tick();
        EXPECT_EQ(h.at("tmt/timer_txt").text, c.shown) << "after " << c.before + 1 << " s";
        EXPECT_EQ(h.game->gameClock.seconds, c.before + 1);
    }
}

TEST(GameClock, ScoreIs875After125SecondsOfANewGame) {
    GameHarness h;
    h.toMain();
    h.wait(125'000);
    EXPECT_EQ(h.game->gameClock.seconds, 125);
    // Seven points a second: 125 * 7 = 875.
    EXPECT_EQ(h.game->gameClock.score, 875);
    EXPECT_EQ(h.at("tmt/timer_txt").text, "02:05");
}

TEST(Countdown, Shows299AfterOneSecondAndNever300) {
    GameHarness h;
    h.toMain();
    EXPECT_EQ(h.at("txt1").text, "") << "blank until the first tick";
    h.wait(1000);
    EXPECT_EQ(h.at("txt1").text, "299");
    // Entry i is the text after i + 1 seconds, so the first round reads 299 - i and reaches 0 at
    // entry 299. A round is 300 ticks long.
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
    // 701 - 2 * 300 = 101, and 300 - 101 = 199.
    EXPECT_EQ(h.game->gameClock.countdown, 199);  // 701 ticks: two full rounds and 101 seconds
}

// Every condition that holds the clock, the countdown, or both.
TEST(GameClock, HoldConditionsStopClockAndCountdown) {
    struct Case {
        const char* what;
        std::function<void(GameHarness&)> hold;
        // Kept apart because two of the conditions hold only one of the counters: a finished game
        // stops the countdown alone, the end overlay at adv stops the clock alone.
        bool clockHeld, countdownHeld;
    };
    const Case cases[] = {
        {"not playing", [](GameHarness& h) { h.game->gameClock.running = false; }, true, true},
        {"in the background", [](GameHarness& h) { h.game->deactivate(); }, true, true},
        {"menu open", [](GameHarness& h) { h.press("menubtn"); }, true, true},
        {"network lost", [](GameHarness& h) { h.network.setConnected(false); }, true, true},
        {"hint under way", [](GameHarness& h) { h.rec().Hint_clicked = true; }, true, true},
        {"game ended", [](GameHarness& h) { h.game->gameClock.finished = true; }, false, true},
        {"end overlay at adv", [](GameHarness& h) { h.at("nMc").gotoAndStop("adv"); }, true, false},
    };
    for (const Case& c : cases) {
        // A new harness for each case, so that one hold does not leak into the next. The content
        // has to include the end overlay because the last case looks up nMc.
        GameHarness h("linux", contentWithEndOverlay());
        h.toMain();
        h.wait(3000);
        c.hold(h);
        std::int64_t t = h.game->gameClock.seconds, score = h.game->gameClock.score, cnt = h.game->gameClock.countdown;
        // Less than the 300 seconds of a countdown round. After a full round the countdown would
        // be back at its old value and look held.
        h.wait(20'000);
        // Compares two booleans, so it checks both ways: a counter that should be held must be
        // unchanged, and one that should run must have moved.
        EXPECT_EQ(h.game->gameClock.seconds == t, c.clockHeld) << c.what;
        EXPECT_EQ(h.game->gameClock.score == score, c.clockHeld) << c.what;
        EXPECT_EQ(h.game->gameClock.countdown == cnt, c.countdownHeld) << c.what;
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
    EXPECT_EQ(h.game->gameClock.score, 35);
    h.click("menubg/menuClose_btn");
    h.wait(1000);
    EXPECT_EQ(h.at("tmt/timer_txt").text, "00:06");
    // Six counted seconds, five before the menu and one after it: 300 - 6 = 294. The twenty
    // seconds with the menu open left no trace.
    EXPECT_EQ(h.at("txt1").text, "294");
}

TEST(GameClock, ASecondGameCountsOneSecondPerSecond) {
    GameHarness h;
    h.toMain();
    h.wait(10'000);
    // What the again button leaves behind: a fresh game entered anew.
    h.game->screens.playStarted = false;
    h.game->gameClock.seconds = h.game->gameClock.score = 0;
    h.top().gotoAndStop("f1");
    // Entering f1 has to set the flag again; otherwise the seconds counted below would not belong
    // to a newly started game.
    ASSERT_TRUE(h.game->screens.playStarted);
    h.wait(10'000);
    // If the second entry added another ticker beside the first, this would be 20 and the score
    // 140.
    EXPECT_EQ(h.game->gameClock.seconds, 10);
    EXPECT_EQ(h.game->gameClock.score, 70);
}

TEST(GameClock, DisplaysShowAContinuedGameFromTheFirstWallEntry) {
    GameHarness h;
    h.start();
    h.wait(7000);
    h.click("play_btn");
    h.game->gameClock.seconds = 125;  // as a continued game brings them
    h.game->gameClock.countdown = 42;
    // No time passes between this jump and the checks, so the texts come from entering the frame
    // and not from a tick.
    h.top().gotoAndStop("f2");
    EXPECT_EQ(h.at("tmt/timer_txt").text, "02:05");
    EXPECT_EQ(h.at("txt1").text, "42");
}

TEST(Countdown, InitAdsRestartsAtThreeHundredUnlessTheGameHasEnded) {
    GameHarness h;
    h.toMain();
    // Stops halfway between two ticks. A ticker that kept its old beat would count again after 500
    // ms and fail the 999 ms check.
    h.wait(10'500);
    h.game->gameClock.restartCountdown();
    EXPECT_EQ(h.game->gameClock.countdown, 300);
    h.wait(999);
    EXPECT_EQ(h.game->gameClock.countdown, 300) << "the restarted tick comes a full second later";
    h.wait(1);
    EXPECT_EQ(h.game->gameClock.countdown, 299);
    // The flag must be set during the restart and is cleared right after it. The countdown then
    // stands still because its timer has stopped, not because the flag holds it, and it stays at
    // 299 because this restart did not set it back to 300.
    h.game->gameClock.finished = true;
    h.game->gameClock.restartCountdown();
    h.game->gameClock.finished = false;
    h.wait(5000);
    EXPECT_EQ(h.game->gameClock.countdown, 299) << "stopped";
}

}  // namespace kh::test
