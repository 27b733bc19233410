// The walls: what each room frame's entry sets, and the arrows between walls.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "rooms_fixture.h"

namespace kh::test {
namespace {

// This text is both planted in the three targets before a frame is entered and used as the
// expected value where the frame offers no arrow. Finding it again afterwards shows that the entry
// left that target alone.
constexpr const char* kUnset = "(unset)";

// For zoomCount and lastFrame, true means the entry writes its own label or frame number, and
// false means the planted value must survive. Frame 5 keeps the old label and frame 13 keeps the
// old frame number.
struct WallCase {
    int frame;
    const char* right;  // kUnset: the frame does not offer the arrow
    const char* left;
    const char* down;
    bool zoomCount;
    bool lastFrame;
};

TEST(Walls, EntryOfEachRoomFrameSetsItsArrowsAndRecordsTheWall) {
    const WallCase cases[] = {
        {4, "f1", kUnset, kUnset, true, true},   {5, "f2", "main", "f5", false, true},
        {6, "f4", "f1", "f3", true, true},       {7, "f4", "f2", kUnset, true, true},
        {8, "f5", "f2", kUnset, true, true},     {9, "f6", "f1", kUnset, true, true},
        {10, "f7", "main", kUnset, true, true},  {11, "f8", "main", kUnset, true, true},
        {12, "f10", "f5", kUnset, true, true},   {13, "f9", "f8", kUnset, true, false},
    };
    for (auto& c : cases) {
        GameHarness h;
        h.toMain();
        h.top().gotoAndStop(3);  // off the walls, so the next entry builds the frame afresh
        Game& a = *h.game;
        // The planting has to follow toMain, because entering frame 4 writes these same targets
        // and records.
        a.walls.rightTarget = a.walls.leftTarget = a.walls.downTarget = kUnset;
        h.rec().ZoomCount = "before";
        h.rec().lastFrame = 99;
        // The saved frame is held apart from the record's lastFrame, so both get the 99 and both
        // are checked.
        a.saveSlot.storeLastFrame(99);
        h.top().gotoAndStop(c.frame);
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        EXPECT_EQ(h.top().currentFrame(), c.frame);
        EXPECT_FALSE(h.top().playing());
        EXPECT_EQ(a.walls.rightTarget, c.right);
        EXPECT_EQ(a.walls.leftTarget, c.left);
        EXPECT_EQ(a.walls.downTarget, c.down);
        EXPECT_EQ(h.rec().ZoomCount, c.zoomCount ? h.top().currentLabel() : "before");
        EXPECT_EQ(h.rec().lastFrame, c.lastFrame ? c.frame : 99);
        EXPECT_EQ(a.saveSlot.storedLastFrame(), c.lastFrame ? c.frame : 99);
        // A frame presents exactly the arrows it offers.
        EXPECT_EQ(arrowShown(h, "Right_btn"), std::string(c.right) != kUnset);
        EXPECT_EQ(arrowShown(h, "Left_btn"), std::string(c.left) != kUnset);
        EXPECT_EQ(arrowShown(h, "Down_btn"), std::string(c.down) != kUnset);
    }
}

// Frame 14 writes nothing, so every value expected here was left by frame 6. downTarget still
// reads "f3" although the Down arrow is hidden.
TEST(Walls, HearthNookChangesNoTargetNoArrowAndNoRecord) {
    GameHarness h;
    h.toMain();
    h.top().gotoAndStop("f2");  // frame 6, the fireplace
    h.press("Down_btn");
    ASSERT_EQ(h.top().currentFrame(), 14);
    EXPECT_EQ(h.game->walls.rightTarget, "f4");
    EXPECT_EQ(h.game->walls.leftTarget, "f1");
    EXPECT_EQ(h.game->walls.downTarget, "f3");
    EXPECT_EQ(h.rec().ZoomCount, "f2");
    EXPECT_EQ(h.rec().lastFrame, 6);
    EXPECT_EQ(h.game->saveSlot.storedLastFrame(), 6);
    EXPECT_TRUE(arrowShown(h, "Right_btn"));
    EXPECT_TRUE(arrowShown(h, "Left_btn"));
    EXPECT_FALSE(arrowShown(h, "Down_btn"));
    EXPECT_EQ(h.top().child("holder"), nullptr) << "no room view on this wall";
    // The press works only because the right target set on entering "f2" is still in place.
    h.press("Right_btn");
    EXPECT_EQ(h.top().currentLabel(), "f4");
}

// Entering frame 5 records the frame number but not the label, so the two records disagree here: 5
// against "main".
TEST(Walls, StaircaseKeepsTheLabelOfTheWallBefore) {
    GameHarness h;
    h.toMain();
    h.press("Right_btn");
    EXPECT_EQ(h.top().currentLabel(), "f1");
    EXPECT_EQ(h.rec().ZoomCount, "main");
    EXPECT_EQ(h.rec().lastFrame, 5);
}

// Frame 13 records its label "f8" but not its frame number. The save therefore still holds 11, and
// continuing lands there instead of in the passage.
TEST(Walls, ContinueAfterTheCellarPassageReturnsToTheStrongRoom) {
    GameHarness h;
    h.toMain();
    h.top().gotoAndStop("f9");  // the strong room, frame 11
    h.press("Right_btn");
    ASSERT_EQ(h.top().currentFrame(), 13);
    EXPECT_EQ(h.rec().ZoomCount, "f8");
    EXPECT_EQ(h.rec().lastFrame, 11);
    h.game->deactivate();          // the app goes to the background here
    h.top().gotoAndStop("playpage");
    ASSERT_EQ(h.at("loadbtn").currentFrame(), 2);
    h.click("loadbtn");
    EXPECT_EQ(h.top().currentFrame(), 11);
}

TEST(Walls, ArrowsReactToThePressAndSayButton) {
    struct Case {
        const char* arrow;
        const char* to;
    };
    // The staircase offers all three.
    for (auto c : {Case{"Right_btn", "f2"}, Case{"Left_btn", "main"}, Case{"Down_btn", "f5"}}) {
        SCOPED_TRACE(c.arrow);
        GameHarness h;
        h.toMain();
        h.top().gotoAndStop("f1");
        // The bounds are read before the press because the wall reached may lack the same arrow:
        // Left_btn leads to "main", which offers only Right_btn.
        Rect b = h.at(c.arrow).stageBounds();
        h.sound.played.clear();
        h.game->scene.pointerDown(b.x + 5, b.y + 5);
        EXPECT_EQ(h.top().currentLabel(), c.to) << "no release needed";
        EXPECT_EQ(h.sound.played, std::vector<std::string>{"Button"});
        // The release falls on the same spot and must not count as a second press, which would
        // move on from the wall just reached.
        h.game->scene.pointerUp(b.x + 5, b.y + 5);
        EXPECT_EQ(h.top().currentLabel(), c.to);
    }
}

TEST(Walls, AnArrowWithoutATargetLabelStaysOnTheWall) {
    GameHarness h;
    h.toMain();
    // Entering "main" sets this target to "f1", so it is replaced only after toMain. The click
    // sound is still expected although no wall change follows.
    h.game->walls.rightTarget = "nowhere";
    h.sound.played.clear();
    h.press("Right_btn");
    EXPECT_EQ(h.top().currentFrame(), 4);
    EXPECT_EQ(h.sound.played, std::vector<std::string>{"Button"});
}

// The arrows of the level: where each presented arrow leads, by frame.
struct Exit {
    const char* arrow;
    int to;
};
// Labels do not follow frame numbers: "f9" is frame 11 and "f10" is frame 8. Three arrows lead
// back to their own wall: Right on 9 and 10, and Left on 13. Each row lists its arrows in the
// order Right, Left, Down, because the walk compares them in sequence with presentedArrows.
const std::map<int, std::vector<Exit>>& levelArrows() {
    static const std::map<int, std::vector<Exit>> m{
        {4, {{"Right_btn", 5}}},
        {5, {{"Right_btn", 6}, {"Left_btn", 4}, {"Down_btn", 7}}},
        {6, {{"Right_btn", 12}, {"Left_btn", 5}, {"Down_btn", 14}}},
        {7, {{"Right_btn", 12}, {"Left_btn", 6}}},
        {8, {{"Right_btn", 7}, {"Left_btn", 6}}},
        {9, {{"Right_btn", 9}, {"Left_btn", 5}}},
        {10, {{"Right_btn", 10}, {"Left_btn", 4}}},
        {11, {{"Right_btn", 13}, {"Left_btn", 4}}},
        {12, {{"Right_btn", 8}, {"Left_btn", 7}}},
        {13, {{"Right_btn", 11}, {"Left_btn", 13}}},
        {14, {{"Right_btn", 12}, {"Left_btn", 5}}},
    };
    return m;
}

// How to stand on a wall: where the walk started, then the arrows pressed.
struct Route {
    std::string start;
    std::vector<std::string> presses;
};

// A route begins with a jump, so it can be replayed from whichever wall the walk last stood on.
void follow(GameHarness& h, const Route& r) {
    h.top().gotoAndStop(r.start);
    for (auto& p : r.presses) h.press(p);
}

std::vector<std::string> presentedArrows(GameHarness& h) {
    std::vector<std::string> out;
    for (const char* a : {"Right_btn", "Left_btn", "Down_btn"})
        if (arrowShown(h, a)) out.push_back(a);
    return out;
}

// Every hotspot in play opens its close-up, and the back button returns to
// the wall with its arrows; nested views are opened inside their close-up.
void openEveryHotspot(GameHarness& h, const std::string& holder, const std::vector<std::string>& arrows) {
    RoomView& view = viewAt(h, holder + "/dor");
    std::vector<std::int64_t> inPlay;
    // Entry 0 is skipped as no hotspot. The numbers are copied out first, so the loop below does
    // not depend on the view's list while close-ups open and close.
    for (std::size_t i = 1; i < view.list().size(); ++i) inPlay.push_back(view.list().intAt(i));
    for (std::int64_t k : inPlay) {
        std::string d = holder + "/dor/d" + std::to_string(k), m = holder + "/dor/m" + std::to_string(k);
        SCOPED_TRACE(m);
        h.click(d);
        ASSERT_EQ(h.at(m).currentFrame(), 2);
        // With a close-up open the wall's arrows must be gone; this is not demanded of nested
        // views.
        EXPECT_TRUE(presentedArrows(h).empty() || view.row().nested);
        EXPECT_TRUE(h.at(holder + "/Down_btn").visibleOnStage());
        if (Clip* inner = h.at(m).child("holder")) {
            (void)inner;
            // Hotspot 3 of "holder" would recurse into holder/dor/m3/holder, and the recursion
            // ends at a close-up without a holder of its own. The arrow list can be empty because
            // it is compared only for views that are not nested.
            openEveryHotspot(h, m + "/holder", {});
            EXPECT_TRUE(h.at(holder + "/Down_btn").visibleOnStage());
        }
        h.click(holder + "/Down_btn");
        EXPECT_EQ(h.at(m).currentFrame(), 1);
        EXPECT_FALSE(h.at(holder + "/Down_btn").visible);
        if (!view.row().nested) {
            EXPECT_EQ(presentedArrows(h), arrows);
        }
    }
}

TEST(LevelWalk, ArrowsReachEveryWallAndEveryHotspotOpensAndCloses) {
    GameHarness h;
    h.toMain();
    std::map<int, Route> reached;
    std::vector<int> queue;
    // "main" by the arrows; the back region through its three passage links.
    for (const char* start : {"main", "f6", "f7", "f8"}) {
        h.top().gotoAndStop(start);
        int f = h.top().currentFrame();
        // The first route found to a frame is kept. "main" is queued first, so frame 5 is recorded
        // as reached from there, although the Left arrow of "f6" also leads to it.
        if (!reached.count(f)) {
            reached[f] = Route{start, {}};
            queue.push_back(f);
        }
    }
    while (!queue.empty()) {
        int frame = queue.front();
        // Taking from the front makes this a breadth-first walk, so walls found earlier are tested
        // and expanded first.
        queue.erase(queue.begin());
        const Route route = reached[frame];
        follow(h, route);
        ASSERT_EQ(h.top().currentFrame(), frame);
        std::vector<std::string> expected;
        for (auto& e : levelArrows().at(frame)) expected.push_back(e.arrow);
        EXPECT_EQ(presentedArrows(h), expected) << "frame " << frame;
        // Frame 14 has no holder, so only its arrows are tested.
        if (h.top().child("holder")) openEveryHotspot(h, "holder", expected);
        for (auto& e : levelArrows().at(frame)) {
            // The route is replayed before each arrow because the previous press may have left the
            // wall; frame 5 needs this three times.
            follow(h, route);
            h.press(e.arrow);
            EXPECT_EQ(h.top().currentFrame(), e.to) << e.arrow << " on frame " << frame;
            if (!reached.count(e.to)) {
                // The new route is this wall's route plus one press: frame 14 is reached from
                // "main" by Right, Right, Down, through frames 5 and 6.
                Route next = route;
                next.presses.push_back(e.arrow);
                reached[e.to] = next;
                queue.push_back(e.to);
            }
        }
    }
    std::set<int> walls;
    for (auto& [f, r] : reached) walls.insert(f);
    EXPECT_EQ(walls, (std::set<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    // Only the passage walls needed a passage.
    for (int f : {5, 6, 7, 8, 12, 14}) EXPECT_EQ(reached[f].start, "main") << f;
}

}  // namespace
}  // namespace kh::test
