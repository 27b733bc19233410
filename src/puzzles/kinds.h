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

// That catalogue, read at the first class bound and handed to the others:
// neither the content nor the kinds known change while the game is built.
class GameCatalogue {
public:
    explicit GameCatalogue(const Game& game) : game_(game) {}
    const std::shared_ptr<const PuzzleCatalogue>& get() {
        if (!read_) read_ = catalogueOfGame(game_);
        return read_;
    }

private:
    const Game& game_;
    std::shared_ptr<const PuzzleCatalogue> read_;
};

// The behaviour that builds a puzzle of this kind.
PuzzleFactory factoryOf(Kind kind);

}  // namespace kh::puzzle
