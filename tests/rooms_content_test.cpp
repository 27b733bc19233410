// The rooms in the content: which view stands on which wall, and that every
// hotspot shows a player what it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "content_looks.h"
#include "rooms/room_views.h"
#include "rooms_fixture.h"

namespace kh::test {
namespace {

// The pointer leads into the class's own children list, so it holds only as long as that class
// does. The first child of that name wins, and null means there is none, which the tests below use
// both as a failure and as an expected result.
const ChildDef* childNamed(const ClipClass& c, const std::string& name) {
    for (auto& ch : c.children)
        if (ch.name == name) return &ch;
    return nullptr;
}

TEST(RoomsContent, EveryViewHasItsHotspotsAndCloseUpsAndEveryHotspotIsNamed) {
    const ContentLibrary& lib = realContent();
    const RoomViewCatalogue views(lib);
    ASSERT_EQ(views.rows().size(), 12u);
    for (auto& row : views.rows()) {
        SCOPED_TRACE(row.className);
        const ClipClass* view = lib.find(row.className);
        ASSERT_NE(view, nullptr);
        for (int k = 1; k <= row.hotspots; ++k) {
            const ChildDef* d = childNamed(*view, "d" + std::to_string(k));
            const ChildDef* m = childNamed(*view, "m" + std::to_string(k));
            ASSERT_NE(d, nullptr) << k;
            ASSERT_NE(m, nullptr) << k;
            // From here on the classes are fetched by the names the two children carry, so the
            // null checks above have to stop the test before d or m is followed.
            const ClipClass& dc = lib.get(d->className);
            EXPECT_GE(dc.frames, 2);
            // A picture of the thing, or a name of a few letters on its box.
            std::string label = wordsOf(dc, 1);  // what it shows on its first frame
            EXPECT_TRUE(drawsPicture(dc, 1) || label.size() > 4) << "d" << k << " shows no picture and only \"" << label << "\"";
            const ClipClass& mc = lib.get(m->className);
            EXPECT_GE(mc.frames, 2) << "m" << k;
            // A layer counts only if it begins exactly on frame 2, the frame a close-up shows when
            // open. Art that starts on frame 1 and merely continues would not prove that opening
            // changes the picture.
            EXPECT_TRUE(std::any_of(mc.art.begin(), mc.art.end(), [](const ArtLayer& l) { return l.from == 2; }))
                << "m" << k << " has no open look";
        }
        // The loop proves that hotspots 1 to n exist, and this proves that the row does not count
        // too few: with n = 8, a child d9 would fail here.
        EXPECT_EQ(childNamed(*view, "d" + std::to_string(row.hotspots + 1)), nullptr);
    }
    // The back button is drawn above the open close-up of its view.
    auto holderClass = std::find_if(lib.classes().begin(), lib.classes().end(),
                                    [](const auto& c) { return c.second.behaviour == kHolderKind; });
    ASSERT_NE(holderClass, lib.classes().end());
    const ClipClass& holder = holderClass->second;
    // Gives the index in the children list, where a later child is drawn above an earlier one. A
    // name that is not found gives the length of the list, so a missing dor can never come out
    // below Down_btn.
    auto pos = [&](const char* n) {
        return std::find_if(holder.children.begin(), holder.children.end(),
                            [&](const ChildDef& c) { return c.name == n; }) - holder.children.begin();
    };
    EXPECT_LT(pos("dor"), pos("Down_btn"));
}

TEST(RoomsContent, EachWallShowsItsRoomViewAndTheNestedViewsSitInTheStrongRoom) {
    // Frames 13 and 14 are left out of the map on purpose: the loop visits them too and expects no
    // view there.
    const std::map<int, int> viewOnFrame{{4, 1}, {5, 2}, {6, 3}, {7, 5}, {8, 9}, {9, 6}, {10, 7}, {11, 8}, {12, 4}};
    for (int frame = 4; frame <= 14; ++frame) {
        GameHarness h;
        h.toMain();
        h.top().gotoAndStop(frame);
        Clip* dor = h.top().find("holder/dor");
        if (!viewOnFrame.count(frame)) {
            EXPECT_EQ(dor, nullptr) << frame;
            continue;
        }
        ASSERT_NE(dor, nullptr) << frame;
        RoomView* v = RoomView::of(dor);
        ASSERT_NE(v, nullptr) << frame;
        EXPECT_EQ(v->row().number, viewOnFrame.at(frame));
        EXPECT_EQ(v->row().hidesDownArrow, frame == 5 || frame == 6);
    }
    GameHarness h;
    h.toMain();
    h.top().gotoAndStop("f9");
    // Each pair is the close-up to open and the number of the view nested in it. The click on
    // Down_btn at the end of a round closes that close-up, so the next hotspot is clicked on a
    // plain wall again.
    for (auto [closeUp, nested] : {std::pair{1, 10}, {7, 12}, {8, 11}}) {
        h.click("holder/dor/d" + std::to_string(closeUp));
        RoomView* v = RoomView::of(h.top().find("holder/dor/m" + std::to_string(closeUp) + "/holder/dor"));
        ASSERT_NE(v, nullptr) << closeUp;
        EXPECT_EQ(v->row().number, nested);
        EXPECT_TRUE(v->row().nested);
        h.click("holder/Down_btn");
    }
}

}  // namespace
}  // namespace kh::test
