#pragma once
// The dial locks and the cell grid: a row of dials d1..dN, each one position
// on per click and never back to 1, and an answer crctArr giving the position
// every dial must show. The grid of puzzle 14 is the same lock with 36 cells
// of two positions (1 unmarked, 2 marked).
#include <memory>
#include <vector>

#include "puzzles/puzzle.h"

namespace kh::puzzle {

struct DialRow {
    int puzzle;
    std::vector<int> answer;  // the position of d1, d2, ... in order
};

// The twelve members, in order of puzzle number.
const std::vector<DialRow>& dialTable();
// The member row of puzzle p; throws std::out_of_range when p is not a dial lock.
const DialRow& dialRow(int puzzle);

class DialLock : public Puzzle {
public:
    DialLock(Game& game, const PuzzleRow& row);

    // The answer as the close-up holds it: index 0 a dummy, then one position per dial.
    const std::vector<int>& crctArr() const { return crctArr_; }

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
    void openingFrame(Clip& self, int frame);  // the mantel safe's frames 4 to 11
    void numberBoxFrame(Clip& self, int frame);  // the number box's frames 4 and 5
    Clip* dial(int i) const;

    const DialRow& member_;
    std::vector<int> crctArr_;
    std::vector<bool> touched_;  // per dial, index 0 a dummy: turned in this attempt
};

std::unique_ptr<ClipScript> makeDialLock(Game& game, const PuzzleRow& row);

}  // namespace kh::puzzle
