// The screw assembly and the page fixtures in the content: every member of
// the tables has its clip class, with the parts its behaviour looks for on
// the frames it looks for them, words on each, and stands where the house
// has it: the vent plate in the study, the screw box in the workshop, the
// jewel dish in the study, each fixture on the page of its item.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "content_looks.h"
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

TEST(ScrewsContent, ThePlateScrewsStandInTheVentPlateOfTheStudy) {
    for (auto& row : plateScrewTable()) {
        SCOPED_TRACE(row.className);
        EXPECT_EQ(framesOf(row.className), kPlateScrewFinalFrame);
        expectPart(row.className, "mc1", 1);
        expectPart(row.className, "d2", 1);
        expectPart(row.className, row.screw.part, kPlateScrewFinalFrame);
        expectPlaced(kScrewPlateClass, row.className, 1);
    }
    EXPECT_GE(framesOf(kScrewPlateClass), kPlateOpenFrame);
    EXPECT_TRUE(classShowsItself(kScrewPlateClass));
    // The plate's hotspot is the close-up it stands in.
    expectPlaced("RoomView9_m" + std::to_string(kPlateHotspot), kScrewPlateClass, 2);
}

TEST(ScrewsContent, TheScrewBoxHasItsCoversItsBoardItsTurnersAndItsCrystal) {
    EXPECT_EQ(framesOf(kScrewBoxClass), kBoxFinalFrame);
    for (auto& cover : boxCovers()) expectPart(kScrewBoxClass, cover.area, cover.frame);
    expectPart(kScrewBoxClass, "mc3", kBoardFrame);
    for (auto& hole : boxHoles()) {
        const ChildDef* d = placed(kScrewBoxClass, hole.turner);
        ASSERT_NE(d, nullptr) << hole.turner;
        EXPECT_EQ(d->className, kScrewTurnerClass);
        EXPECT_TRUE(d->existsOn(kBoardFrame));
    }
    EXPECT_EQ(framesOf(kScrewTurnerClass), kTurnerTightFrame);
    EXPECT_TRUE(classShowsItself(kScrewTurnerClass));
    expectPart(kScrewBoxClass, boxCrystal().part, kBoxFinalFrame);
    expectPlaced("RoomView6_m" + std::to_string(kBoxHotspot), kScrewBoxClass, 2);
}

TEST(ScrewsContent, TheJewelDishHoldsBothParts) {
    for (auto& u : partsPairUnits()) expectPart(kPartsPairClass, u.part, 1);
    expectPlaced("RoomView9_m" + std::to_string(kPartsPairHotspot), kPartsPairClass, 2);
}

TEST(PageFixturesContent, EveryPageFixtureStandsOnThePageOfItsItemWithItsParts) {
    MyVar fresh;
    for (auto& row : pageFixtureTable()) {
        SCOPED_TRACE(row.className);
        EXPECT_EQ(framesOf(row.className), row.finalFrame) << "the last frame offers the yield";
        for (auto& step : row.steps) {
            expectPart(row.className, step.area, step.frame);
            for (const char* picture : step.reveals) expectPart(row.className, picture, step.frame);
        }
        expectPart(row.className, "pt2", row.finalFrame);
        expectPlaced("InspectionPanel", row.className, row.page);
        EXPECT_EQ(fresh.InwArr.intAt(static_cast<std::size_t>(row.page - 1)), row.inspected)
            << "page " << row.page << " is the page of item " << row.inspected;
    }
}

}  // namespace
}  // namespace kh::test
