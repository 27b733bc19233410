// The no-network watch.
#include <gtest/gtest.h>

#include <algorithm>

#include "shell_fixture.h"

namespace kh::test {

// The wait is split into 1999 and 1 to pin the notice to exactly 2000 ms after the loss. The clock
// stops earlier, with monVal at the moment of loss, so t and cnt are taken before any of that time
// passes.
TEST(Connectivity, LossDuringPlayHoldsTheClockAtOnceAndShowsTheNoticeAfterTwoSeconds) {
    GameHarness h;
    h.toMain();
    h.wait(3000);
    h.network.setConnected(false);
    EXPECT_TRUE(h.rec().monVal);
    const std::int64_t t = h.game->gameClock.seconds, cnt = h.game->gameClock.countdown;
    h.wait(1999);
    EXPECT_FALSE(h.at("popUp").visible);
    EXPECT_EQ(h.sound.looping, "bgSound") << "the music plays on for the first two seconds";
    h.wait(1);
    EXPECT_TRUE(h.at("popUp").visible);
    EXPECT_EQ(h.sound.looping, "");
    h.wait(10'000);
    EXPECT_EQ(h.game->gameClock.seconds, t);
    EXPECT_EQ(h.game->gameClock.countdown, cnt);
    h.press("Right_btn");
    EXPECT_EQ(h.top().currentLabel(), "main") << "the notice covers the wall";

    // Cleared so that played holds only what the return sets off. The "stop" before the loop is
    // what makes the music start over.
    h.sound.played.clear();
    h.network.setConnected(true);
    EXPECT_FALSE(h.at("popUp").visible);
    EXPECT_FALSE(h.rec().monVal);
    EXPECT_EQ(h.sound.played, (std::vector<std::string>{"stop", "loop:bgSound"})) << "music from its beginning";
    h.wait(1000);
    EXPECT_EQ(h.game->gameClock.seconds, t + 1);
}

// The 1500 ms offline are not counted, so five seconds of play afterwards give exactly 5. That
// wait also runs well past the two-second mark, where a notice still pending from the loss would
// have appeared.
TEST(Connectivity, ComingBackWithinTwoSecondsLeavesNothing) {
    GameHarness h;
    h.toMain();
    h.network.setConnected(false);
    h.wait(1500);
    EXPECT_EQ(h.game->gameClock.seconds, 0) << "held while lost";
    h.network.setConnected(true);
    h.wait(5000);
    EXPECT_FALSE(h.at("popUp").visible);
    EXPECT_FALSE(h.rec().monVal);
    EXPECT_EQ(h.sound.looping, "bgSound");
    EXPECT_EQ(h.game->gameClock.seconds, 5);
}

// Outside a game a loss only turns online false. Entering a game does not look at that flag, so
// the clock runs to 5; the second setConnected(false) changes nothing in the network but still
// counts as an event, and raises monVal.
TEST(Connectivity, LossBeforeAGameIsEnteredShowsNothing) {
    GameHarness h;
    h.start();
    h.wait(7000);
    h.network.setConnected(false);  // on the play page
    h.wait(3000);
    EXPECT_FALSE(h.rec().monVal);
    EXPECT_FALSE(h.game->connectivity.online);
    h.click("play_btn");
    h.click("next_btn");
    h.wait(5000);
    EXPECT_FALSE(h.at("popUp").visible) << "nothing until the next change or re-check";
    EXPECT_EQ(h.game->gameClock.seconds, 5);
    h.network.setConnected(false);
    EXPECT_TRUE(h.rec().monVal);
}

// The clock has two separate holds. The return lifts the one from the network, and the open menu
// keeps the other.
TEST(Connectivity, RestoringWhileTheMenuIsOpenRestartsMusicButTheMenuHoldsTheClock) {
    GameHarness h;
    h.toMain();
    h.network.setConnected(false);
    h.wait(2000);
    h.game->menu.openMenu();
    h.network.setConnected(true);
    EXPECT_FALSE(h.at("popUp").visible);
    EXPECT_EQ(h.sound.looping, "bgSound");
    const std::int64_t t = h.game->gameClock.seconds;
    h.wait(3000);
    EXPECT_EQ(h.game->gameClock.seconds, t);
}

TEST(Connectivity, ReturnDuringPlayOnAndroidRebuildsTheBanner) {
    GameHarness h("android");
    h.toMain();
    h.network.setConnected(false);
    // Marks the end of the log before the return, so that the banner calls made on entering the
    // game stay out of the comparison.
    const size_t from = h.ads.log().size();
    h.network.setConnected(true);
    std::vector<std::string> after(h.ads.log().begin() + static_cast<long>(from), h.ads.log().end());
    EXPECT_EQ(after, (std::vector<std::string>{"disposeBanner", "createBanner keyhole-banner", "loadBanner"}));
}

// Retry puts the notice on frame 2 while it looks again; still offline, it is back on frame 1 two
// seconds later.
TEST(Connectivity, RecheckClipLooksAgainFromTheNotice) {
    GameHarness h;
    h.toMain();
    h.network.setConnected(false);
    h.wait(2000);
    ASSERT_TRUE(h.at("popUp").visible);
    h.click("popUp/retry_btn");  // still offline: the notice comes back
    EXPECT_EQ(h.at("popUp").currentFrame(), 2);
    h.wait(2000);
    EXPECT_TRUE(h.at("popUp").visible);
    EXPECT_EQ(h.at("popUp").currentFrame(), 1);
    // Setting the list directly raises no event, unlike setConnected, so only the second retry can
    // find the connection.
    h.network.list = {{"wlan0", true}};  // back, with no change event
    h.click("popUp/retry_btn");
    EXPECT_FALSE(h.at("popUp").visible);
    EXPECT_FALSE(h.rec().monVal);
    EXPECT_EQ(h.sound.looping, "bgSound");
}

TEST(Connectivity, CheckReadsTheActiveFlagsInOrder) {
    struct Case {
        const char* what;
        bool offered;
        std::vector<NetworkInterface> list;
        bool before, after;
    };
    // Where a row expects a change, before is the opposite of after. In the last row the listed
    // interface is active, so reading it despite offered being false would give true.
    const Case cases[] = {
        {"first active wins", true, {{"eth0", false}, {"wlan0", true}}, false, true},
        {"active then inactive", true, {{"wlan0", true}, {"eth0", false}}, false, true},
        {"all inactive", true, {{"eth0", false}, {"wlan0", false}}, true, false},
        {"no interface keeps the value", true, {}, true, true},
        {"no interface keeps false", true, {}, false, false},
        {"no information keeps the value", false, {{"wlan0", true}}, false, false},
    };
    for (const Case& c : cases) {
        GameHarness h;
        h.start();
        h.network.offered = c.offered;
        h.network.list = c.list;
        // Set after start, so that whatever the start did to online cannot decide the result.
        h.game->connectivity.online = c.before;
        h.game->connectivity.check();
        EXPECT_EQ(h.game->connectivity.online, c.after) << c.what;
    }
}

// With no information offered, check keeps online as it was, here false. Even an event that says
// connected is therefore taken as a loss and brings the notice after the usual two seconds.
TEST(Connectivity, WithoutNetworkInformationTheFirstChangeInAGameShowsTheNotice) {
    GameHarness h;
    h.network.offered = false;
    h.toMain();
    EXPECT_FALSE(h.game->connectivity.online);
    h.network.setConnected(true);  // any change event
    EXPECT_TRUE(h.rec().monVal);
    h.wait(2000);
    EXPECT_TRUE(h.at("popUp").visible);
}

}  // namespace kh::test
