// What every fixture shares, shown on a small one-step fixture placed in the
// coat-stand close-up of the front-door wall: item 5 opens it, object 9 lies
// behind, taking it retires hotspot 1.
#include <gtest/gtest.h>

#include "fixtures/fixture.h"
#include "rooms_fixture.h"

namespace kh::test {
namespace {

using namespace kh::fixture;

// Item 5 doubles as the entry in HitArr that records the spot as served, so one number ties
// together the icon, the use and the saved state.
constexpr int kItem = 5, kReward = 9;

// A spot with two resting states: frame 1 waits for the item, frame 3 offers the reward. Nothing
// about progress is kept in the object; entry() works it out from the record on each showing, and
// use() moves the record and the clip forward together.
class ProbeFixture : public Fixture {
public:
    using Fixture::Fixture;

private:
    void entry(Clip& self, int frame) override {
        self.stop();
        if (frame == 1) {
            setId("Hcount1", kItem);
            // The record is asked before anything is armed. A served spot jumps straight to frame
            // 3, and the return keeps the code for frame 1 from arming mc1 again.
            if (hit(kItem).isDone(rec())) {
                self.gotoAndStop(3);
                return;
            }
            // The picture starts fully transparent so that reveal() in use() has something to fade
            // in.
            part("d2")->alpha = 0;
            armClick(part("mc1"), [this] { use(); });
        } else if (frame == 3) {
            // Frame 3 is reached both after a reveal and straight from frame 1 of a served spot,
            // so its set-up relies on nothing that use() did beyond the record.
            setId("Bcount2", kReward);
            offer(part("pt2"), obj(kReward), [this] {
                // The clip is looked up again at the press, and the hotspot is retired only if
                // takePlain() accepts the object. A refusal, as with a full strip, leaves hotspot
                // 1 in play.
                if (Clip* o = part("pt2"); o && takePlain(*o, kReward)) tell(retire(1));
            });
        }
    }
    void use() {
        // This check comes before disarm(), so a wrong item or none leaves the spot armed for
        // another try.
        if (!selected(kItem)) return;
        disarm(part("mc1"));
        // The record changes before the fade begins, so a fixture shown anew at any later moment
        // finds the spot served.
        hit(kItem).clear(rec());
        consume(kItem);
        reveal(part("d2"), [this] {
            // Input is blocked while the picture fades in. This callback has to give it back, or
            // the player could not take what frame 3 offers.
            game().input.allow();
            clip()->gotoAndStop(3);
        });
    }
};

// Built once, on a copy of the real content, so the library that other tests share stays as it was
// loaded.
const ContentLibrary& probeContent() {
    static const ContentLibrary lib = [] {
        ContentLibrary l = realContent();
        // The three boxes are 100 wide and start at x 200, 320 and 440, so they do not overlap. A
        // press at the centre of one, 250, 370 or 490, cannot land on another.
        l.loadText(R"({
          "classes": [{"name": "ProbeFixture", "frames": 3, "children": [
            {"name": "mc1", "frames": 1, "x": 200, "y": 200, "art": [{"rect": [0, 0, 100, 60], "fill": "#806040"}]},
            {"name": "d2", "x": 320, "y": 200, "art": [{"rect": [0, 0, 100, 60], "fill": "#a0a0a0"}]},
            {"name": "pt2", "frames": 3, "x": 440, "y": 200, "art": [{"rect": [0, 0, 100, 60], "fill": "#c0c040"}]}
          ]}],
          "extend": [{"class": "RoomView1_m1", "children": [{"name": "probe", "class": "ProbeFixture", "frames": 2}]}]
        })",
                   "probe content");
        l.validate();
        return l;
    }();
    return lib;
}

class FixtureConventions : public ::testing::Test {
protected:
    // The script is registered here, before SetUp() walks to the first wall, so that it is known
    // by the time a close-up shows the probe.
    FixtureConventions() : h("linux", probeContent()) {
        Game& g = *h.game;
        g.scene.registerScript("ProbeFixture", [&g] { return std::make_unique<ProbeFixture>(g); });
    }
    void SetUp() override { h.toMain(); }

    Clip& probe() { return h.at("holder/dor/m1/probe"); }
    void open() { h.click("holder/dor/d1"); }
    // Writing the list alone would leave the icons where they were; the strip is laid out again so
    // that select() finds them in place.
    void hold(std::vector<std::int64_t> ids) {
        h.rec().array = std::move(ids);
        h.game->strip.layOut();
    }
    void select(std::int64_t id) { h.press("pannals/content/md" + std::to_string(id)); }

    GameHarness h;
};

TEST_F(FixtureConventions, NoItemOrAnotherItemSelectedChangesNothing) {
    hold({kItem, 6});
    open();
    h.click("holder/dor/m1/probe/mc1");
    EXPECT_EQ(probe().currentFrame(), 1);
    select(6);
    h.click("holder/dor/m1/probe/mc1");
    EXPECT_EQ(probe().currentFrame(), 1);
    EXPECT_FALSE(h.rec().HitArr.isDone(kItem));
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{kItem, 6}));
    EXPECT_TRUE(h.game->strip.isSelected(6)) << "a wrong item stays selected";
    EXPECT_TRUE(h.game->input.allowed());
    // The spot stays armed: the right item still works afterwards.
    select(kItem);
    h.click("holder/dor/m1/probe/mc1");
    EXPECT_TRUE(h.rec().HitArr.isDone(kItem));
}

// The two waits bracket the fade: 150 ms after the click it is still running, and at 150 + 200 =
// 350 ms it has ended, with input back and frame 3 showing.
TEST_F(FixtureConventions, RightItemIsUsedUpAndTheRevealBlocksInputForItsFade) {
    hold({6, kItem, 7});
    open();
    select(kItem);
    h.click("holder/dor/m1/probe/mc1");
    EXPECT_TRUE(h.rec().HitArr.isDone(kItem)) << "written at the click, before any animation";
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{6, 7}));
    EXPECT_EQ(h.at("pannals/content/md5").x, -500);
    EXPECT_FALSE(h.game->strip.isSelected(kItem));
    EXPECT_FALSE(h.game->input.allowed());
    h.wait(150);
    EXPECT_GT(h.at("holder/dor/m1/probe/d2").alpha, 0.0);
    EXPECT_LT(h.at("holder/dor/m1/probe/d2").alpha, 1.0);
    EXPECT_FALSE(h.game->input.allowed());
    h.wait(200);
    EXPECT_TRUE(h.game->input.allowed());
    EXPECT_EQ(probe().currentFrame(), 3);
    EXPECT_TRUE(h.at("holder/dor/m1/probe/pt2").visible);
}

// The spot uses up the item it takes, and only that one: the item is
// selected again after icon 6, which stays in the strip.
TEST_F(FixtureConventions, TheItemUsedUpIsTheOneTheSpotTakesNotTheIconPressedLast) {
    hold({6, kItem, 7});
    open();
    select(kItem);
    select(6);
    ASSERT_TRUE(h.game->strip.isSelected(6));
    select(kItem);
    ASSERT_TRUE(h.game->strip.isSelected(kItem));
    h.click("holder/dor/m1/probe/mc1");
    EXPECT_TRUE(h.rec().HitArr.isDone(kItem));
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{6, 7})) << "the item went, icon 6 stayed";
    EXPECT_EQ(h.at("pannals/content/md5").x, -500);
    EXPECT_EQ(h.at("pannals/content/md6").x, h.at("pannals/content/nn0").x) << "6 moved up to the first slot";
    // Slots count from 0. With {6, 7} left, icon 7 goes from third in the list to second, which is
    // nn1.
    EXPECT_EQ(h.at("pannals/content/md7").x, h.at("pannals/content/nn1").x);
    EXPECT_FALSE(h.game->strip.isSelected(6));
    EXPECT_FALSE(h.game->strip.isSelected(kItem));
}

TEST_F(FixtureConventions, ShownAgainItRestoresItselfFromTheRecordAlone) {
    hold({kItem});
    open();
    select(kItem);
    h.click("holder/dor/m1/probe/mc1");
    h.wait(400);
    h.click("holder/Down_btn");
    open();
    EXPECT_EQ(probe().currentFrame(), 3) << "the served spot shows its last frame at once";
    EXPECT_EQ(probe().var("Bcount2"), kReward);
    EXPECT_TRUE(h.game->input.allowed()) << "no reveal, no animation";
    h.press("holder/dor/m1/probe/pt2");
    EXPECT_TRUE(h.rec().ObjArr.isDone(kReward));
}

// A plain TEST with its own harness, because the shared fixture's SetUp() would already have
// started a new game.
TEST(FixtureConventionsContinue, AContinuedGameShowsTheFixtureAsTheRecordSays) {
    GameHarness h("linux", probeContent());
    Game& g = *h.game;
    g.scene.registerScript("ProbeFixture", [&g] { return std::make_unique<ProbeFixture>(g); });
    continueOn(h, 4, [](GameRecord& v) {
        v.HitArr.set(kItem, std::int64_t{0});
        v.ObjArr.set(kReward, std::int64_t{0});
        v.TopCount = 1;
    });
    Clip& p = h.at("holder/dor/m1/probe");
    EXPECT_EQ(p.currentFrame(), 3);
    EXPECT_FALSE(h.at("holder/dor/m1/probe/pt2").visible) << "a taken object never comes back";
}

struct CapacityCase {
    std::size_t held;
    bool taken;
};

// Adds a parameter to the existing fixture, so the capacity cases reuse its harness and helpers.
class FixtureCapacity : public FixtureConventions, public ::testing::WithParamInterface<CapacityCase> {};

// Entry 5 is marked done before the close-up opens, so the probe goes straight to frame 3 and
// offers object 9. The strip is filled with copies of item 3, since only their number matters
// here.
TEST_P(FixtureCapacity, APlainObjectIsTakenOnlyWhileTheStripHoldsAtMostAHundred) {
    h.rec().HitArr.set(kItem, std::int64_t{0});
    hold(std::vector<std::int64_t>(GetParam().held, 3));
    open();
    h.press("holder/dor/m1/probe/pt2");
    EXPECT_EQ(h.rec().ObjArr.isDone(kReward), GetParam().taken);
    EXPECT_EQ(h.rec().array.size(), GetParam().held + (GetParam().taken ? 1 : 0));
    EXPECT_EQ(h.rec().MArrN(1).containsFrom1(1), !GetParam().taken);
    Clip& pt2 = h.at("holder/dor/m1/probe/pt2");
    EXPECT_EQ(pt2.visible, !GetParam().taken);
    EXPECT_EQ(static_cast<bool>(pt2.onPress), !GetParam().taken) << "a refused object stays armed";
}

// The limit is tested before the object is added: with 100 held it is taken and the list grows to
// 101, while with 101 held it is refused.
INSTANTIATE_TEST_SUITE_P(Held, FixtureCapacity,
                         ::testing::Values(CapacityCase{0, true}, CapacityCase{100, true}, CapacityCase{101, false}));

TEST_F(FixtureConventions, RetiringTheHotspotLeavesTheOpenCloseUpOpenUntilTheBackButton) {
    h.rec().HitArr.set(kItem, std::int64_t{0});
    open();
    h.press("holder/dor/m1/probe/pt2");
    h.wait(450);
    EXPECT_FALSE(h.rec().MArrN(1).containsFrom1(1));
    EXPECT_EQ(h.at("holder/dor/m1").currentFrame(), 2);
    EXPECT_TRUE(h.at("holder/Down_btn").visible);
    EXPECT_EQ(h.rec().TopCount, 0);
    h.click("holder/Down_btn");
    Clip& d1 = h.at("holder/dor/d1");
    EXPECT_EQ(d1.currentFrame(), 2);
    EXPECT_FALSE(d1.onClick) << "a retired hotspot opens nothing";
}

// Item 5 is selected before the old handler is called, so the check in use() would let it through.
// What must stop it is that its fixture is no longer shown. The shared pointer keeps the clip
// alive for the call after the close-up has gone.
TEST_F(FixtureConventions, AHandlerOfAFixtureNoLongerShownDoesNothing) {
    hold({kItem});
    open();
    Clip& mc1 = h.at("holder/dor/m1/probe/mc1");
    Handler kept = mc1.onClick;
    auto keepClip = mc1.shared_from_this();
    h.click("holder/Down_btn");
    select(kItem);
    ASSERT_TRUE(kept);
    kept(*keepClip);
    EXPECT_FALSE(h.rec().HitArr.isDone(kItem));
    EXPECT_EQ(h.rec().array, (std::vector<std::int64_t>{kItem}));
    EXPECT_TRUE(h.game->input.allowed());
}

}  // namespace
}  // namespace kh::test
