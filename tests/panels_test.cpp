// Close-up panels: the openers slide the page in, the closer slides it out,
// and nothing can be pressed while they move.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>

#include "rooms/panels.h"
#include "rooms_fixture.h"

namespace kh::test {
namespace {

// Opening takes 0.4 s + 0.2 s, closing 0.4 s + 0.4 s.
void openWith(GameHarness& h, const std::string& opener) {
    h.click(opener + "/mc");
    // The slide of 400 ms and the 200 ms of the bar make 600, with 50 to spare.
    h.wait(650);
}

TEST(Panels, OpenerSlidesThePageInThenTheBarAndShowsItsPage) {
    GameHarness h;
    h.toMain();
    Clip& p1 = h.at("panel1");
    Clip& p2 = h.at("panel2");
    EXPECT_EQ(p1.x, 1400);
    EXPECT_EQ(p2.y, 800);

    h.click("holder/dor/opener_118/mc");  // the framed plan by the door
    EXPECT_TRUE(h.rec().ZoomClicked);
    EXPECT_FALSE(h.game->input.allowed());
    EXPECT_EQ(p1.currentFrame(), 1);
    EXPECT_DOUBLE_EQ(p1.alpha, 0.4);
    // One millisecond before the page arrives; the wait of 1 below then has to land exactly on the
    // end of the slide.
    h.wait(399);
    EXPECT_EQ(p1.currentFrame(), 1) << "the page slides in for 0.4 s";
    EXPECT_GT(p1.x, 374);
    EXPECT_LT(p1.alpha, 1);
    EXPECT_DOUBLE_EQ(p2.y, 800) << "the bar waits for the page";
    h.wait(1);
    EXPECT_EQ(p1.currentFrame(), 2);
    EXPECT_DOUBLE_EQ(p1.x, 374);
    EXPECT_DOUBLE_EQ(p1.alpha, 1);
    EXPECT_FALSE(h.game->input.allowed());
    h.wait(199);
    EXPECT_EQ(p1.currentFrame(), 2) << "then the bar slides up for 0.2 s";
    EXPECT_GT(p2.y, 370);
    EXPECT_FALSE(h.game->input.allowed());
    // The 600th millisecond: the bar arrives, the page replaces the waiting look of frame 2, and
    // input comes back in the same moment.
    h.wait(1);
    EXPECT_DOUBLE_EQ(p2.y, 370);
    EXPECT_EQ(p1.currentFrame(), 4);
    EXPECT_TRUE(h.game->input.allowed());
}

TEST(Panels, TwoOpenersShowTheSamePlan) {
    GameHarness a;
    a.toMain();
    openWith(a, "holder/dor/opener_118");
    GameHarness b;
    b.toMain();
    // The second opener stands directly in the top clip and not under holder, so its path is
    // shorter.
    b.top().gotoAndStop("f8");  // the cellar passage
    openWith(b, "opener_73");
    EXPECT_EQ(a.at("panel1").currentFrame(), 4);
    EXPECT_EQ(b.at("panel1").currentFrame(), 4);
}

TEST(Panels, NothingReactsWhileThePanelMoves) {
    GameHarness h;
    h.toMain();
    h.rec().array = {5};  // the leaf tile in the strip
    h.game->strip.layOut();
    h.click("holder/dor/opener_118/mc");
    h.wait(100);
    // Three ways to react, each with its own check below: the wall button, a hotspot of the wall
    // and an icon of the strip.
    h.press("Right_btn");
    h.click("holder/dor/d1");
    h.press("pannals/content/md5");
    EXPECT_EQ(h.top().currentFrame(), 4);
    EXPECT_EQ(h.rec().TopCount, 0);
    EXPECT_FALSE(h.game->strip.isSelected(5)) << "the strip is blocked too";
    // With the 100 ms above this makes 650, so the opening is over and the closer can be clicked.
    h.wait(550);
    h.click("panel2/closer/mc");
    EXPECT_FALSE(h.rec().ZoomClicked) << "cleared at once";
    // Closing takes 800 ms, so at 700 presses must still be ignored; the later 150 brings it to
    // 850.
    h.wait(700);
    h.press("Right_btn");
    h.press("pannals/content/md5");
    EXPECT_EQ(h.top().currentFrame(), 4);
    EXPECT_FALSE(h.game->strip.isSelected(5));
    h.wait(150);
    EXPECT_TRUE(h.game->input.allowed());
    h.press("Right_btn");
    EXPECT_EQ(h.top().currentFrame(), 5);
    h.press("pannals/content/md5");
    EXPECT_TRUE(h.game->strip.isSelected(5)) << "and the strip reacts again";
}

TEST(Panels, ASecondOpenerWhileAPageIsShownChangesNothing) {
    GameHarness h;
    h.toMain();
    openWith(h, "holder/dor/opener_118");
    Clip& other = h.at("holder/dor/opener_630/mc");
    // Called directly and not through h.click(), so that the opener itself has to refuse. Input is
    // allowed at this point and does not hold it back.
    other.onClick(other);  // the brass plate, under the shown page
    EXPECT_EQ(h.at("panel1").currentFrame(), 4);
    EXPECT_TRUE(h.game->input.allowed());
    // No tween was started, so the refusal leaves nothing running that could move the panel later.
    EXPECT_EQ(h.scheduler.activeTweens(), 0u);
}

TEST(Panels, CloserSlidesTheBarOutThenThePage) {
    GameHarness h;
    h.toMain();
    openWith(h, "holder/dor/opener_630");
    Clip& p1 = h.at("panel1");
    Clip& p2 = h.at("panel2");
    EXPECT_EQ(p1.currentFrame(), 9);
    h.click("panel2/closer/mc");
    EXPECT_FALSE(h.game->input.allowed());
    h.wait(400);
    EXPECT_DOUBLE_EQ(p2.y, 800);
    // While the bar slides out the page is back on frame 2 and stays in place; its own slide fills
    // the second 400 ms.
    EXPECT_EQ(p1.currentFrame(), 2);
    EXPECT_DOUBLE_EQ(p1.x, 374);
    h.wait(400);
    EXPECT_DOUBLE_EQ(p1.x, 1400);
    EXPECT_TRUE(h.game->input.allowed());
}

TEST(Panels, CloserWithNoPanelShownStillRunsItsSteps) {
    GameHarness h;
    h.toMain();
    h.game->panels.close();
    EXPECT_FALSE(h.game->input.allowed());
    // 790 and then 20 more put the checks on either side of the 800 ms that closing takes, even
    // with both clips already outside.
    h.wait(790);
    EXPECT_FALSE(h.game->input.allowed());
    h.wait(20);
    EXPECT_TRUE(h.game->input.allowed());
    EXPECT_DOUBLE_EQ(h.at("panel1").x, 1400);
    EXPECT_DOUBLE_EQ(h.at("panel2").y, 800);
    EXPECT_EQ(h.at("panel1").currentFrame(), 2);
}

TEST(Panels, ASecondOpenStartsAgainFromTheSlidingLook) {
    GameHarness h;
    h.toMain();
    openWith(h, "holder/dor/opener_118");
    h.click("panel2/closer/mc");
    h.wait(850);
    h.click("holder/dor/opener_630/mc");
    // Closing leaves panel1 on frame 2, so the opener has to put back frame, alpha and position
    // before it slides.
    EXPECT_EQ(h.at("panel1").currentFrame(), 1);
    EXPECT_DOUBLE_EQ(h.at("panel1").alpha, 0.4);
    EXPECT_DOUBLE_EQ(h.at("panel1").x, 1400);
    h.wait(650);
    EXPECT_EQ(h.at("panel1").currentFrame(), 9);
}

// Every opener of the content stands once in the level, where a player can
// tap it, and shows its own page.
TEST(Panels, EveryOpenerCanBeTappedWhereItStandsAndShowsItsPage) {
    struct Where {
        const char* opener;
        const char* wall;
        const char* first;  // hotspot to open first, or ""
        // Path of the opener clip itself; openWith() adds the "/mc" that is clicked.
        const char* path;
        int page;  // the frame of panel1 it shows
    };
    // Two openers share page 4, so the 18 rows cover 17 pages.
    const Where where[] = {
        {"Symbol527copy14_118", "main", "", "holder/dor/opener_118", 4},
        {"Symbol527copy_73", "f8", "", "opener_73", 4},
        {"Symbol527_86", "f5", "", "holder/dor/opener_86", 5},
        {"Symbol527copy2_436", "f5", "", "holder/dor/opener_436", 6},
        {"Symbol527copy3_429", "f4", "", "holder/dor/opener_429", 7},
        {"Symbol527copy20_577", "f6", "", "holder/dor/opener_577", 8},
        {"Symbol527copy4_630", "main", "", "holder/dor/opener_630", 9},
        {"Symbol527copy6_671", "main", "holder/dor/d6", "holder/dor/m6/opener_671", 10},
        {"Symbol527copy7_795", "f10", "", "holder/dor/opener_795", 11},
        {"Symbol527copy9_556", "f9", "", "holder/dor/opener_556", 12},
        {"Symbol527copy8_546", "f6", "", "holder/dor/opener_546", 13},
        {"Symbol527copy11_566", "f7", "", "holder/dor/opener_566", 14},
        {"Symbol527copy18_164", "f2", "", "holder/dor/opener_164", 17},
        {"Symbol527copy5_693", "f10", "", "holder/dor/opener_693", 18},
        {"Symbol527copy12_643", "f9", "", "holder/dor/opener_643", 19},
        {"Symbol527copy13_181", "f9", "holder/dor/d8", "holder/dor/m8/holder/dor/opener_181", 20},
        {"Symbol527copy15_467", "f7", "", "holder/dor/opener_467", 21},
        {"Symbol527copy19_765", "f3", "", "opener_765", 22},
    };
    const ContentLibrary& lib = realContent();
    // Counts how often each class is placed as a child in the whole content. A class that is
    // placed nowhere reads as 0 and fails the check for 1.
    std::map<std::string, int> placed;
    for (auto& [name, cls] : lib.classes())
        for (auto& ch : cls.children) placed[ch.className]++;
    struct Opener {
        std::string className;
        int page;
    };
    std::vector<Opener> openers;
    std::vector<std::string> closers;
    for (auto& [name, cls] : lib.classes()) {
        // Openers are found by their behaviour, not by their names, so one that is added to the
        // content but not to the table makes the size check below fail.
        if (cls.behaviour == kPanelOpenerKind) openers.push_back({name, readOpenerPage(lib, cls)});
        if (cls.behaviour == kPanelCloserKind) closers.push_back(name);
    }
    ASSERT_EQ(openers.size(), std::size(where));
    for (auto& o : openers) {
        SCOPED_TRACE(o.className);
        EXPECT_EQ(placed[o.className], 1);
        auto w = std::find_if(std::begin(where), std::end(where),
                              [&](const Where& x) { return std::string(x.opener) == o.className; });
        ASSERT_NE(w, std::end(where));
        EXPECT_EQ(o.page, w->page);
        // A new game for each opener, so that an open panel or close-up of the round before cannot
        // get in the way.
        GameHarness h;
        h.toMain();
        h.top().gotoAndStop(w->wall);
        if (*w->first) h.click(w->first);
        // Makes sure that the path leads to the class of this row before the page it shows is
        // credited to it.
        ASSERT_EQ(h.at(w->path).className(), o.className);
        openWith(h, w->path);
        EXPECT_EQ(h.at("panel1").currentFrame(), w->page);
        EXPECT_TRUE(h.at("panel2/closer/mc").visibleOnStage());
    }
    // Has to hold before closers[0] is read in the next check.
    ASSERT_EQ(closers.size(), 1u);
    EXPECT_EQ(placed[closers[0]], 1);
}

}  // namespace
}  // namespace kh::test
