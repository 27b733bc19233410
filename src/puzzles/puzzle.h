#pragma once
// What every puzzle shares. A puzzle is a fixture whose step is an input that
// must match a fixed answer, accepted only while its prerequisite holds.
//
// Frames of a puzzle clip: 1 the closed look with the click area rc (which
// opens the puzzle close-up); 2 the puzzle close-up with its own back button
// Down_btn and the inputs; the solved frame with the rewards pt1/pt2; and the
// last frame, shown at once on entry once the puzzle is solved.
//
// Nothing of an attempt is kept: the inputs start afresh on every showing of
// the puzzle close-up. What lasts is PuzzleArr[p] = "Done", the rewards'
// flags and the prerequisite flags, all in the game record.
#include <functional>

#include "puzzles/catalogue.h"

namespace kh {
class RoomView;
}

namespace kh::puzzle {

class Puzzle : public fixture::Fixture {
public:
    Puzzle(Game& game, const PuzzleRow& row) : Fixture(game), row_(row) {}

    const PuzzleRow& row() const { return row_; }

protected:
    // PuzzleArr[p] is "Done".
    bool solved() const;
    static bool solved(const GameRecord& rec, int p);
    // Every prerequisite flag of the puzzle is 0.
    bool needsHold() const;
    // The check after every input: the input matches the answer in full and
    // the prerequisite holds. A match without the prerequisite is forgotten.
    bool accepts(bool inputMatches) const { return inputMatches && needsHold(); }
    // A lock that cannot work yet: its needs are parts of it and not all there.
    bool dead() const { return row_.deadWithoutNeeds && !needsHold(); }
    // A try that does not work: the face of the lock, its inputs <prefix>1 ..
    // <prefix><count>, gives a short shake. Nothing else changes.
    void rattleFace(const char* prefix, int count) const;

    // The room view the puzzle belongs to: the nearest one above its clip
    // (whose close-up it is, or in whose close-up it stands).
    RoomView* ownView() const { return roomView(); }
    // The back button of the holder of that room view, shown or hidden.
    void showHolderBack(bool shown) const;
    bool isCloseUpOfItsView() const { return row_.place == Placement::CloseUpOfItsView; }

    // Frame 1, the closed look: a solved puzzle goes to its last frame at
    // once; otherwise rc is armed. Returns whether the puzzle was solved.
    bool closedLook(Clip& self);
    // A click on rc: the holder's back button hides, the puzzle close-up
    // shows. A puzzle that is a close-up of its room view, while that
    // close-up is not open, lies on the wall over its hotspot: the click is
    // the hotspot's and opens the close-up instead.
    void rcClicked();
    virtual void openCloseUp();
    // Frame 2, the puzzle close-up: stop and arm the own Down_btn. The kind
    // then resets its attempt and arms its inputs.
    void closeUpEntry(Clip& self);
    // A click on the own Down_btn: the holder's back button shows again and
    // the closed look returns; the attempt is lost.
    virtual void leaveCloseUp();

    // Solving, inside the handler of the input that completed the answer:
    // PuzzleArr[p] = "Done", input blocked, the list changes and spent items
    // of the row, the inputs disarmed (disarmInputs), then after the kind's
    // delay: a puzzle that is a close-up of its view closes it, input comes
    // back and the clip stops at the solved frame (afterDelay replaces that
    // last part).
    void solve(std::function<void()> afterDelay = nullptr);
    virtual void disarmInputs() {}
    // The end of the delay as most puzzles have it.
    void showSolved();

    // The solved frame: the holder's back button shown (a puzzle with its own
    // close-up) or hidden (a close-up of its view), and every reward offered
    // unless already taken.
    void solvedFrameEntry(Clip& self);
    // Offers the rewards only (for kinds whose solved frame does more).
    void offerRewards();
    // Taking reward i: an object only while the strip has room; a counted
    // unit without that test. Then the row's hotspot call on taking, once
    // every reward has been taken, and afterTake.
    void takeReward(std::size_t i);
    virtual void afterTake(const Reward& taken) {}
    bool allRewardsTaken() const;

    // Runs `fn` after `ms` if this puzzle's clip still exists, else `ifGone`.
    void later(std::int64_t ms, std::function<void()> fn, std::function<void()> ifGone = nullptr) const;

private:
    void applySolveSteps();

    const PuzzleRow& row_;
};

// The field of a reward: a single object goes in Bcount2, a counted unit in
// Bcount1; a puzzle with two objects gives pt1's to Bcount1 and pt2's to Bcount2.
const char* rewardField(const PuzzleRow& row, std::size_t i);

}  // namespace kh::puzzle
