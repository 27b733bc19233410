// The page fixtures of the inspection panel: the inspected item is worked on
// with other items (or simply opened), and what it yields takes its place in
// the strip. Each takes only its own items, remembers its steps in the record
// and, all but the sealed tin, closes the panel once its yield is taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/fixture.h"
#include "rooms_fixture.h"

namespace kh::test {
namespace {

using fixture::Flag;
using fixture::hit;
using fixture::obj;
using fixture::opened;


struct Step {
    std::int64_t item;  // 0: an opener, no item
    // Name of the child clip to click, appended to the fixture's path: "panel/fixture7" and "mc1"
    // give "panel/fixture7/mc1".
    const char* area;
    // Must be set by the click itself, before the step's animation has run.
    Flag done;
};

struct PageCase {
    const char* name;
    std::int64_t inspected;
    // Frame of the panel that the item's icon leads to; frame 1 is the closed panel.
    int page;
    std::string fixture;
    std::vector<Step> steps;
    // Where the fixture rests once all its steps are made, both after playing them and when it is
    // opened from a record that already has them.
    int finalFrame;
    std::int64_t yield;
    // The flag that keeps a yield from being offered twice; it is set when pt2 is pressed, not
    // when the last step is made.
    Flag yieldTaken;
    bool closesPanel;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

// The nugget is tracked in SilverArr, unlike the other yields of the table, which use obj().
const Flag kSilverFromTheTin{&GameRecord::SilverArr, 2};

// Item 43 works on both the tin and the parcel, so the two need different flags: the tin records
// hit(43) and the parcel opened(20). With a shared flag, opening one would show the other as open
// too.
std::vector<PageCase> pageCases() {
    return {
        {"brokenCrank7", 7, 3, "panel/fixture7", {{18, "mc1", hit(18)}, {8, "mc2", hit(8)}}, 3, 19, obj(19), true},
        {"sealedTin16", 16, 7, "panel/fixture16", {{43, "mc1", hit(43)}}, 12, 39, kSilverFromTheTin, false},
        {"tapedParcel9", 9, 8, "panel/fixture9", {{43, "mc1", opened(20)}}, 33, 45, obj(45), true},
        {"sealedEnvelope17", 17, 9, "panel/fixture17", {{0, "mc1", opened(21)}}, 9, 46, obj(46), true},
        {"tinBox46", 46, 10, "panel/fixture46", {{44, "mc1", hit(44)}}, 2, 47, obj(47), true},
    };
}

class PageTest : public ::testing::Test {
protected:
    void SetUp() override { h.toMain(); }
    void hold(std::vector<std::int64_t> ids) {
        // Replaces the whole strip in the record; layOut() then brings the icons in line with it,
        // so the two calls belong together.
        h.rec().array = std::move(ids);
        h.game->strip.layOut();
    }
    void press(std::int64_t id) { h.press("pannals/content/md" + std::to_string(id)); }
    void select(std::int64_t id) {
        // Pressing a selected icon deselects it, so an item that is already selected must not be
        // pressed again.
        if (!h.game->strip.isSelected(id)) press(id);
    }
    // The icon of the inspected item pressed with the panel closed.
    void inspect(std::int64_t id) {
        // In a helper an ASSERT leaves just the helper, not the test that called it, so later
        // checks may fail as well.
        ASSERT_EQ(h.at("panel").currentFrame(), 1);
        press(id);
    }
    void makeStep(const std::string& fixture, const Step& s) {
        if (s.item) select(s.item);
        h.click(fixture + "/" + s.area);
        // Long enough for the step's animation to end and for input to be allowed again.
        h.wait(2500);
    }
    bool inStrip(std::int64_t id) { return h.rec().indexInArray(id) >= 0; }

    GameHarness h;
};

// PageTest already derives from the gtest base class, so the parameter comes in through
// WithParamInterface and not through TestWithParam.
class EveryPage : public PageTest, public ::testing::WithParamInterface<PageCase> {
protected:
    // The inspected item, what its steps need, and one more item.
    void holdAll() {
        std::vector<std::int64_t> ids{GetParam().inspected};
        for (auto& s : GetParam().steps)
            if (s.item) ids.push_back(s.item);
        // Item 3 is needed by no step of the table, which makes it the wrong item to try. The
        // crank's row gives the strip 7, 18, 8, 3.
        ids.push_back(3);
        hold(ids);
    }
};

TEST_P(EveryPage, TheItemOpensItsPageWithTheFixtureWaitingOnItsFirstStep) {
    const PageCase& c = GetParam();
    holdAll();
    inspect(c.inspected);
    EXPECT_EQ(h.at("panel").currentFrame(), c.page);
    Clip& f = h.at(c.fixture);
    EXPECT_EQ(f.currentFrame(), 1);
    EXPECT_TRUE(h.at(c.fixture + "/" + c.steps.front().area).onClick);
    EXPECT_EQ(h.top().find(c.fixture + "/pt2"), nullptr) << "no yield before the steps";
}

// The pages whose first step takes an item (the envelope's seal is simply broken).
std::vector<PageCase> pagesTakingAnItem() {
    // Leaves out the envelope, whose first step has item 0, so four of the five rows remain.
    std::vector<PageCase> out;
    for (auto& c : pageCases())
        if (c.steps.front().item) out.push_back(c);
    return out;
}

// A class of its own because gtest runs all tests of a suite with the same parameter lists, and
// these need the shorter one.
class EveryPageTakingAnItem : public EveryPage {};

TEST_P(EveryPageTakingAnItem, NoItemTheInspectedItemOrAnotherItemChangesNothing) {
    const PageCase& c = GetParam();
    const Step& first = c.steps.front();
    holdAll();
    inspect(c.inspected);  // the inspected item is selected now
    h.click(c.fixture + "/" + first.area);
    press(c.inspected);  // deselected: nothing selected
    h.click(c.fixture + "/" + first.area);
    select(3);
    h.click(c.fixture + "/" + first.area);
    // Gives a step that was started by mistake the time to show itself before the state is
    // checked.
    h.wait(2500);
    EXPECT_FALSE(first.done.isDone(h.rec()));
    EXPECT_EQ(h.at(c.fixture).currentFrame(), 1);
    EXPECT_TRUE(inStrip(first.item));
    EXPECT_EQ(h.at("panel").currentFrame(), c.page) << "selecting other items leaves the page as it is";
    EXPECT_TRUE(h.game->strip.isSelected(3));
    EXPECT_TRUE(h.game->input.allowed());
}

TEST_P(EveryPage, ItsStepsYieldTheNewItemWhichTakesTheInspectedOnesPlace) {
    const PageCase& c = GetParam();
    holdAll();
    inspect(c.inspected);
    for (auto& s : c.steps) {
        SCOPED_TRACE(s.area);
        if (s.item) select(s.item);
        h.click(c.fixture + "/" + s.area);
        EXPECT_TRUE(s.done.isDone(h.rec())) << "written at the click";
        EXPECT_FALSE(h.game->input.allowed()) << "the step plays with input blocked";
        h.wait(2500);
        EXPECT_TRUE(h.game->input.allowed());
    }
    Clip& f = h.at(c.fixture);
    EXPECT_EQ(f.currentFrame(), c.finalFrame);
    EXPECT_FALSE(f.playing());
    // The tin keeps its yield's id in Bcount1 and the other fixtures in Bcount2.
    EXPECT_EQ(f.var(c.yield == 39 ? "Bcount1" : "Bcount2"), c.yield);
    for (auto& s : c.steps) {
        // Item 43 is left out because it still has a second page to open here; the knife tests
        // below check when it goes.
        if (s.item && s.item != 43) {
            EXPECT_FALSE(inStrip(s.item)) << s.item << " is used up";
        }
    }
    EXPECT_TRUE(inStrip(c.inspected)) << "until the yield is taken";

    h.press(c.fixture + "/pt2");
    EXPECT_TRUE(c.yieldTaken.isDone(h.rec()));
    EXPECT_FALSE(inStrip(c.inspected));
    EXPECT_EQ(h.rec().array.front(), c.yield);
    // An icon whose item has left the strip is parked at x -500.
    EXPECT_EQ(h.at("pannals/content/md" + std::to_string(c.inspected)).x, -500);
    EXPECT_EQ(h.at("panel").currentFrame(), c.closesPanel ? 1 : c.page);
    // The panel has reacted at once; the new icon needs this time to arrive in the first slot and
    // for input to come back.
    h.wait(450);
    EXPECT_TRUE(h.game->input.allowed());
    EXPECT_EQ(h.at("pannals/content/md" + std::to_string(c.yield)).x, h.at("pannals/content/nn0").x);
}

TEST_P(EveryPage, AfterAContinueTheStepsMadeStayMadeAndATakenYieldStaysGone) {
    const PageCase& c = GetParam();
    for (bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "yield taken" : "yield waiting");
        // A harness of its own for each pass, because both passes start from a different saved
        // record.
        GameHarness g;
        continueOn(g, 4, [&](GameRecord& v) {
            for (auto& s : c.steps) s.done.clear(v);
            if (taken) c.yieldTaken.clear(v);
            // The inspected item is put back even for a taken yield, as its page could not be
            // opened without its icon.
            v.array = {c.inspected};
        });
        g.game->strip.layOut();
        // Drops what was played while the game started, so that the list holds just the sounds of
        // the press.
        g.sound.played.clear();
        g.press("pannals/content/md" + std::to_string(c.inspected));
        EXPECT_EQ(g.sound.played, (std::vector<std::string>{"Button"})) << "the icon's click, nothing from the page";
        Clip& f = g.at(c.fixture);
        EXPECT_EQ(f.currentFrame(), c.finalFrame);
        EXPECT_FALSE(f.playing()) << "no animation";
        EXPECT_TRUE(g.game->input.allowed());
        // pt2 exists in both cases; once the yield is taken it is hidden and has no press handler.
        EXPECT_EQ(g.at(c.fixture + "/pt2").visible, !taken);
        EXPECT_EQ(static_cast<bool>(g.at(c.fixture + "/pt2").onPress), !taken);
    }
}

std::vector<PageCase> plainYields() {
    std::vector<PageCase> out;
    // Leaves out the tin, whose nugget is counted and not simply added to the strip.
    for (auto& c : pageCases())
        if (c.yield != 39) out.push_back(c);
    return out;
}

class EveryPlainYield : public EveryPage {};

TEST_P(EveryPlainYield, RefusedByAFullStripItStaysArmedAndTheInspectedItemStays) {
    const PageCase& c = GetParam();
    GameRecord& v = h.rec();
    for (auto& s : c.steps) s.done.clear(v);
    // One inspected item and 100 times item 3. At 101 items the yield is refused although the
    // inspected item would make room for it; at 100 it is accepted.
    std::vector<std::int64_t> full(101, 3);
    full.front() = c.inspected;
    hold(full);
    inspect(c.inspected);
    h.press(c.fixture + "/pt2");
    EXPECT_FALSE(c.yieldTaken.isDone(h.rec()));
    EXPECT_TRUE(inStrip(c.inspected));
    EXPECT_EQ(h.rec().array.size(), 101u);
    EXPECT_TRUE(h.at(c.fixture + "/pt2").onPress);
    EXPECT_EQ(h.at("panel").currentFrame(), c.page);
    h.rec().array.pop_back();
    h.press(c.fixture + "/pt2");
    EXPECT_TRUE(c.yieldTaken.isDone(h.rec())) << "with 100 items it is taken";
    // The inspected item goes and the yield comes, so the size stays at 100.
    EXPECT_EQ(h.rec().array.size(), 100u) << "the yield in place of the inspected item";
}

INSTANTIATE_TEST_SUITE_P(Pages, EveryPage, ::testing::ValuesIn(pageCases()),
                         [](const auto& p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(Pages, EveryPageTakingAnItem, ::testing::ValuesIn(pagesTakingAnItem()),
                         [](const auto& p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(Pages, EveryPlainYield, ::testing::ValuesIn(plainYields()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PageTest, TheCrankClosedAfterItsGripReopensAtThePinHole) {
    hold({7, 18, 8});
    inspect(7);
    makeStep("panel/fixture7", {18, "mc1", hit(18)});
    EXPECT_EQ(h.at("panel/fixture7").currentFrame(), 2);
    h.click("panel/close_btn");
    EXPECT_EQ(h.at("panel").currentFrame(), 1);
    inspect(7);
    // Built anew from the record: hit(18) alone brings it to frame 2, with the grip shown and mc1
    // gone.
    Clip& f = h.at("panel/fixture7");
    EXPECT_EQ(f.currentFrame(), 2);
    EXPECT_EQ(h.at("panel/fixture7/d2").alpha, 1) << "the grip is shown in place";
    EXPECT_EQ(h.at("panel/fixture7/d1").alpha, 0);
    EXPECT_TRUE(h.at("panel/fixture7/mc2").onClick);
    EXPECT_EQ(h.top().find("panel/fixture7/mc1"), nullptr);
    select(18);  // gone: nothing to select, the pin hole still waits
    h.click("panel/fixture7/mc2");
    // With item 18 used up nothing is selected, so the click on the pin hole must not count as a
    // step.
    EXPECT_FALSE(h.rec().HitArr.isDone(8));
    makeStep("panel/fixture7", {8, "mc2", hit(8)});
    EXPECT_EQ(f.currentFrame(), 3);
}

struct KnifeOrder {
    const char* name;
    std::vector<std::pair<std::int64_t, std::string>> pages;  // inspected item, its fixture
};

class PocketKnife : public PageTest, public ::testing::WithParamInterface<KnifeOrder> {};

TEST_P(PocketKnife, TheFirstUseLeavesItSelectedInTheStripAndTheSecondUsesItUp) {
    hold({9, 16, 43});
    const auto& pages = GetParam().pages;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        auto& [item, fixture] = pages[i];
        SCOPED_TRACE(fixture);
        inspect(item);
        select(43);
        h.click(fixture + "/mc1");
        EXPECT_EQ(h.at("pannals/content/md43").alpha, 0) << "the knife is at work";
        const bool last = i + 1 == pages.size();
        // The second use takes the knife out of the strip at the click, while its animation is
        // still running.
        EXPECT_EQ(inStrip(43), !last);
        h.wait(2500);
        if (!last) {
            EXPECT_TRUE(h.game->strip.isSelected(43));
            EXPECT_EQ(h.at("pannals/content/md43").alpha, 1);
        }
        h.press(fixture + "/pt2");
        h.wait(450);
        // The tin leaves its page open after the yield, and inspect() expects a closed panel on
        // the next round.
        if (h.at("panel").currentFrame() != 1) h.click("panel/close_btn");
    }
    EXPECT_FALSE(inStrip(43));
    EXPECT_EQ(h.at("pannals/content/md43").x, -500);
    EXPECT_TRUE(h.rec().HitArr.isDone(43));
    EXPECT_TRUE(h.rec().openArr.isDone(20));
    // The latest yield stands first. With the parcel first the strip goes from 9, 16, 43 to 45,
    // 16, 43 and ends as 39, 45; with the tin first it ends as 45, 39.
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{pages.back().first == 9 ? 45 : 39,
                                                        pages.back().first == 9 ? 39 : 45}));
}

INSTANTIATE_TEST_SUITE_P(Pages, PocketKnife,
                         ::testing::Values(KnifeOrder{"parcelFirst", {{9, "panel/fixture9"}, {16, "panel/fixture16"}}},
                                           KnifeOrder{"tinFirst", {{16, "panel/fixture16"}, {9, "panel/fixture9"}}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PageTest, TheSilverNuggetFromTheTinCountsUpAndThePageStaysUntilClosed) {
    h.rec().SilverCount = 1;
    // A first nugget is already taken and the tin already cut open, so the page opens with its
    // yield waiting.
    setZero(h.rec().SilverArr, 1);
    setZero(h.rec().HitArr, 43);
    hold({5, 39, 16});
    inspect(16);
    h.press("panel/fixture16/pt2");
    EXPECT_TRUE(h.rec().SilverArr.isDone(2));
    EXPECT_EQ(h.rec().SilverCount, 2);
    // Item 39 was in the strip before, so it is not added a second time: it moves to the front, 16
    // goes, and the count rises from 1 to 2.
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{39, 5}));
    EXPECT_EQ(h.at("panel").currentFrame(), 7);
    h.wait(450);
    EXPECT_EQ(h.at("pannals/content/md39/gtxt").text, "2");
    EXPECT_EQ(h.at("panel").currentFrame(), 7) << "still shown";
    EXPECT_FALSE(h.at("panel/fixture16/pt2").visible);
    h.click("panel/close_btn");
    EXPECT_EQ(h.at("panel").currentFrame(), 1);
}

TEST_F(PageTest, TheTinBoxFromTheEnvelopeClosesThePanelAndOpensItsOwnPage) {
    hold({17, 44});
    inspect(17);
    makeStep("panel/fixture17", {0, "mc1", opened(21)});
    h.press("panel/fixture17/pt2");
    EXPECT_EQ(h.at("panel").currentFrame(), 1);
    h.wait(450);
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{46, 44}));
    inspect(46);
    EXPECT_EQ(h.at("panel").currentFrame(), 10);
    makeStep("panel/fixture46", {44, "mc1", hit(44)});
    EXPECT_EQ(h.at("panel/fixture46/d1").alpha, 1);
    EXPECT_EQ(h.at("panel/fixture46/d2").alpha, 1);
    h.press("panel/fixture46/pt2");
    h.wait(450);
    // Item 44 was used up by the step and 47 came for 46, so one item is left of the two.
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{47}));
    EXPECT_EQ(h.at("panel").currentFrame(), 1);
}

}  // namespace
}  // namespace kh::test
