#pragma once
// The jewel board: in its socket phase (frame 2) its sockets take units of
// the counted stones from the strip; in its tile phase (frame 3) picture
// tiles m1..mN are sorted by swapping the pictures of neighbouring tiles
// until every tile with a goal shows it. The sockets are kept in the game
// record; the tiles start afresh on every showing.
//
// Rules ("sorting board"), besides those of every puzzle (catalogue.h):
//   "sockets": [{"picture": "d1", "takes": "black", "place": 3}, ...]
//                the stone shown once filled, the counted stone it takes and
//                its place (BlackArr[3]: 0 once filled)
//   "tryOrder": ["black", "cut", "white", "silver"]
//                the stones a click on the board tests, in order (also its Hcount1..)
//   "tiles": [{"tile": 1, "swapsWith": [2, 3], "start": 1, "goal": 3}, ...]
//                in order of number; a tile without "goal" is not tested
#include <array>
#include <cstdint>
#include <vector>

#include "puzzles/puzzle.h"

namespace kh::puzzle {

inline constexpr double kSocketFadeSeconds = 0.3;
inline constexpr double kSwapSeconds = 0.2;

class SortingBoard : public Puzzle {
public:
    SortingBoard(Game& game, const PuzzleRow& row) : Puzzle(game, row), board_(row.board) {}

    int firstSelection() const { return first_; }
    int secondSelection() const { return second_; }

private:
    void entry(Clip& self, int frame) override;
    void disarmInputs() override;

    void socketPhase(Clip& self);
    void boardClicked();
    void tilePhase(Clip& self);
    void tileClicked(int t);
    void swapEnded();
    void select(int t);
    void clearSelection();
    Clip* tile(int t) const;
    std::vector<int> pictures() const;

    const BoardFacts& board_;

    // Working fields of the tile phase, gone with the clip.
    int first_ = 0, second_ = 0;          // selected tiles, 0 = none
    int firstPicture_ = 0, secondPicture_ = 0;
    int swapsEnded_ = 0;                  // swap tweens finished, 0 .. 2
    std::vector<double> homeX_, homeY_;  // per tile, index 0 unused
};

std::unique_ptr<ClipScript> makeSortingBoard(Game& game, const PuzzleRow& row);

}  // namespace kh::puzzle
