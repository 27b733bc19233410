#pragma once
// The dial locks and the cell grid: a row of dials d1..dN, each one position
// on per click and never back to 1, and an answer giving the position every
// dial must show. The grid box is the same lock with 36 cells of two
// positions (1 unmarked, 2 marked).
//
// Rules of a dial lock ("dial lock" or "cell grid"), besides those of every
// puzzle (catalogue.h):
//   "answer": [1, 10, 2, 1]        the position of d1, d2, ...: one per dial, each one it has
//   "opening": {"inputBackOn": 10} the solved frame plays on to the last frame (a door
//                                  swinging open), input comes back on that frame and the
//                                  rewards are offered on the last
//   "shutAgain": {"lookIn": "rc1"} the last frame shows it shut again on the wall; rc1
//                                  opens it while a reward is inside, taking it shuts it
#include <memory>
#include <vector>

#include "puzzles/puzzle.h"

namespace kh::puzzle {

class DialLock : public Puzzle {
public:
    DialLock(Game& game, const PuzzleRow& row) : Puzzle(game, row) {}

    // The positions that open the lock, as the open close-up holds them: one
    // per dial, d1 first; empty until the close-up is shown.
    const std::vector<int>& positionsToOpen() const { return toOpen_; }

private:
    void entry(Clip& self, int frame) override;
    void closeUp(Clip& self);
    void turn(int dial);
    int matches() const;
    // Every dial has been turned since the close-up opened (the grid: as many
    // cells marked as its answer has): a wrong entry then shakes the lock.
    bool entryComplete() const;
    void disarmInputs() override;
    void afterTake(const Reward& taken) override;
    void openingFrame(Clip& self, int frame);    // a lock whose opening plays
    void shutAgainFrame(Clip& self, int frame);  // a lock that shuts again on the wall
    Clip* dial(int i) const;
    int dials() const { return static_cast<int>(row().dial.answer.size()); }

    std::vector<int> toOpen_;
    std::vector<bool> touched_;  // per dial, d1 first: turned in this attempt
};

std::unique_ptr<ClipScript> makeDialLock(Game& game, const PuzzleRow& row);

}  // namespace kh::puzzle
