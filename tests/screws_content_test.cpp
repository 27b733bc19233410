// The screw assembly and the page fixtures in the content: every member of
// their kinds has its clip class, with the parts its behaviour looks for on
// the frames it looks for them, words on each, and stands where the house
// has it: the vent plate in the study, the screw box in the workshop, the
// jewel dish in the study, each fixture on the page of its item.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "content_looks.h"
#include "fixtures/kinds.h"
#include "fixtures/page_fixtures.h"
#include "fixtures/screws.h"
#include "game_fixture.h"

namespace kh::test {
namespace {

using namespace kh::fixture;

const ChildDef* placed(const std::string& cls, const std::string& name) {
    const ClipClass* c = realContent().find(cls);
    if (!c) return nullptr;
    auto it = std::find_if(c->children.begin(), c->children.end(), [&](const ChildDef& d) { return d.name == name; });
    return it == c->children.end() ? nullptr : &*it;
}

bool classShowsItself(const std::string& cls) { return showsItself(realContent().get(cls)); }

// The part is placed by the class on the frame, showing what it is.
void expectPart(const std::string& cls, const std::string& name, int frame) {
    const ChildDef* d = placed(cls, name);
    if (!d) {
        ADD_FAILURE() << cls << " has no " << name;
        return;
    }
    EXPECT_TRUE(d->existsOn(frame)) << cls << "/" << name << " on frame " << frame;
    EXPECT_TRUE(classShowsItself(d->className)) << cls << "/" << name << " shows no picture and no words";
}

int framesOf(const std::string& cls) {
    const ClipClass* c = realContent().find(cls);
    EXPECT_NE(c, nullptr) << cls << " is not in the content";
    return c ? c->frames : 0;
}

// A fixture placed by a close-up class (or the panel) on the frame.
void expectPlaced(const std::string& holderClass, const std::string& cls, int frame) {
    const ClipClass* c = realContent().find(holderClass);
    ASSERT_NE(c, nullptr) << holderClass;
    auto it = std::find_if(c->children.begin(), c->children.end(),
                           [&](const ChildDef& d) { return d.className == cls && d.existsOn(frame); });
    EXPECT_NE(it, c->children.end()) << cls << " is not on frame " << frame << " of " << holderClass;
}

// The one member of a kind, with its row.
template <class Read>
auto theOne(const char* kind, Read read) {
    auto members = membersOf(realContent(), kind, read);
    if (members.size() != 1) throw std::runtime_error(std::string("not one class of kind ") + kind);
    return members.front();
}

TEST(ScrewsContent, ThePlateScrewsStandInTheVentPlateOfTheStudy) {
    const auto [plate, plateRow] = theOne(kScrewPlateKind, readScrewPlate);
    const auto screws = membersOf(realContent(), kPlateScrewKind, readPlateScrew);
    EXPECT_EQ(screws.size(), 2u);
    EXPECT_EQ(plateRow.screws.size(), screws.size()) << "the plate holds every plate screw";
    for (auto& [cls, row] : screws) {
        SCOPED_TRACE(cls->name);
        EXPECT_EQ(framesOf(cls->name), row.finalFrame);
        expectPart(cls->name, "mc1", 1);
        expectPart(cls->name, "d2", 1);
        expectPart(cls->name, row.screw.part, row.finalFrame);
        expectPlaced(plate->name, cls->name, 1);
        EXPECT_EQ(row.tool.item, 49) << "the screwdriver frees them";
        EXPECT_EQ(row.screw.unit.item, 50);
    }
    EXPECT_GE(framesOf(plate->name), plateRow.openFrame);
    EXPECT_TRUE(classShowsItself(plate->name));
    // The plate's hotspot is the close-up it stands in.
    ASSERT_EQ(plateRow.whenEmpty.kind, HotspotCall::Retire);
    expectPlaced("RoomView9_m" + std::to_string(plateRow.whenEmpty.hotspot), plate->name, 2);
}

TEST(ScrewsContent, TheScrewBoxHasItsCoversItsBoardItsTurnersAndItsCrystal) {
    const auto [box, row] = theOne(kScrewBoxKind, readScrewBox);
    const auto [turner, turnerRow] = theOne(kScrewTurnerKind, readScrewTurner);
    EXPECT_EQ(framesOf(box->name), row.finalFrame);
    for (auto& cover : row.covers) expectPart(box->name, cover.area, cover.frame);
    expectPart(box->name, row.boardArea, row.boardFrame);
    ASSERT_EQ(row.holes.size(), 2u);
    for (auto& hole : row.holes) {
        const ChildDef* d = placed(box->name, hole.turner);
        ASSERT_NE(d, nullptr) << hole.turner;
        EXPECT_EQ(d->className, turner->name);
        EXPECT_TRUE(d->existsOn(row.boardFrame));
    }
    EXPECT_EQ(framesOf(turner->name), turnerRow.tightFrame);
    EXPECT_TRUE(classShowsItself(turner->name));
    expectPart(box->name, row.reward.part, row.finalFrame);
    ASSERT_EQ(row.whenTaken.kind, HotspotCall::Retire);
    expectPlaced("RoomView6_m" + std::to_string(row.whenTaken.hotspot), box->name, 2);
}

TEST(ScrewsContent, TheJewelDishHoldsBothParts) {
    const auto [dish, row] = theOne(kPartsPairKind, readPartsPair);
    ASSERT_EQ(row.units.size(), 2u);
    for (auto& u : row.units) expectPart(dish->name, u.part, 1);
    ASSERT_EQ(row.whenEmpty.kind, HotspotCall::Retire);
    expectPlaced("RoomView9_m" + std::to_string(row.whenEmpty.hotspot), dish->name, 2);
}

TEST(PageFixturesContent, EveryPageFixtureStandsOnThePageOfItsItemWithItsParts) {
    GameRecord fresh;
    const auto pages = membersOf(realContent(), kPageFixtureKind, readPageFixture);
    EXPECT_EQ(pages.size(), 5u);
    for (auto& [cls, row] : pages) {
        SCOPED_TRACE(cls->name);
        EXPECT_EQ(framesOf(cls->name), row.finalFrame) << "the last frame offers the yield";
        for (auto& step : row.steps) {
            expectPart(cls->name, step.area, step.frame);
            for (const std::string& picture : step.reveals) expectPart(cls->name, picture, step.frame);
        }
        expectPart(cls->name, "pt2", row.finalFrame);
        expectPlaced("InspectionPanel", cls->name, row.page);
        EXPECT_EQ(fresh.InwArr.intAt(static_cast<std::size_t>(row.page - 1)), row.inspected)
            << "page " << row.page << " is the page of item " << row.inspected;
    }
}

}  // namespace
}  // namespace kh::test
