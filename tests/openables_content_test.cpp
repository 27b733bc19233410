// The openables, mirrors and multi-step fixtures in the content: every member
// of their kinds has the parts its behaviour looks for, each with words a
// player can read, its frames and its labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "fixtures/kinds.h"
#include "fixtures/multi_step.h"
#include "fixtures/openables.h"
#include "content_looks.h"
#include "game_fixture.h"

namespace kh::test {
namespace {

using namespace kh::fixture;

// The named part, on which frames it stands, with words on it.
const ChildDef* partOf(const ClipClass& c, const std::string& name) {
    // The first child with this name is taken. A missing one is recorded as a non-fatal failure
    // and returned as null, so the caller's loop still goes on to the remaining classes.
    auto it = std::find_if(c.children.begin(), c.children.end(), [&](const ChildDef& d) { return d.name == name; });
    if (it == c.children.end()) {
        ADD_FAILURE() << c.name << " has no " << name;
        return nullptr;
    }
    // The look is taken from the class the child is made of, not from anything its parent gives
    // it.
    EXPECT_TRUE(showsItself(realContent().get(it->className))) << c.name << "/" << name << " shows no picture and no words";
    return &*it;
}

// A missing part is already reported by partOf, so the frame is checked only when there is a part
// to ask.
void standsOn(const ClipClass& c, const std::string& name, int frame) {
    if (const ChildDef* d = partOf(c, name)) {
        EXPECT_TRUE(d->existsOn(frame)) << c.name << "/" << name << " is not there on frame " << frame;
    }
}

// Every place a class of these tables is put, found over the whole content.
int placements(const std::string& cls) {
    // Counts child definitions, not clips on the stage: two children of one class count as 2,
    // while a parent that is itself placed twice adds nothing.
    int n = 0;
    for (auto& [name, c] : realContent().classes())
        for (auto& d : c.children) n += d.className == cls;
    return n;
}

TEST(OpenablesContent, EveryClueViewHasItsFramesItsPartsAndItsWords) {
    std::set<int> clues;
    const auto clueViews = membersOf(realContent(), kClueViewKind, readClueView);
    // The count is pinned because the loop below would pass without a single check if no members
    // were found.
    EXPECT_EQ(clueViews.size(), 6u);
    for (auto& [cls, row] : clueViews) {
        // Most checks below don't name the class in their message; the trace adds it to each
        // failure.
        SCOPED_TRACE(cls->name);
        const ClipClass& c = *cls;
        EXPECT_EQ(placements(c.name), 1);
        EXPECT_TRUE(drawsPicture(c) || wordsOf(c).size() > 20u) << "the clue can be read or seen";
        // There is no default, so a new ClueKind gets no check of its frames until it has a case
        // here.
        switch (row.kind) {
            case ClueKind::Pages: standsOn(c, "mc", 1); EXPECT_EQ(c.frames, 2); break;
            case ClueKind::CloseUp: EXPECT_EQ(c.frames, 2); break;
            case ClueKind::OnShow: EXPECT_EQ(c.frames, 1); break;
            case ClueKind::Looping:
                EXPECT_GT(c.frames, 1);
                EXPECT_TRUE(c.autoplay) << "it plays from the first showing";
                break;
            case ClueKind::Flap: standsOn(c, "mc1", 1); EXPECT_EQ(c.frames, 2); break;
        }
        // An index means something only within its own list, and the set below gathers plain
        // indexes.
        EXPECT_EQ(row.records.list, &GameRecord::openArr) << "a clue is recorded in openArr";
        clues.insert(row.records.index);
        if (!row.secondPage.none()) clues.insert(row.secondPage.index);
    }
    // Six views yield seven indexes, so at least one must have a second page. Two views sharing an
    // index would shrink the set and fail here.
    EXPECT_EQ(clues, (std::set<int>{1, 2, 7, 10, 14, 18, 22}));
}

TEST(OpenablesContent, EveryMirrorHasTheFramesItsChainReachesAndItsParts) {
    const auto mirrors = membersOf(realContent(), kStateMirrorKind, readStateMirror);
    EXPECT_EQ(mirrors.size(), 7u);
    for (auto& [cls, row] : mirrors) {
        SCOPED_TRACE(cls->name);
        const ClipClass& c = *cls;
        EXPECT_EQ(placements(c.name), 1);
        for (auto& link : row.chain) {
            EXPECT_LE(link.frame, c.frames);
            EXPECT_LE(link.next, c.frames);
            // kLastFrame stands for the class's own last frame. With 3 frames, a link from 2 to
            // kLastFrame compares 3 > 2 and passes; one from 3 fails.
            EXPECT_GT(link.next == kLastFrame ? c.frames : link.next, link.frame) << "a mirror only moves forward";
        }
        // Parts are named from 1: row.parts[0] is matched with the child "d1".
        for (std::size_t i = 0; i < row.parts.size(); ++i) standsOn(c, "d" + std::to_string(i + 1), 1);
        if (row.allPartsLast) {
            EXPECT_GT(c.frames, 1);
        }
    }
}

TEST(MultiStepContent, EveryStepStandsOnItsWaitingFrameWithItsPartsAndLabels) {
    std::set<std::string> labelled;
    const auto fixtures = membersOf(realContent(), kStepFixtureKind, readStepFixture);
    EXPECT_EQ(fixtures.size(), 7u);
    for (auto& [cls, row] : fixtures) {
        SCOPED_TRACE(cls->name);
        const ClipClass& c = *cls;
        EXPECT_EQ(placements(c.name), 1);
        int previous = 0;
        for (const Step& s : row.steps) {
            // Steps may share a frame: 1, 1, 2 passes, while 2, 1 fails.
            EXPECT_GE(s.frame, previous) << "steps in the order of their frames";
            previous = s.frame;
            standsOn(c, s.area, s.frame);
            if (!s.picture.empty()) {
                standsOn(c, s.picture, s.frame);
                standsOn(c, s.picture, c.frames);  // the placed item stays in place
            }
            if (s.kind == StepKind::Object) {
                EXPECT_EQ(s.frame, c.frames) << "the object waits on the last frame";
            }
            EXPECT_LE(s.whenDone, c.frames);
            EXPECT_LE(s.then.frame, c.frames);
        }
        for (int f : row.inputOnAt) EXPECT_LE(f, c.frames);
        // "a2" marks the waiting frame of a second spot, "a3" the animation that follows it.
        const int a2 = c.frameOfLabel("a2");
        // Frame 0 means the class has no such label, and the label checks are skipped.
        if (a2 == 0) continue;
        labelled.insert(c.name);
        auto s = std::find_if(row.steps.begin(), row.steps.end(), [&](const Step& st) { return st.frame == a2; });
        // Fatal, because s is dereferenced next; it ends the whole test, leaving later fixtures
        // unchecked.
        ASSERT_NE(s, row.steps.end());
        EXPECT_EQ(s->kind, StepKind::Spot);
        EXPECT_EQ(s->then.kind, StepThen::RevealPlay);
        EXPECT_EQ(s->then.frame, c.frameOfLabel("a3"));
    }
    // Guards the skip above: a class that lost its "a2" would otherwise go unnoticed.
    EXPECT_EQ(labelled, (std::set<std::string>{"Symbol4copy20_543", "Symbol4copy44_792", "Symbol4copy52_563"}));
}

TEST(MultiStepContent, EveryCollectionSpotShowsAPictureForEachOfItsItems) {
    const auto spots = membersOf(realContent(), kCollectionSpotKind, readCollectionSpot);
    EXPECT_EQ(spots.size(), 2u);
    for (auto& [cls, row] : spots) {
        SCOPED_TRACE(cls->name);
        const ClipClass& c = *cls;
        EXPECT_EQ(placements(c.name), 1);
        standsOn(c, "mc1", 1);
        for (std::size_t i = 0; i < row.items.size(); ++i) standsOn(c, "d" + std::to_string(i + 1), 1);
        // A lastFrame of 0 means the row sets none, and neither the frame count nor "pt2" is
        // checked.
        if (row.lastFrame) {
            EXPECT_EQ(c.frames, row.lastFrame);
            standsOn(c, "pt2", row.lastFrame);
        }
    }
}

}  // namespace
}  // namespace kh::test
