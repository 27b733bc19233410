// Room views: opening and closing close-ups, retiring hotspots, the rules of
// the strong room and the study, and reopening what a saved game left open.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "rooms_fixture.h"

namespace kh::test {
namespace {

// Plays room views through a whole game: a case puts the timeline on a wall, taps hotspots (d1, d2
// and so on) and reads the frames of their close-ups (m1, m2 and so on), where frame 2 means open.
// The game record links the steps. TopCount holds the number of the open close-up with HitClip
// beside it, ShotCount and ShotClip do the same for a view nested inside a close-up, and MArrN(n)
// lists the hotspots in play in view n. Views read the record when they come up or refresh, so
// cases that test rules or restores fill it in first.
TEST(RoomViews, HotspotOpensItsCloseUpAndTheBackButtonClosesIt) {
    GameHarness h;
    h.toMain();
    Clip& view = h.at("holder/dor");
    Clip& m1 = h.at("holder/dor/m1");
    // Opening moves m1 to the end of the child list so that it draws over its siblings. The index
    // is kept from before the tap to check that closing undoes the move.
    int place = view.childIndex(m1);
    EXPECT_FALSE(h.at("holder/Down_btn").visible);

    h.click("holder/dor/d1");
    EXPECT_EQ(m1.currentFrame(), 2);
    EXPECT_EQ(view.childIndex(m1), static_cast<int>(view.children().size()) - 1) << "drawn in front";
    EXPECT_EQ(h.at("holder/dor/d1").currentFrame(), 2);
    EXPECT_EQ(h.rec().TopCount, 1);
    EXPECT_TRUE(h.rec().HitClip);
    EXPECT_FALSE(arrowShown(h, "Right_btn"));
    EXPECT_TRUE(h.at("holder/Down_btn").visible);
    EXPECT_EQ(viewAt(h).mclip(), &m1);

    // The open close-up covers the wall: a tap on another hotspot reaches nothing.
    h.click("holder/dor/d2");
    EXPECT_EQ(h.at("holder/dor/m2").currentFrame(), 1);
    EXPECT_EQ(h.rec().TopCount, 1);
    // And a click that does land on a hotspot is ignored while one is open.
    Clip& d2 = h.at("holder/dor/d2");
    // Calling the handler directly skips the hit test that h.click goes through, so here it is the
    // view itself that must refuse.
    d2.onClick(d2);
    EXPECT_EQ(h.at("holder/dor/m2").currentFrame(), 1);

    // Drops the sounds of the earlier taps, so the comparison below sees only what the back button
    // plays.
    h.sound.played.clear();
    h.click("holder/Down_btn");
    EXPECT_EQ(h.sound.played, std::vector<std::string>{"Button"});
    EXPECT_EQ(m1.currentFrame(), 1);
    EXPECT_EQ(view.childIndex(m1), place) << "back in its own place";
    EXPECT_EQ(h.at("holder/dor/d1").currentFrame(), 1);
    EXPECT_EQ(h.rec().TopCount, 0);
    EXPECT_FALSE(h.rec().HitClip);
    EXPECT_TRUE(arrowShown(h, "Right_btn"));
    // Uses child(), which gives null for a clip that is not there; absence is the expected result
    // here, not a hidden arrow.
    EXPECT_EQ(h.top().child("Left_btn"), nullptr) << "the front door wall never presents Left";
    EXPECT_FALSE(h.at("holder/Down_btn").visible);
}

// On these two walls opening a close-up takes away the Down arrow as well as the side arrows, and
// the back button has to restore both.
TEST(RoomViews, OnlyTheStaircaseAndFireplaceViewsHideTheDownArrow) {
    for (int frame : {5, 6}) {
        GameHarness h;
        h.toMain();
        h.top().gotoAndStop(frame);
        // The arrow must be there to begin with, or finding it hidden after the tap would prove
        // nothing.
        ASSERT_TRUE(arrowShown(h, "Down_btn"));
        h.click("holder/dor/d1");
        EXPECT_FALSE(arrowShown(h, "Down_btn")) << frame;
        EXPECT_FALSE(arrowShown(h, "Left_btn")) << frame;
        h.click("holder/Down_btn");
        EXPECT_TRUE(arrowShown(h, "Down_btn")) << frame;
        EXPECT_TRUE(arrowShown(h, "Left_btn")) << frame;
    }
}

// Retiring changes the record at once but the screen only later. Between the two, TopCount is 0
// while m4 is still on frame 2, so the player can finish looking at the close-up and still has a
// back button to leave it.
TEST(RoomViews, RetiringTheOpenCloseUpKeepsItOpenUntilTheBackButton) {
    GameHarness h;
    h.toMain();
    h.top().gotoAndStop("f1");  // the staircase, room view 2
    h.click("holder/dor/d4");
    viewAt(h).retireHotspot(4);  // the cupboard's pickup was taken
    EXPECT_EQ(h.rec().TopCount, 0);
    EXPECT_FALSE(h.rec().HitClip);
    EXPECT_EQ(h.rec().MArrN(2), FlagList::ofInts({1, 2, 3}));
    EXPECT_EQ(h.at("holder/dor/m4").currentFrame(), 2) << "still on screen";
    EXPECT_TRUE(h.at("holder/Down_btn").visible);
    EXPECT_FALSE(arrowShown(h, "Right_btn"));

    // TopCount is already 0 here, so the back button has to close m4 without help from the record.
    h.click("holder/Down_btn");
    EXPECT_EQ(h.at("holder/dor/m4").currentFrame(), 1);
    EXPECT_TRUE(arrowShown(h, "Right_btn"));
    Clip& d4 = h.at("holder/dor/d4");
    EXPECT_EQ(d4.currentFrame(), 2);
    // Frame 2 alone does not show that a hotspot is retired, since one whose close-up is open is
    // on frame 2 too. The missing handler and the disabled mouse tell them apart.
    EXPECT_FALSE(d4.onClick);
    EXPECT_FALSE(d4.mouseEnabled);

    // Leaving the wall and coming back: still retired.
    h.press("Left_btn");
    h.press("Right_btn");
    EXPECT_EQ(h.at("holder/dor/d4").currentFrame(), 2);
    EXPECT_TRUE(h.top().find("holder/dor/d4")->subtreeBounds(true).empty()) << "nothing to tap";
}

// Once a retire has cleared the record, the view accepts another hotspot although the first
// close-up is still up. The second handler is called directly because the open close-up lies over
// the wall.
TEST(RoomViews, AfterARetireASecondCloseUpOpensAndTheBackButtonClosesBoth) {
    GameHarness h;
    h.toMain();
    h.top().gotoAndStop("f1");
    h.click("holder/dor/d4");
    viewAt(h).retireHotspot(4);
    Clip& d2 = h.at("holder/dor/d2");
    d2.onClick(d2);  // the view takes the click now that no close-up is recorded open
    EXPECT_EQ(h.at("holder/dor/m2").currentFrame(), 2);
    EXPECT_EQ(h.at("holder/dor/m4").currentFrame(), 2);
    EXPECT_EQ(h.rec().TopCount, 2);
    h.click("holder/Down_btn");
    EXPECT_EQ(h.at("holder/dor/m2").currentFrame(), 1);
    // TopCount held only 2 before the close, yet m4 is closed too, so closing cannot go by the
    // recorded number alone.
    EXPECT_EQ(h.at("holder/dor/m4").currentFrame(), 1);
    EXPECT_EQ(h.rec().TopCount, 0);
    EXPECT_TRUE(arrowShown(h, "Right_btn"));
}

// closeKeepingFrames does the back button's work on the record and the arrows but leaves the
// pictures alone. The setup has two close-ups up, m4 retired and m2 recorded, to show that neither
// goes back to frame 1.
TEST(RoomViews, ClosingKeepingFramesLeavesEveryCloseUpOnItsFrame) {
    GameHarness h;
    h.toMain();
    h.top().gotoAndStop("f1");
    h.click("holder/dor/d4");
    viewAt(h).retireHotspot(4);
    Clip& d2 = h.at("holder/dor/d2");
    d2.onClick(d2);
    viewAt(h).closeKeepingFrames();
    EXPECT_EQ(h.at("holder/dor/m2").currentFrame(), 2);
    EXPECT_EQ(h.at("holder/dor/m4").currentFrame(), 2);
    EXPECT_EQ(h.rec().TopCount, 0);
    EXPECT_FALSE(h.rec().HitClip);
    EXPECT_TRUE(arrowShown(h, "Right_btn"));
    EXPECT_TRUE(arrowShown(h, "Down_btn"));
    EXPECT_FALSE(h.at("holder/Down_btn").visible);
}

TEST(RoomViews, PutInPlayOffersAHotspot) {
    GameHarness h;
    h.toMain();
    Clip& d3 = h.at("holder/dor/d3");
    EXPECT_EQ(d3.currentFrame(), 2) << "the crest niche is not offered at first";
    EXPECT_FALSE(d3.onClick);
    viewAt(h).putInPlay(3);
    // The new number goes on the end of the list, not into numeric order: 3 follows 7.
    EXPECT_EQ(h.rec().MArrN(1), FlagList::ofInts({1, 2, 4, 5, 6, 7, 3}));
    EXPECT_EQ(d3.currentFrame(), 1);
    h.click("holder/dor/d3");
    EXPECT_EQ(h.at("holder/dor/m3").currentFrame(), 2);
    EXPECT_EQ(h.rec().TopCount, 3);
}

// Retiring a number that is not in the list leaves the list as it was, but in most cases here it
// matters for the open close-up. On frames 4 and 5 TopCount and HitClip are reset, while on frames
// 11 and 8 they outlive the call.
TEST(RoomViews, RetiringANumberNotInPlayClearsTheRecordExceptInViewsEightAndNine) {
    struct Case {
        int frame;
        int hotspot;
        bool cleared;
    };
    const Case cases[] = {{4, 1, true}, {5, 2, true}, {11, 2, false}, {8, 3, false}};
    for (auto& c : cases) {
        GameHarness h;
        h.toMain();
        h.top().gotoAndStop(c.frame);
        h.click("holder/dor/d" + std::to_string(c.hotspot));
        // A copy, so that the check after the call does not compare the list with itself.
        FlagList before = viewAt(h).list();
        // 99 is in no view's list. On frame 4, for example, d1 is open with TopCount 1; the call
        // leaves the list alone and takes TopCount to 0.
        viewAt(h).retireHotspot(99);
        EXPECT_EQ(viewAt(h).list(), before) << c.frame;
        EXPECT_EQ(h.rec().TopCount == 0, c.cleared) << c.frame;
        EXPECT_EQ(!h.rec().HitClip, c.cleared) << c.frame;
    }
}

// Hotspot 8 goes when puzzle 8 is "Done", object 42 is 0 and BlackArr entry 2 is 0. Hotspot 7 asks
// for the same puzzle with object 40 and WhiteArr entry 2, and hotspot 1 for objects 32 and 33
// with no puzzle. Cases that leave out one condition must keep all eight hotspots.
TEST(RoomViews, StrongRoomRulesRetireTheirHotspotsOnlyWhenEveryConditionHolds) {
    struct Case {
        const char* what;
        std::function<void(GameRecord&)> setup;
        std::vector<std::int64_t> list;
    };
    // Some setups below capture this by reference, so it has to be declared before them and
    // outlive the loop that runs them.
    auto puzzle8 = [](GameRecord& v) { v.PuzzleArr.set(8, std::string("Done")); };
    const Case cases[] = {
        {"nothing done", [](GameRecord&) {}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"black cabinet emptied",
         [&](GameRecord& v) {
             puzzle8(v);
             v.ObjArr.set(42, std::int64_t{0});
             v.BlackArr.set(2, std::int64_t{0});
         },
         {1, 2, 3, 4, 5, 6, 7}},
        {"black cabinet without puzzle 8",
         [](GameRecord& v) {
             v.ObjArr.set(42, std::int64_t{0});
             v.BlackArr.set(2, std::int64_t{0});
         },
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"both cabinets emptied",
         [&](GameRecord& v) {
             puzzle8(v);
             v.ObjArr.set(42, std::int64_t{0});
             v.BlackArr.set(2, std::int64_t{0});
             v.ObjArr.set(40, std::int64_t{0});
             v.WhiteArr.set(2, std::int64_t{0});
         },
         {1, 2, 3, 4, 5, 6}},
        {"brass cabinet with the moonstone still there",
         [&](GameRecord& v) {
             puzzle8(v);
             v.ObjArr.set(40, std::int64_t{0});
         },
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"lockbox rewards taken",
         [](GameRecord& v) {
             v.ObjArr.set(32, std::int64_t{0});
             v.ObjArr.set(33, std::int64_t{0});
         },
         {2, 3, 4, 5, 6, 7, 8}},
        {"one lockbox reward taken", [](GameRecord& v) { v.ObjArr.set(32, std::int64_t{0}); }, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (auto& c : cases) {
        GameHarness h;
        h.toMain();
        // The record is filled in before the wall is shown, because the rules are applied as the
        // view comes up.
        c.setup(h.rec());
        h.top().gotoAndStop("f9");
        std::vector<std::int64_t> inPlayNow;
        // Entry 0 of a list is a placeholder, so hotspots are read from index 1: a full list of
        // eight has nine entries.
        for (std::size_t i = 1; i < h.rec().MArrN(8).size(); ++i) inPlayNow.push_back(h.rec().MArrN(8).intAt(i));
        EXPECT_EQ(inPlayNow, c.list) << c.what;
        for (int k = 1; k <= 8; ++k) {
            bool inPlay = std::find(c.list.begin(), c.list.end(), k) != c.list.end();
            EXPECT_EQ(h.at("holder/dor/d" + std::to_string(k)).currentFrame(), inPlay ? 1 : 2) << c.what << " d" << k;
        }
        // The rules retire hotspots here with no close-up open, and that must not leave the arrows
        // hidden.
        EXPECT_TRUE(arrowShown(h, "Right_btn")) << c.what;
    }
}

// Writing to the record does not retire anything by itself. The wall is already showing when the
// conditions come true, so hotspots 7 and 8 stay until something refreshes the view, and then both
// go in the same refresh.
TEST(RoomViews, StrongRoomRulesApplyAtTheNextRefreshWithoutAnyCloseUpOpen) {
    GameHarness h;
    h.toMain();
    h.top().gotoAndStop("f9");
    h.rec().PuzzleArr.set(8, std::string("Done"));
    for (int obj : {42, 40}) h.rec().ObjArr.set(static_cast<std::size_t>(obj), std::int64_t{0});
    h.rec().BlackArr.set(2, std::int64_t{0});
    h.rec().WhiteArr.set(2, std::int64_t{0});
    EXPECT_EQ(h.at("holder/dor/d8").currentFrame(), 1) << "not before the next refresh";
    // d2 has no part in the rules; opening and closing it is just a way to cause a refresh.
    h.click("holder/dor/d2");
    h.click("holder/Down_btn");  // the close refreshes the view
    EXPECT_EQ(h.rec().MArrN(8), FlagList::ofInts({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(h.at("holder/dor/d8").currentFrame(), 2);
    EXPECT_EQ(h.at("holder/dor/d7").currentFrame(), 2);
    EXPECT_EQ(h.rec().TopCount, 0);
}

// Each of objects 9 to 17 is left in the world in turn with the other eight taken, and each one
// alone must keep hotspot 7. With left at 18 the skip matches no object, so all nine are taken and
// the hotspot goes.
TEST(RoomViews, StudyKeepsTheNineDoorCabinetWhileAnyCoveredPickupIsInTheWorld) {
    for (int left = 9; left <= 18; ++left) {  // 18: every object taken
        // A new game for each round, since objects set to 0 in one round would still count as
        // taken in the next.
        GameHarness h;
        h.toMain();
        h.rec().PuzzleArr.set(11, std::string("Done"));
        h.rec().PuzzleArr.set(12, std::string("Done"));
        for (int obj = 9; obj <= 17; ++obj)
            if (obj != left) h.rec().ObjArr.set(static_cast<std::size_t>(obj), std::int64_t{0});
        h.top().gotoAndStop("f10");
        EXPECT_EQ(h.rec().MArrN(9).containsFrom1(7), left != 18) << "object " << left << " still there";
    }
    // The opposite gap: all nine objects are taken but only puzzle 11 is done, so the unsolved
    // puzzle 12 is what keeps the hotspot.
    GameHarness h;
    h.toMain();
    h.rec().PuzzleArr.set(11, std::string("Done"));
    for (int obj = 9; obj <= 17; ++obj) h.rec().ObjArr.set(static_cast<std::size_t>(obj), std::int64_t{0});
    h.top().gotoAndStop("f10");
    EXPECT_TRUE(h.rec().MArrN(9).containsFrom1(7)) << "puzzle 12 not solved";
}

TEST(RoomViews, ContinuedGameReopensTheCloseUpWithTheArrowsHidden) {
    GameHarness h;
    // The callback writes the record as a game left with close-up 2 open would hold it. No hotspot
    // is tapped in this test, so what is on screen afterwards comes from the restore.
    continueOn(h, 5, [](GameRecord& v) {
        v.TopCount = 2;
        v.HitClip = true;
    });
    EXPECT_EQ(h.at("holder/dor/m2").currentFrame(), 2);
    EXPECT_EQ(h.at("holder/dor/d2").currentFrame(), 2);
    EXPECT_FALSE(arrowShown(h, "Right_btn"));
    EXPECT_FALSE(arrowShown(h, "Left_btn"));
    EXPECT_FALSE(arrowShown(h, "Down_btn"));
    EXPECT_TRUE(h.at("holder/Down_btn").visible);
    // The restored close-up has to close like a tapped one, bringing back arrows that the restore
    // had hidden.
    h.click("holder/Down_btn");
    EXPECT_EQ(h.at("holder/dor/m2").currentFrame(), 1);
    EXPECT_TRUE(arrowShown(h, "Right_btn"));
    EXPECT_TRUE(arrowShown(h, "Left_btn"));
    EXPECT_TRUE(arrowShown(h, "Down_btn"));
}

// Two levels are restored at once: TopCount opens m8 on the wall and ShotCount opens m2 in the
// view inside it. Only the innermost back button may show, so that the player closes the levels
// from the inside out.
TEST(RoomViews, ContinuedGameWithANestedCloseUpOpenShowsOnlyTheNestedBackButton) {
    GameHarness h;
    continueOn(h, 11, [](GameRecord& v) {
        v.TopCount = 8;  // the black lacquer cabinet
        v.HitClip = true;
        v.ShotCount = 2;  // its animal box
        v.ShotClip = true;
    });
    // The close-up contains a holder of its own, with its own dor and Down_btn, so the same names
    // occur at both levels and only the path tells them apart.
    const std::string inner = "holder/dor/m8/holder";
    EXPECT_EQ(h.at("holder/dor/m8").currentFrame(), 2);
    EXPECT_EQ(h.at(inner + "/dor/m2").currentFrame(), 2);
    EXPECT_FALSE(h.at("holder/Down_btn").visible);
    EXPECT_TRUE(h.at(inner + "/Down_btn").visible);
    EXPECT_FALSE(arrowShown(h, "Right_btn"));
    EXPECT_FALSE(arrowShown(h, "Left_btn"));

    h.click(inner + "/Down_btn");
    EXPECT_EQ(h.at(inner + "/dor/m2").currentFrame(), 1);
    EXPECT_EQ(h.at("holder/dor/m8").currentFrame(), 2) << "back in the outer close-up";
    EXPECT_TRUE(h.at("holder/Down_btn").visible);
    EXPECT_FALSE(h.at(inner + "/Down_btn").visible);
    EXPECT_FALSE(arrowShown(h, "Right_btn")) << "the outer close-up is still open";
    EXPECT_EQ(h.rec().ShotCount, 0);
    EXPECT_FALSE(h.rec().ShotClip);
    EXPECT_EQ(h.rec().TopCount, 8);

    h.click("holder/Down_btn");
    EXPECT_EQ(h.at("holder/dor/m8").currentFrame(), 1);
    EXPECT_TRUE(arrowShown(h, "Right_btn"));
    EXPECT_TRUE(arrowShown(h, "Left_btn"));
}

// The nested view keeps its open close-up in ShotCount and ShotClip, apart from the outer pair.
// Retiring nested hotspot 3 therefore resets those two and removes 3 from list 12, while TopCount
// stays at 7 because the brass cabinet is still open.
TEST(RoomViews, NestedViewHotspotsOpenAndCloseInsideTheOuterCloseUp) {
    GameHarness h;
    h.toMain();
    h.top().gotoAndStop("f9");
    h.click("holder/dor/d7");  // the brass cabinet
    const std::string inner = "holder/dor/m7/holder";
    EXPECT_FALSE(h.at(inner + "/Down_btn").visible);
    h.click(inner + "/dor/d3");
    EXPECT_EQ(h.at(inner + "/dor/m3").currentFrame(), 2);
    EXPECT_EQ(h.rec().ShotCount, 3);
    EXPECT_TRUE(h.rec().ShotClip);
    EXPECT_FALSE(h.at("holder/Down_btn").visible);
    viewAt(h, inner + "/dor").retireHotspot(3);  // a nested retire always clears the record
    EXPECT_EQ(h.rec().ShotCount, 0);
    EXPECT_FALSE(h.rec().ShotClip);
    EXPECT_EQ(h.rec().MArrN(12), FlagList::ofInts({1, 2}));
    EXPECT_EQ(h.rec().TopCount, 7) << "the outer record stays";
    // ShotCount is already 0, but the inner back button must still close m3 and hand over to the
    // outer one.
    h.click(inner + "/Down_btn");
    EXPECT_TRUE(h.at("holder/Down_btn").visible);
    EXPECT_EQ(h.at(inner + "/dor/d3").currentFrame(), 2);
}

// A saved TopCount is honoured only if that hotspot is still in the view's list once the rules
// have been applied. Otherwise the wall must come up as usual, since hidden arrows with no back
// button would leave the player no way off it.
TEST(RoomViews, RestoreOfAHotspotNoLongerInPlayOpensNothing) {
    struct Case {
        int frame;
        std::int64_t topCount;
        std::function<void(GameRecord&)> extra;
    };
    const Case cases[] = {
        {4, 3, [](GameRecord&) {}},  // the crest niche before it is put into play
        {11, 7, [](GameRecord& v) {  // the brass cabinet, emptied after it was left open
             // These three values meet the strong room's conditions for hotspot 7, so it is
             // retired before TopCount 7 could reopen it.
             v.PuzzleArr.set(8, std::string("Done"));
             v.ObjArr.set(40, std::int64_t{0});
             v.WhiteArr.set(2, std::int64_t{0});
         }},
    };
    for (auto& c : cases) {
        GameHarness h;
        continueOn(h, c.frame, [&](GameRecord& v) {
            v.TopCount = c.topCount;
            v.HitClip = true;
            c.extra(v);
        });
        EXPECT_EQ(h.at("holder/dor/m" + std::to_string(c.topCount)).currentFrame(), 1) << c.frame;
        EXPECT_FALSE(h.at("holder/Down_btn").visible) << c.frame;
        EXPECT_TRUE(arrowShown(h, "Right_btn")) << c.frame;
    }
}

// View 3 has a single hotspot, so 9 names nothing. It stands at entry 1 because entry 0 is the
// placeholder. The bad entry must not stop the valid 1 behind it from working.
TEST(RoomViews, AListEntryNamingNoHotspotIsReportedAndLeftOut) {
    GameHarness h;
    // Capture starts before the game continues, because the report may come as soon as the view
    // first reads its list.
    testing::internal::CaptureStderr();
    continueOn(h, 6, [](GameRecord& v) {
        v.MArrN(3) = FlagList::ofInts({9, 1});
    });
    // Makes the view read the bad entry again, which must not repeat the report.
    viewAt(h).refresh();
    std::string err = testing::internal::GetCapturedStderr();
    const std::string line = "MArr3 entry 1 = 9 names no hotspot";
    ASSERT_NE(err.find(line), std::string::npos) << err;
    // The first and last match are at the same position only if the line occurs once.
    EXPECT_EQ(err.find(line), err.rfind(line)) << "reported once: " << err;
    EXPECT_EQ(h.at("holder/dor/d1").currentFrame(), 1);
    h.click("holder/dor/d1");
    EXPECT_EQ(h.at("holder/dor/m1").currentFrame(), 2);
}

}  // namespace
}  // namespace kh::test
