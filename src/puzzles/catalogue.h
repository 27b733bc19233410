#pragma once
// The seventeen puzzles of the house: what each one is, where it stands, what
// it needs from the rest of the house before it accepts its answer, what
// solving it changes, what it hands out and what taking that tells its room
// view. One row per puzzle; the answers belong to the kinds (dial locks,
// press-sequence locks, the sorting board).
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/fixture.h"

namespace kh::puzzle {

using fixture::Flag;

// A part of the arming panel of the number box has been joined.
inline Flag joined(int j) { return {&MyVar::JoinArr, j}; }
inline Flag white(int j) { return {&MyVar::WhiteArr, j}; }

enum class Kind {
    Dials,     // a row of dials, each one position on per click
    Cells,     // the grid of two-position cells
    Sequence,  // buttons pressed in an order
    Sorting,   // the jewel board: sockets and tiles
};

// Where the puzzle clip stands.
//   A: it is itself close-up k of its room view (room view = parent);
//   B: it stands inside a close-up (room view = grandparent) and opens its
//      own puzzle close-up through rc;
//   C: it stands inside a close-up and has no puzzle close-up of its own.
enum class Placement { A, B, C };

// One change to the hotspot lists or the strip made when the puzzle is solved.
struct SolveStep {
    enum Kind {
        RemoveFromList,  // MarrSpliceFun40(hotspot, MArr<list>): another room view's close-up
        RetireOwn,       // arrSpliceFun(hotspot) on the puzzle's own room view
        SpendItem,       // PanelSpliceFun(item); loopFun() follows the last one
    };
    Kind kind;
    int number;                 // hotspot or item
    int list = 0;               // RemoveFromList: 1..12
    int ifPuzzleSolved = 0;     // > 0: only when that puzzle is solved as well
    int ifObjectTaken = 0;      // > 0: only when that object has been taken
};

inline SolveStep removeFrom(int hotspot, int list, int ifPuzzleSolved = 0) {
    return {SolveStep::RemoveFromList, hotspot, list, ifPuzzleSolved, 0};
}
inline SolveStep retireOwn(int hotspot, int ifObjectTaken = 0) {
    return {SolveStep::RetireOwn, hotspot, 0, 0, ifObjectTaken};
}
inline SolveStep spend(int item) { return {SolveStep::SpendItem, item}; }

// One object the solved puzzle hands out, on its child pt1 or pt2.
struct Reward {
    enum Kind { Plain, Counted };
    Kind kind = Plain;
    int item = 0;
    const char* child = "pt1";
    Flag place;                              // counted: the place of the unit
    std::int64_t MyVar::*counter = nullptr;  // counted: the units carried

    // Whether it has been taken: the object's flag, or the unit's place.
    Flag taken() const { return kind == Plain ? fixture::obj(item) : place; }
};

inline Reward object(int item, const char* child) { return {Reward::Plain, item, child, {}, nullptr}; }
inline Reward whiteUnit(int place, const char* child) {
    return {Reward::Counted, 22, child, white(place), &MyVar::WhiteCount};
}
inline Reward blackUnit(int place, const char* child) {
    return {Reward::Counted, 21, child, fixture::black(place), &MyVar::BlackCount};
}

struct PuzzleRow {
    int number;              // 1..17, its entry in PuzzleArr
    const char* name;
    const char* className;   // the clip class of the puzzle clip
    Kind kind;
    int inputs;              // dials, cells, buttons or sockets
    Placement place;
    std::vector<Flag> needs;           // every one must be 0 when the answer is completed
    std::vector<SolveStep> onSolving;  // in order
    std::vector<Reward> rewards;
    int ownHotspotOnTaking;  // retired on the own room view once every reward is taken; 0 = none
    int solvedFrame;         // where the solving ends (the first frame of puzzle 1's opening)
    int lastFrame;           // shown at once on entry of a solved puzzle
    // Its needs are parts of the lock itself (the power of the light box, the
    // eyepiece of the telescope, the joined arming switches): without them it
    // cannot work at all, and its inputs only rattle.
    bool deadWithoutNeeds = false;
};

// Every puzzle, in order of number.
const std::vector<PuzzleRow>& catalogue();
// The row of puzzle p (1..17); throws std::out_of_range naming p otherwise.
const PuzzleRow& puzzleRow(int p);
// The row of a puzzle clip class, or nullptr.
const PuzzleRow* puzzleRowOfClass(const std::string& className);

// The wait between completing the answer and showing the solved frame.
int successDelayMs(Kind kind);

}  // namespace kh::puzzle
