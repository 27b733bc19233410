#pragma once
// The puzzles of the game's own content, for the tests: the rows the game
// reads from the content's puzzle classes.
#include <vector>

#include "game_fixture.h"
#include "puzzles/catalogue.h"

namespace kh::test {

inline const puzzle::PuzzleCatalogue& realPuzzles() { return puzzle::puzzles(realContent()); }
inline const puzzle::PuzzleRow& puzzleRow(int p) { return realPuzzles().number(p); }

// The numbers of the puzzles of some kinds, in order.
inline std::vector<int> puzzlesOfKind(std::initializer_list<puzzle::Kind> kinds) {
    std::vector<int> out;
    for (const auto& r : realPuzzles().rows())
        for (auto k : kinds)
            if (r.kind == k) out.push_back(r.number);
    return out;
}

}  // namespace kh::test
