#pragma once
// The way out of the house from a game record: which step comes next, the
// way there (arrows and open passages), and, when no step can be made, the
// first need that can no longer be met. The steps are the content's
// (planner/steps.h); the record says which are done. A front-end plays the
// steps one by one in a game of its own and asks again after each, so every
// effect is the game's own.
#include <optional>
#include <string>
#include <vector>

#include "planner/level_map.h"
#include "planner/steps.h"
#include "state/game_record.h"

namespace kh::planner {

// One move between walls: an arrow (press) or an open passage (click).
struct Move {
    std::string target;
    bool press = true;
    std::string to;  // the wall it leads to
};

struct Choice {
    const Step* step = nullptr;
    std::vector<Move> route;  // from the wall the player stands on
    std::vector<Opening> openings;  // the close-ups to have open there
    int cost = 0;             // taps to get there and make it
};

class Planner {
public:
    explicit Planner(const ContentLibrary& content);

    const LevelMap& map() const { return map_; }
    const LevelSteps& level() const { return steps_; }

    // The next step from the wall `wall` with the close-ups `open` open
    // (outermost first): of the steps not done whose needs are met and whose
    // place is in play, the one fewest taps away (moves, close-ups to close
    // and open, its own taps); the content's order breaks ties.
    std::optional<Choice> next(const GameRecord& rec, const std::string& wall, const std::vector<Opening>& open) const;
    // Whether the step could be made now, wherever the player stands.
    bool available(const Step& s, const GameRecord& rec, const std::vector<Opening>& open = {}) const;
    // The close-ups that lead to the spot now: its own way in while every
    // hotspot on it is in play or already open; for a clip that is itself a
    // close-up whose hotspot has left play, the view it stands on; nullopt
    // when it cannot be reached.
    std::optional<std::vector<Opening>> wayIn(const Spot& spot, const GameRecord& rec, const std::vector<Opening>& open) const;
    // The arrows and passages from one wall to another, fewest first; nullopt
    // if no way leads there.
    std::optional<std::vector<Move>> route(const GameRecord& rec, const std::string& from, const std::string& to) const;
    // The first need on the way to the front door that can no longer be met,
    // in one line; "" when every need can still be met.
    std::string unmetNeed(const GameRecord& rec) const;
    // The puzzle a step serves: its own, or the first puzzle that needs what
    // it gives (following the needs), 0 if none.
    int puzzleServed(const Step& s) const;

private:
    bool inPlay(const Spot& spot, const GameRecord& rec) const;
    // Whether the step only places an item where other items, not held yet,
    // are still to be placed (a frame of tiles, a board of sockets).
    bool waitsForOthers(const Step& s, const GameRecord& rec) const;
    std::string why(const Step& s, const GameRecord& rec, std::vector<bool>& seen, int depth) const;

    // The walls the arrows lead to from a wall, that wall first.
    std::vector<std::string> arrowsFrom(const std::string& wall) const;

    LevelMap map_;
    LevelSteps steps_;
    std::vector<std::string> front_;  // the walls the arrows reach from the start
};

}  // namespace kh::planner
