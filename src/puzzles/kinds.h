#pragma once
// The behaviours of the puzzle kinds. Each kind makes the script of one of
// its puzzle clips from the puzzle's row of the catalogue.
#include <memory>

#include "puzzles/catalogue.h"

namespace kh {
class Game;
class ClipScript;
}  // namespace kh

namespace kh::puzzle {

using PuzzleFactory = std::unique_ptr<ClipScript> (*)(Game& game, const PuzzleRow& row);

// The catalogue of the game's content, for the kinds when they bind their
// classes (every kind the content names must be known by then).
std::shared_ptr<const PuzzleCatalogue> catalogueOfGame(const Game& game);

// The behaviour that builds a puzzle of this kind.
PuzzleFactory factoryOf(Kind kind);

}  // namespace kh::puzzle
