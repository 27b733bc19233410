// The fixtures in the content: every row of the pickup and use-spot tables
// has its clip class, with the parts the behaviour looks for, each showing a
// player in words what it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "fixtures/pickups.h"
#include "fixtures/use_spots.h"
#include "content_looks.h"
#include "game_fixture.h"

namespace kh::test {
namespace {

using namespace kh::fixture;

// Checks that the class places each named part, showing itself, and
// returns the frames it has.
int checkParts(const std::string& cls, const std::vector<std::string>& parts) {
    const ContentLibrary& lib = realContent();
    const ClipClass* c = lib.find(cls);
    EXPECT_NE(c, nullptr) << cls << " is not in the content";
    if (!c) return 0;
    for (auto& name : parts) {
        auto it = std::find_if(c->children.begin(), c->children.end(), [&](const ChildDef& d) { return d.name == name; });
        if (it == c->children.end()) {
            ADD_FAILURE() << cls << " has no " << name;
            continue;
        }
        EXPECT_TRUE(showsItself(lib.get(it->className))) << cls << "/" << name << " shows no picture and no words";
    }
    return c->frames;
}

TEST(FixturesContent, EveryPickupSpotHasItsClassAndItsParts) {
    for (auto& row : pickupTable()) {
        SCOPED_TRACE(row.className);
        std::vector<std::string> parts;
        switch (row.kind) {
            case PickupKind::Covered: parts = {"mc1", "pt2"}; break;
            case PickupKind::Single: parts = {row.part}; break;
            case PickupKind::Layered:
            case PickupKind::Pair: parts = {"pt2", "pt1"}; break;
            case PickupKind::CloseUp: parts = {row.part}; break;
        }
        if (row.innerObject) parts.insert(parts.end(), {"mc1", "Down_btn"});
        int frames = checkParts(row.className, parts);
        int needed = row.kind == PickupKind::Covered ? 3 : row.kind == PickupKind::Layered ? 2 : 1;
        if (row.kind == PickupKind::CloseUp) needed = row.innerObject ? 3 : 2;
        EXPECT_EQ(frames, needed);
    }
}

TEST(FixturesContent, EveryUseSpotHasItsClassItsPartsAndItsFinalFrame) {
    std::set<int> items;
    for (auto& row : useSpotTable()) {
        SCOPED_TRACE(row.className);
        std::vector<std::string> parts{"mc1", "d2"};
        if (row.reward.kind != Reward::None) parts.push_back("pt2");
        if (row.reward.companion) parts.push_back("pt1");
        if (row.ending.kind == Ending::Link) parts.push_back("mc");
        // The last frame shows the spot served; the window has one more, after its view was seen.
        EXPECT_EQ(checkParts(row.className, parts), row.showsClue17 ? 4 : row.finalFrame);
        items.insert(row.item);
    }
    EXPECT_EQ(items, (std::set<int>{4, 6, 12, 13, 19, 20, 28, 32, 34, 35, 36, 37, 52}));
    for (auto& row : passageTable()) {
        SCOPED_TRACE(row.className);
        EXPECT_EQ(checkParts(row.className, {"mc"}), row.lastFrame);
    }
}

}  // namespace
}  // namespace kh::test
