// Every dial lock and the cell grid, one table: the answer opens it only with
// its prerequisite, solving marks it, changes the hotspot lists and the
// strip as its row says and opens the reward, and a solved lock shows its
// last frame on every showing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "dial_locks_fixture.h"

namespace kh::test {
namespace {

using namespace puzzle;

class EveryDialLock : public ::testing::TestWithParam<DialCase> {
protected:
    EveryDialLock() : p(h, GetParam()) {}
    // The items a lock spends, in the strip beside one that stays.
    void holdSpentItems() {
        h.rec().array = {3};
        for (const auto& s : p.row().onSolving)
            if (s.kind == SolveStep::SpendItem) h.rec().array.push_back(s.number);
        if (p.row().number == 2) h.rec().array = {5};  // the shape box hands out item 3 itself
        // The record was written directly, so the strip has to be laid out again before its icons
        // agree with it.
        h.game->strip.layOut();
    }
    // Waits out the delay (and the mantel safe's opening).
    void settle() { h.wait(p.row().number == 1 ? 1000 : 200); }
    // A continued game with the lock solved earlier: a lock that is a close-up took
    // its own close-up out of play then, and lies open on its view's wall.
    void continueSolved(std::function<void(GameRecord&)> more) {
        const PuzzleRow& row = p.row();
        continueOn(h, wallFrame(GetParam().wall), [&](GameRecord& v) {
            v.PuzzleArr.set(static_cast<std::size_t>(row.number), std::string("Done"));
            for (const auto& s : row.onSolving)
                if (s.kind == SolveStep::RetireOwn) v.MArrN(GetParam().list).removeFrom1(s.number);
            more(v);
        });
        // This is a copy, so pop_back() leaves the shared case alone. For puzzle 13 the two clicks
        // shrink to the one on d8, because the box's own hotspot left play with the solving.
        auto opens = GetParam().opens;
        if (row.place == Placement::CloseUpOfItsView) opens.pop_back();
        for (auto& o : opens) h.click(o);
    }

    // h stands before p because members are built in the order they are declared and p takes a
    // reference to h; it is also destroyed after p.
    GameHarness h;
    DialPlayer p;
};

TEST_P(EveryDialLock, TheContentHasEveryDialWithPositionsForItsAnswer) {
    const auto& answer = p.row().dial.answer;
    EXPECT_EQ(static_cast<int>(answer.size()), p.row().inputs);
    p.reach();
    p.openDials();
    ASSERT_EQ(p.lock().currentFrame(), 2);
    for (std::size_t i = 0; i < answer.size(); ++i) {
        Clip& d = p.dial(static_cast<int>(i) + 1);
        // A dial starts at 1 and does not turn past its last frame, so an answer beyond
        // totalFrames() could not be set.
        EXPECT_GE(d.totalFrames(), answer[i]) << d.path();
        EXPECT_EQ(d.currentFrame(), 1);
        EXPECT_FALSE(d.stageBounds().empty()) << d.path() << " cannot be seen";
    }
    EXPECT_EQ(p.lock().child("d" + std::to_string(answer.size() + 1)), nullptr) << "one dial too many";
    auto* lock = p.lock().scriptAs<DialLock>();
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->positionsToOpen(), answer);
}

TEST_P(EveryDialLock, EachClickPlaysTheClickAndMovesOneDialOnePositionWithoutWrapping) {
    // A lock that cannot work without its needs does not turn at all then
    // (the tests of failed tries show it rattling).
    if (p.row().deadWithoutNeeds) meetPrerequisites(h.rec(), GetParam().puzzle);
    p.reach();
    p.openDials();
    Clip& d1 = p.dial(1);
    // Sounds made on the way to the lock are dropped, so that the list below holds those of the
    // one dial click.
    h.sound.played.clear();
    p.turn(1);
    EXPECT_EQ(d1.currentFrame(), 2);
    EXPECT_EQ(h.sound.played, (std::vector<std::string>{"click"}));
    // Dial 1 stands at 2 and needs totalFrames() - 2 clicks to reach its end, so four of these are
    // surplus: with ten positions, 12 clicks are made where 8 would do.
    p.turn(1, d1.totalFrames() + 2);
    EXPECT_EQ(d1.currentFrame(), d1.totalFrames()) << "a dial at its last position stays there";
    EXPECT_EQ(p.dial(2).currentFrame(), 1);
}

TEST_P(EveryDialLock, TheRightAnswerWithoutThePrerequisiteDoesNothingAndIsNotRemembered) {
    p.reach();
    holdSpentItems();
    const auto before = h.rec().array;
    p.openDials();
    p.enterAnswer();
    h.wait(1000);
    EXPECT_FALSE(p.solved());
    EXPECT_EQ(p.lock().currentFrame(), 2);
    EXPECT_TRUE(h.game->input.allowed());
    EXPECT_EQ(h.rec().array, before);
    // The needs hold from here on, and dials that could turn still stand on the answer, yet
    // waiting must not open the lock: a failed try leaves nothing pending.
    meetPrerequisites(h.rec(), GetParam().puzzle);
    h.wait(1000);
    EXPECT_FALSE(p.solved()) << "the dials are tested again only on the next click";
}

TEST_P(EveryDialLock, SolvingMarksItChangesWhatItsRowSaysAndOpensTheReward) {
    meetPrerequisites(h.rec(), GetParam().puzzle);
    p.reach();
    holdSpentItems();
    p.openDials();
    p.enterAnswer();
    const PuzzleRow& row = p.row();
    EXPECT_TRUE(p.solved()) << "marked at the click that completes the answer";
    EXPECT_FALSE(h.game->input.allowed());
    for (const auto& s : row.onSolving) {
        // Steps tied to another puzzle or object depend on state this test does not set up, so
        // they are left out here. The diary's hotspot is such a case: it leaves only with the
        // second of locks 1 and 7.
        const bool applies = !s.ifPuzzleSolved && !s.ifObjectTaken;
        if (s.kind == SolveStep::RemoveFromList && applies) {
            EXPECT_FALSE(h.rec().MArrN(s.list).containsFrom1(s.number)) << "MArr" << s.list;
        }
        if (s.kind == SolveStep::RetireOwn && applies) {
            EXPECT_FALSE(h.rec().MArrN(GetParam().list).containsFrom1(s.number));
        }
        if (s.kind == SolveStep::SpendItem) {
            EXPECT_EQ(h.rec().indexInArray(s.number), -1) << "item " << s.number << " is spent";
            EXPECT_EQ(h.at("pannals/content/md" + std::to_string(s.number)).x, -500);
        }
    }
    EXPECT_EQ(h.rec().indexInArray(row.number == 2 ? 5 : 3), 0) << "the other item stays, first";
    p.turn(1);  // input is blocked: the dials take nothing more
    settle();
    // A last frame of 5 is the shut look of later visits; right after solving, such a lock stands
    // open on 4. Other rows already rest on their last frame.
    EXPECT_EQ(p.lock().currentFrame(), row.lastFrame == 5 ? 4 : row.lastFrame);
    EXPECT_FALSE(p.lock().playing());
    EXPECT_TRUE(h.game->input.allowed());
    const bool placementA = row.place == Placement::CloseUpOfItsView;
    // A lock that is a close-up of its view closes itself on solving, so its holder's back button
    // must be hidden and the shot count back at 0. The other locks keep their close-up open and
    // need the button as the way out.
    EXPECT_EQ(h.at(GetParam().holderBack).visible, !placementA);
    if (placementA) {
        EXPECT_EQ(h.rec().ShotCount, 0) << "the close-up closed itself";
    }
    for (std::size_t i = 0; i < row.rewards.size(); ++i) {
        Clip& reward = h.at(GetParam().clip + "/" + row.rewards[i].child);
        EXPECT_TRUE(reward.visible);
        EXPECT_EQ(p.lock().var(rewardField(row, i)), row.rewards[i].item);
    }
}

TEST_P(EveryDialLock, TakingTheRewardsLeavesTheCloseUpToItsRoomView) {
    meetPrerequisites(h.rec(), GetParam().puzzle);
    p.reach();
    p.openDials();
    p.enterAnswer();
    settle();
    const PuzzleRow& row = p.row();
    for (const auto& r : row.rewards) {
        Clip& reward = h.at(GetParam().clip + "/" + r.child);
        h.press(reward);
        EXPECT_TRUE(r.taken().isDone(h.rec())) << "object " << r.item;
        // A taken item goes to the front of the strip, so with two rewards the second ends up
        // before the first.
        EXPECT_EQ(h.rec().array.front(), r.item);
        h.wait(1000);
    }
    // Zero means that the row ties no hotspot to the taking of its rewards.
    if (row.ownHotspotOnTaking) {
        EXPECT_FALSE(h.rec().MArrN(GetParam().list).containsFrom1(row.ownHotspotOnTaking));
    }
}

TEST_P(EveryDialLock, LeavingTheDialsLosesThePositions) {
    p.reach();
    p.openDials();
    p.turn(1, 2);
    p.turn(2);
    h.click(GetParam().clip + "/Down_btn");
    EXPECT_EQ(p.lock().currentFrame(), 1);
    EXPECT_TRUE(h.at(GetParam().holderBack).visible);
    h.click(GetParam().clip + "/rc");
    EXPECT_EQ(p.lock().currentFrame(), 2);
    EXPECT_FALSE(h.at(GetParam().holderBack).visible);
    EXPECT_EQ(p.dial(1).currentFrame(), 1);
    EXPECT_EQ(p.dial(2).currentFrame(), 1);
    if (p.row().place != Placement::CloseUpOfItsView) return;
    // The brass boxes, the number box and the dice box are close-ups
    // themselves: the holder's back button closes them with the dials showing.
    h.click(GetParam().clip + "/Down_btn");
    // Entering through rc hides the holder's back button, but entering through the hotspot lands
    // on frame 2 with the button still visible. This way out bypasses the lock's own Down_btn and
    // must reset the dials as well.
    h.click(GetParam().holderBack);
    h.click(GetParam().opens.back());
    ASSERT_EQ(p.lock().currentFrame(), 2);
    ASSERT_TRUE(h.at(GetParam().holderBack).visible);
    p.turn(1, 2);
    h.click(GetParam().holderBack);
    EXPECT_EQ(p.lock().currentFrame(), 1);
    h.click(GetParam().opens.back());
    EXPECT_EQ(p.lock().currentFrame(), 2);
    EXPECT_EQ(p.dial(1).currentFrame(), 1);
}

TEST_P(EveryDialLock, ASolvedLockShowsItsLastFrameAtOnceAfterAContinue) {
    const PuzzleRow& row = p.row();
    // Cleared before the game is continued, so that a click or reward sound made while the solved
    // lock is being shown would be caught.
    h.sound.played.clear();
    continueSolved([](GameRecord&) {});
    Clip& lock = h.at(GetParam().clip);
    EXPECT_EQ(lock.currentFrame(), row.lastFrame);
    EXPECT_FALSE(lock.playing());
    EXPECT_TRUE(h.game->input.allowed());
    EXPECT_EQ(std::count(h.sound.played.begin(), h.sound.played.end(), "click"), 0);
    EXPECT_EQ(std::count(h.sound.played.begin(), h.sound.played.end(), "object"), 0);
    if (row.number == 13) return;  // the number box shows its shut look; its own test opens it
    for (const auto& r : row.rewards) EXPECT_TRUE(h.at(GetParam().clip + "/" + r.child).visible) << "still offered";
}

TEST_P(EveryDialLock, ATakenRewardStaysHiddenOnTheNextShowing) {
    const PuzzleRow& row = p.row();
    continueSolved([&](GameRecord& v) {
        // Here clear() marks the reward as taken, the same state that isDone() reports after a
        // press.
        for (const auto& r : row.rewards) r.taken().clear(v);
    });
    if (row.number == 13) {
        EXPECT_EQ(h.at(GetParam().clip).currentFrame(), 5);
        EXPECT_FALSE(h.at(GetParam().clip + "/rc1").visible) << "nothing left to look at";
        return;
    }
    EXPECT_EQ(h.at(GetParam().clip).currentFrame(), row.lastFrame);
    for (const auto& r : row.rewards) EXPECT_FALSE(h.at(GetParam().clip + "/" + r.child).visible);
}

TEST_P(EveryDialLock, ARewardLeftBehindIsStillOfferedWhenTheWallIsEnteredAgain) {
    const PuzzleRow& row = p.row();
    meetPrerequisites(h.rec(), GetParam().puzzle);
    p.reach();
    p.openDials();
    p.enterAnswer();
    settle();
    h.click("holder/Down_btn");  // out of the close-up around it
    // No save is involved: going to main and back makes the wall show itself anew, so the lock has
    // to find its state in the record. The number box comes up shut on frame 5 and needs the click
    // on rc1 before its piece is visible.
    h.top().gotoAndStop("main");
    h.wait(100);
    h.top().gotoAndStop(GetParam().wall);
    auto opens = GetParam().opens;
    if (row.place == Placement::CloseUpOfItsView) opens.pop_back();  // its close-up left play with the solving
    for (auto& o : opens) h.click(o);
    Clip& lock = h.at(GetParam().clip);
    EXPECT_EQ(lock.currentFrame(), row.number == 13 ? 5 : row.lastFrame);
    if (row.number == 13) h.click(GetParam().clip + "/rc1");
    for (const auto& r : row.rewards) EXPECT_TRUE(h.at(GetParam().clip + "/" + r.child).visible) << r.item;
}

// The puzzle number becomes the suffix of each test name, as in puzzle4. It must stay unique
// within the table, because GoogleTest rejects repeated names.
INSTANTIATE_TEST_SUITE_P(DialLocks, EveryDialLock, ::testing::ValuesIn(dialCases()),
                         [](const auto& param) { return "puzzle" + std::to_string(param.param.puzzle); });

TEST(DialLockTable, TwelveMembersEachADialLockOrTheGridOfTheCatalogue) {
    ASSERT_EQ(puzzlesOfKind({Kind::Dials, Kind::Cells}).size(), 12u);
    for (const auto& row : realPuzzles().rows()) {
        const bool dials = row.kind == Kind::Dials || row.kind == Kind::Cells;
        EXPECT_EQ(row.dial.answer.empty(), !dials) << row.name << ": only dial locks have an answer of positions";
        if (!dials) continue;
        EXPECT_EQ(static_cast<int>(row.dial.answer.size()), row.inputs) << row.name;
        // Position 1 is where a dial starts and enterAnswer() clicks answer - 1 times, so a
        // smaller value could not be dialled.
        for (int a : row.dial.answer) EXPECT_GE(a, 1);
    }
}

TEST(DialLockTable, TheGridLeavesExactlyTwelveCellsUnmarked) {
    const auto& grid = puzzleRow(14).dial.answer;
    std::vector<int> unmarked;
    // grid counts from 0 and the cells from 1, so grid[0] == 1 yields cell 1. The grid box test
    // relies on this list: it marks cell 1 as the wrong extra and clicks cell 2 as one already
    // marked.
    for (std::size_t i = 0; i < grid.size(); ++i)
        if (grid[i] == 1) unmarked.push_back(static_cast<int>(i) + 1);
    EXPECT_EQ(unmarked, (std::vector<int>{1, 5, 9, 11, 13, 16, 18, 19, 21, 23, 26, 32}));
}

}  // namespace
}  // namespace kh::test
