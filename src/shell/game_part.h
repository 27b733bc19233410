#pragma once
// What every part of the game's controller shares: the game it belongs to and
// short ways to its record, its top-level clip and its clock. A part reaches
// the other parts through the game (game_.strip, game_.input, ...).
#include <string>

namespace kh {

class Clip;
class Game;
class GameRecord;
class Scheduler;

class GamePart {
public:
    explicit GamePart(Game& game) : game_(game) {}
    GamePart(const GamePart&) = delete;
    GamePart& operator=(const GamePart&) = delete;

    Game& game() const { return game_; }

protected:
    GameRecord& rec() const;
    Clip& top() const;
    Clip* onTop(const std::string& name) const;  // a child of the top-level clip, once the scene runs
    Scheduler& clock() const;

    Game& game_;
};

}  // namespace kh
