// Clip classes of the puzzles: every row of the catalogue gets the behaviour
// of its kind.
#include "puzzles/companions.h"
#include "puzzles/dial_locks.h"
#include "puzzles/kinds.h"
#include "puzzles/press_locks.h"
#include "puzzles/sorting_board.h"
#include "shell/game.h"

namespace kh {

namespace puzzle {

PuzzleFactory factoryOf(Kind kind) {
    switch (kind) {
        case Kind::Dials: return makeDialLock;
        case Kind::Cells: return makeDialLock;
        case Kind::Sequence: return makePressLock;
        case Kind::Sorting: return makeSortingBoard;
    }
    return nullptr;
}

}  // namespace puzzle

void registerPuzzleScripts(Game& game) {
    for (const auto& row : puzzle::catalogue()) {
        puzzle::PuzzleFactory make = puzzle::factoryOf(row.kind);
        if (!make) continue;
        const puzzle::PuzzleRow* r = &row;
        game.scene.registerScript(row.className, [&game, r, make] { return make(game, *r); });
    }
    puzzle::registerDialCompanions(game);
    game.scene.registerScript(puzzle::kBirdBoxMirrorClass,
                              [&game] { return std::make_unique<puzzle::BirdBoxMirror>(game); });
}

}  // namespace kh
