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

// The kind that builds a puzzle of this kind; nullptr while the kind has no
// behaviour in the game.
PuzzleFactory factoryOf(Kind kind);

}  // namespace kh::puzzle
