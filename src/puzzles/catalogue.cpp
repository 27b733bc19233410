// The seventeen puzzles of the house.
#include "puzzles/catalogue.h"

#include <stdexcept>
#include <string>

namespace kh::puzzle {

using fixture::hit;
using fixture::opened;

const std::vector<PuzzleRow>& catalogue() {
    using K = Kind;
    using P = Placement;
    static const std::vector<PuzzleRow> table{
        // number, name, class, kind, inputs, place, needs, on solving, rewards, own hotspot on taking,
        // solved frame, last frame, dead without its needs
        {1, "dial lock 1", "Symbol4copy19_447", K::Dials, 4, P::B, {opened(1)},
         {removeFrom(4, 1, 7)}, {object(1, "pt2")}, 1, 4, 11},  // mantel safe
        {2, "dial lock 2", "Symbol4copy54_477", K::Dials, 4, P::B, {hit(2)},
         {removeFrom(3, 5)}, {object(3, "pt1")}, 4, 4, 4},  // shape box
        {3, "dial lock 3", "Symbol4copy32_675", K::Dials, 4, P::B, {opened(5), opened(7)},
         {removeFrom(1, 2), retireOwn(3, 5)}, {object(6, "pt1")}, 2, 4, 4},  // tool chest
        {4, "dial lock 4", "Symbol4copy24_628", K::Dials, 3, P::B, {opened(10)},
         {spend(10)}, {object(18, "pt1")}, 4, 4, 4},  // grip box
        {5, "dial lock 5", "Symbol4copy57_489", K::Dials, 12, P::B, {hit(14)},
         {removeFrom(3, 8)}, {whiteUnit(1, "pt2")}, 2, 4, 4},  // colour-lock chest
        {6, "dial lock 6", "Symbol4copy47_897", K::Dials, 4, P::B, {opened(14), opened(13)},
         {removeFrom(5, 7), spend(25)}, {object(27, "pt1"), object(28, "pt2")}, 6, 4, 4},  // iron chest
        {7, "dial lock 7", "Symbol85_772", K::Dials, 4, P::A, {opened(2)},
         {removeFrom(4, 1, 1), retireOwn(1)}, {object(32, "pt1")}, 0, 4, 4},  // left brass box
        {8, "dial lock 8", "Symbol92_780", K::Dials, 4, P::A, {hit(32), hit(28)},
         {retireOwn(2)}, {object(33, "pt1")}, 0, 4, 4},  // right brass box
        {9, "sequence lock 9", "Symbol4copy7_102", K::Sequence, 4, P::C, {opened(17)},
         {removeFrom(1, 7)}, {object(36, "pt1"), object(37, "pt2")}, 2, 2, 2},  // bird-call box
        {10, "sequence lock 10", "Symbol4copy53_575", K::Sequence, 5, P::B, {hit(37)},
         {spend(26), spend(37)}, {object(38, "pt1")}, 5, 3, 3, true},  // planet panel
        {11, "sequence lock 11", "Symbol124_724", K::Sequence, 9, P::A, {opened(18)},
         {retireOwn(2)}, {blackUnit(2, "pt2")}, 0, 4, 4},  // animal box with five windows
        {12, "sequence lock 12", "Symbol103_821", K::Sequence, 9, P::A, {opened(18)},
         {retireOwn(2)}, {object(40, "pt1")}, 0, 4, 5},  // animal box with nine windows
        {13, "dial lock 13", "Symbol119_730", K::Dials, 5, P::A,
         {joined(1), joined(2), joined(3), joined(4), joined(5)},
         {retireOwn(1)}, {object(42, "pt1")}, 0, 4, 5, true},  // number box
        {14, "cell grid", "Symbol4copy55_582", K::Cells, 36, P::B, {opened(22)},
         {spend(48)}, {object(49, "pt1")}, 4, 4, 4},  // grid box
        {15, "dial lock 15", "Symbol103copy2_806", K::Dials, 5, P::A,
         {hit(5), hit(41), hit(30), hit(40), hit(45)},
         {removeFrom(2, 9), retireOwn(3)}, {whiteUnit(2, "pt2")}, 0, 4, 4},  // dice box
        // The jewel board's prerequisite, its eight filled sockets, is part of the board itself.
        {16, "sorting board", "Symbol4copy6_912", K::Sorting, 8, P::B, {},
         {}, {object(52, "pt1")}, 5, 5, 5},
        {17, "dial lock 17", "Symbol4copy51_463", K::Dials, 5, P::B, {hit(31)},
         {spend(29)}, {object(35, "pt1")}, 1, 4, 4, true},  // wheel safe behind the painting
    };
    return table;
}

const PuzzleRow& puzzleRow(int p) {
    const auto& t = catalogue();
    if (p < 1 || p > static_cast<int>(t.size()))
        throw std::out_of_range("puzzle " + std::to_string(p) + " is not one of the puzzles 1 to 17");
    return t[static_cast<std::size_t>(p - 1)];
}

const PuzzleRow* puzzleRowOfClass(const std::string& className) {
    for (auto& r : catalogue())
        if (className == r.className) return &r;
    return nullptr;
}

int successDelayMs(Kind kind) { return kind == Kind::Dials || kind == Kind::Cells ? 200 : 300; }

}  // namespace kh::puzzle
