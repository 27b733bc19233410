#pragma once
// The jewel board: in its socket phase eight sockets take two units of each
// of four stones from the strip; in its tile phase twenty picture tiles, four
// rings of four and four link tiles, are sorted by swapping the pictures of
// neighbouring tiles until every ring shows one picture. The sockets are kept
// in the game record; the tiles start afresh on every showing.
#include <array>
#include <cstdint>
#include <vector>

#include "puzzles/puzzle.h"

namespace kh::puzzle {

struct SocketRow {
    const char* picture;            // d1 .. d8: the stone shown once the socket is filled
    int item;                       // the counted item it takes
    Flag place;                     // 0 once filled
    std::int64_t MyVar::*counter;   // units of the item carried
    void (Ads::*refresh)();         // its counter's refresh
};

// The eight sockets; of the two sockets of a kind, place 3 is filled first.
const std::vector<SocketRow>& socketTable();
// The kinds in the order a click on the board tests them: Black, Cut, White,
// Silver (also the board's Hcount1 .. Hcount4).
inline constexpr std::array<int, 4> kKindOrder{21, 51, 22, 39};
bool allSocketsFilled(const MyVar& rec);

// Pictures of the tiles: 1 onyx, 2 cut crystal, 3 moonstone, 4 silver, 5 plain.
struct TileRow {
    int number;                  // m<number>, 1 .. 20
    std::vector<int> neighbours; // the tiles it swaps with
    int start;                   // its picture when the tile phase begins
    int goal;                    // its picture when the board is sorted; 0 = not tested
};

const std::vector<TileRow>& tileTable();
const TileRow& tileRow(int number);  // throws std::out_of_range naming the tile
bool areNeighbours(int a, int b);
// pictures[t] is the picture of tile t (index 0 unused).
bool goalHolds(const std::vector<int>& pictures);

inline constexpr double kSocketFadeSeconds = 0.3;
inline constexpr double kSwapSeconds = 0.2;

class SortingBoard : public Puzzle {
public:
    using Puzzle::Puzzle;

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

    // Working fields of the tile phase, gone with the clip.
    int first_ = 0, second_ = 0;          // selected tiles, 0 = none
    int firstPicture_ = 0, secondPicture_ = 0;
    int swapsEnded_ = 0;                  // swap tweens finished, 0 .. 2
    std::array<double, 21> homeX_{}, homeY_{};
};

std::unique_ptr<ClipScript> makeSortingBoard(Game& game, const PuzzleRow& row);

}  // namespace kh::puzzle
