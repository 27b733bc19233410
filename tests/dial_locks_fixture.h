#pragma once
// Where every dial lock stands and how a player reaches it, and the steps of
// setting its dials, for the tests of the dial locks and the cell grid.
#include <string>
#include <vector>

#include "puzzle_rows.h"
#include "puzzles/dial_locks.h"
#include "rooms_fixture.h"

namespace kh::test {

struct DialCase {
    int puzzle;
    const char* wall;
    std::vector<std::string> opens;  // hotspots clicked to reach the lock
    std::string clip;                // the puzzle clip
    std::string holderBack;          // the back button of the lock's room view holder
    int list;                        // the hotspot list of its own room view
};

inline void PrintTo(const DialCase& c, std::ostream* os) { *os << "puzzle " << c.puzzle; }

inline std::vector<DialCase> dialCases() {
    const std::string shelf = "holder/dor/m1/holder", black = "holder/dor/m8/holder", brass = "holder/dor/m7/holder";
    return {
        {1, "f2", {"holder/dor/d1"}, "holder/dor/m1/puzzle_1", "holder/Down_btn", 3},
        {2, "f10", {"holder/dor/d4"}, "holder/dor/m4/puzzle_2", "holder/Down_btn", 9},
        {3, "f6", {"holder/dor/d2"}, "holder/dor/m2/puzzle_3", "holder/Down_btn", 6},
        {4, "f4", {"holder/dor/d4"}, "holder/dor/m4/puzzle_4", "holder/Down_btn", 4},
        {5, "f7", {"holder/dor/d2"}, "holder/dor/m2/puzzle_5", "holder/Down_btn", 7},
        {6, "f9", {"holder/dor/d6"}, "holder/dor/m6/puzzle_6", "holder/Down_btn", 8},
        {7, "f9", {"holder/dor/d1", shelf + "/dor/d1"}, shelf + "/dor/m1", shelf + "/Down_btn", 10},
        {8, "f9", {"holder/dor/d1", shelf + "/dor/d2"}, shelf + "/dor/m2", shelf + "/Down_btn", 10},
        {13, "f9", {"holder/dor/d8", black + "/dor/d1"}, black + "/dor/m1", black + "/Down_btn", 11},
        {14, "f7", {"holder/dor/d4"}, "holder/dor/m4/puzzle_14", "holder/Down_btn", 7},
        {15, "f9", {"holder/dor/d7", brass + "/dor/d3"}, brass + "/dor/m3", brass + "/Down_btn", 12},
        {17, "f4", {"holder/dor/d1"}, "holder/dor/m1/puzzle_17", "holder/Down_btn", 4},
    };
}


// Everything the lock tests with its answer, made to hold.
inline void meetPrerequisites(GameRecord& v, int puzzle) {
    for (const auto& f : puzzleRow(puzzle).needs) f.clear(v);
}

class DialPlayer {
public:
    DialPlayer(GameHarness& game, const DialCase& where) : h(game), c(where) {}

    // On the wall of the lock, with its close-up open.
    void reach() {
        h.toMain();
        walkTo();
    }
    // From another wall of a game in play.
    void walkTo() {
        h.top().gotoAndStop(c.wall);
        for (auto& o : c.opens) h.click(o);
    }
    // Into the puzzle close-up: a lock that is a close-up of its view is already there.
    void openDials() {
        if (lock().currentFrame() == 1) h.click(c.clip + "/rc");
    }
    Clip& lock() { return h.at(c.clip); }
    Clip& dial(int i) { return h.at(c.clip + "/d" + std::to_string(i)); }
    void turn(int i, int times = 1) {
        for (int k = 0; k < times; ++k) h.click(c.clip + "/d" + std::to_string(i));
    }
    // Every dial to its answer, from position 1, dial by dial.
    void enterAnswer() {
        const auto& answer = row().dial.answer;
        for (std::size_t i = 0; i < answer.size(); ++i) turn(static_cast<int>(i) + 1, answer[i] - 1);
    }
    bool solved() { return h.rec().PuzzleArr.saysDone(static_cast<std::size_t>(c.puzzle)); }
    const puzzle::PuzzleRow& row() { return puzzleRow(c.puzzle); }

    GameHarness& h;
    const DialCase& c;
};

}  // namespace kh::test
