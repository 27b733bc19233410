#pragma once
// The steps of the level: one thing a player does at one spot (take an
// object, use an item on a spot, open a cover, set a lock, read a clue),
// each with what it needs, how the record shows it done, and the taps it
// takes. They are read from the same content and rows the game plays
// (LevelMap for where, the kinds' readers for what), never written out by hand.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/fixture.h"
#include "planner/level_map.h"
#include "state/game_record.h"

namespace kh::planner {

// One player action of a step.
struct Act {
    enum Kind {
        Click,    // click target
        Press,    // press target
        Use,      // the item selected in the strip (turning its pages as needed), then click target
        Uncover,  // click target unless `shows` is already on show
    };
    Kind kind = Click;
    std::string target;
    int item = 0;       // Use
    std::string shows;  // Uncover
};

struct Need {
    std::function<bool(const GameRecord&)> met;
    std::string says;  // what is needed, in the level's terms: "item 19", "clue 13 seen"
    int item = 0;      // > 0: the need is holding this item
    int step = -1;     // >= 0: the need is that step done (its index)
    fixture::Flag flag;  // else, the flag that must be done
};

struct Step {
    std::string what;   // for comments: "take object 29", "puzzle 3: set the dials"
    const Spot* spot = nullptr;
    std::vector<Act> acts;
    std::vector<Need> needs;
    std::function<bool(const GameRecord&)> done;
    int puzzle = 0;         // the puzzle this step is (0: none)
    std::vector<int> gives; // items it hands out
    std::vector<int> spends; // items it takes out of the strip beside those it is given (a clue read)
    bool ends = false;      // the step that opens the front door
    fixture::Flag doneFlag; // the record's flag that shows it done (none for a puzzle)
    Opening putsInPlay;     // a hotspot it puts in play (list 0: none)
};

// A way between walls beside the arrows: an open passage on a wall.
struct Passage {
    const Spot* spot = nullptr;
    std::string from, to;  // wall labels
    int lockItem = 0;      // open once this item's use is done (HitArr)
    std::string target;    // what is clicked on the wall
};

struct LevelSteps {
    std::vector<Step> steps;
    std::vector<Passage> passages;
    std::deque<Spot> ownSpots;  // places the map does not list (a spot used from the wall)
};

// Every step of the content's level, in the order the content places them.
// Throws ContentError, as the game's own readers do, on a fault.
LevelSteps readSteps(const ContentLibrary& content, const LevelMap& map);

bool holds(const GameRecord& rec, int item);

}  // namespace kh::planner
