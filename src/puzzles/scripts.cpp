// The puzzle kinds of the game: every content class that names one is bound
// to it, with its row of the content's catalogue; and the kinds of the clips
// that belong to puzzles.
#include "puzzles/companions.h"
#include "puzzles/dial_locks.h"
#include "puzzles/kinds.h"
#include "puzzles/press_locks.h"
#include "puzzles/sorting_board.h"
#include "shell/game.h"

namespace kh {

namespace puzzle {

std::shared_ptr<const PuzzleCatalogue> catalogueOfGame(const Game& game) {
    // A puzzle class naming a kind the game does not know is no puzzle, and
    // the catalogue would only see a number missing: the kind is the fault.
    for (const ClassHeading& h : game.scene.content().withBehaviour())
        if (!game.behaviours.defines(std::string(h.behaviour)))
            throw ContentError(*h.source + ": class " + std::string(h.name) + ": no behaviour called \"" +
                               std::string(h.behaviour) + "\" in the game");
    return catalogueOf(game.scene.content());
}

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
    auto catalogueOnce = std::make_shared<puzzle::GameCatalogue>(game);
    for (const char* kind : {puzzle::kDialLockKind, puzzle::kCellGridKind, puzzle::kPressLockKind,
                             puzzle::kSortingBoardKind}) {
        game.behaviours.define(kind, [catalogueOnce](Game& g, const ClipClass& cls) -> ScriptFactory {
            // The whole catalogue is read (and checked across its members)
            // at the first class bound; each script keeps it.
            auto catalogue = catalogueOnce->get();
            const puzzle::PuzzleRow* row = catalogue->ofClass(cls.name);
            if (!row) ruleError(cls, "not in the catalogue of puzzles");
            puzzle::PuzzleFactory make = puzzle::factoryOf(row->kind);
            return [&g, catalogue, row, make] { return make(g, *row); };
        });
    }
    puzzle::defineCompanionKinds(game, catalogueOnce);
}

}  // namespace kh
