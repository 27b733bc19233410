// The fixtures in the content: every pickup, use spot and passage has its
// clip class, with the parts the behaviour looks for, each showing a player
// in words what it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "fixtures/kinds.h"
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
    const auto pickups = membersOf(realContent(), kPickupKind, readPickup);
    EXPECT_EQ(pickups.size(), 17u);
    for (auto& [cls, row] : pickups) {
        SCOPED_TRACE(cls->name);
        std::vector<std::string> parts;
        switch (row.kind) {
            case PickupKind::Covered: parts = {"mc1", "pt2"}; break;
            case PickupKind::Single: parts = {row.part}; break;
            case PickupKind::Layered:
            case PickupKind::Pair: parts = {"pt2", "pt1"}; break;
            case PickupKind::CloseUp: parts = {row.part}; break;
        }
        if (row.innerObject) parts.insert(parts.end(), {"mc1", "Down_btn"});
        int frames = checkParts(cls->name, parts);
        int needed = row.kind == PickupKind::Covered ? 3 : row.kind == PickupKind::Layered ? 2 : 1;
        if (row.kind == PickupKind::CloseUp) needed = row.innerObject ? 3 : 2;
        EXPECT_EQ(frames, needed);
    }
}

TEST(FixturesContent, EveryUseSpotHasItsClassItsPartsAndItsFinalFrame) {
    std::set<int> items;
    for (auto& [cls, row] : membersOf(realContent(), kUseSpotKind, readUseSpot)) {
        SCOPED_TRACE(cls->name);
        std::vector<std::string> parts{"mc1", "d2"};
        if (row.reward.kind != Reward::None) parts.push_back("pt2");
        if (!row.reward.companion.empty()) parts.push_back(row.reward.companion);
        if (row.ending.kind == Ending::Link) parts.push_back("mc");
        // The last frame shows the spot served; the window has one more, after its view was seen.
        EXPECT_EQ(checkParts(cls->name, parts), row.viewOut.frame ? row.viewOut.seenFrame : row.finalFrame);
        items.insert(row.item);
    }
    EXPECT_EQ(items, (std::set<int>{4, 6, 12, 13, 19, 20, 28, 32, 34, 35, 36, 37, 52}));
    const auto passages = membersOf(realContent(), kPassageKind, readPassage);
    EXPECT_EQ(passages.size(), 3u);
    for (auto& [cls, row] : passages) {
        SCOPED_TRACE(cls->name);
        EXPECT_EQ(checkParts(cls->name, {"mc"}), row.lastFrame);
    }
}

}  // namespace
}  // namespace kh::test
