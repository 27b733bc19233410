#pragma once
// The puzzles of the house, as the content gives them: every puzzle clip
// class names its kind ("behaviour": "dial lock", "cell grid", "press lock",
// "sorting board") and gives its facts in "rules":
//
//   "puzzle": 7                     its number, 1..N, its entry in PuzzleArr
//   "name": "left brass box"        for people and messages
//   "placement": where the puzzle clip stands (see Placement)
//   "needs": [{"opened": 2}, ...]   flags that must all be 0 before the answer counts
//                                   (opened, hit, joined, object, black, white, cut, silver, marked)
//   "onSolving": [...]              in order: {"removeFrom": 4, "list": 1, "ifSolved": 7} takes
//                                   hotspot 4 out of MArr1 (only once puzzle 7 is solved too);
//                                   {"retire": 3, "ifTaken": 5} retires hotspot 3 of its own room
//                                   view (only once object 5 is taken); {"spend": 10} spends item 10
//   "rewards": [{"object": 32, "on": "pt1"}]   or {"whiteUnit": 1, "on": "pt2"} / {"blackUnit": 2, ...}
//   "retireWhenTaken": 1            own hotspot retired once every reward is taken (none: no field)
//   "solvedFrame": 4, "lastFrame": 4
//   "deadWithoutNeeds": true        its needs are parts of the lock: without them it cannot work
//
// and the facts of its kind (dial_locks.h, press_locks.h, sorting_board.h).
// The rows are read and checked when the game is built; a fault is one line
// naming the file, the class and the field.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/fixture.h"
#include "state/counted_items.h"

namespace kh {
class ContentLibrary;
}  // namespace kh

namespace kh::puzzle {

using fixture::Flag;

enum class Kind {
    Dials,     // a row of dials, each one position on per click
    Cells,     // the grid of two-position cells
    Sequence,  // buttons pressed in an order
    Sorting,   // the jewel board: sockets and tiles
};

// Where the puzzle clip stands, and so what its closed look does.
enum class Placement {
    CloseUpOfItsView,  // "close-up of its room view": it is close-up k of its room view
    OpensOwnCloseUp,   // "inside a close-up, opens its own close-up": through rc
    InsideCloseUp,     // "inside a close-up": no puzzle close-up of its own
};

// One change to the hotspot lists or the strip made when the puzzle is solved.
struct SolveStep {
    enum Kind {
        RemoveFromList,  // GameRecord::removeHotspot(hotspot, list): another room view's close-up
        RetireOwn,       // the hotspot leaves play on the puzzle's own room view
        SpendItem,       // Strip::removeItem(item); Strip::layOut() follows the last one
    };
    Kind kind;
    int number;                 // hotspot or item
    int list = 0;               // RemoveFromList: 1..12
    int ifPuzzleSolved = 0;     // > 0: only when that puzzle is solved as well
    int ifObjectTaken = 0;      // > 0: only when that object has been taken
};

// A counted item of the strip (state/counted_items.h).
using CountedKind = CountedItem;

// One object the solved puzzle hands out, on its child pt1 or pt2.
struct Reward {
    enum Kind { Plain, Counted };
    Kind kind = Plain;
    int item = 0;
    std::string child = "pt1";
    Flag place;                              // counted: the place of the unit
    std::int64_t GameRecord::*counter = nullptr;  // counted: the units carried

    // Whether it has been taken: the object's flag, or the unit's place.
    Flag taken() const { return kind == Plain ? fixture::obj(item) : place; }
};

// Dial locks and the cell grid.
struct DialFacts {
    std::vector<int> answer;  // the position of d1, d2, ... in order
    // "opening": {"inputBackOn": 10}: the solved frame plays on to the last
    // frame (a door swinging open); input comes back on that frame and the
    // rewards are offered on the last one. 0: no opening.
    int inputBackOn = 0;
    // "shutAgain": {"lookIn": "rc1"}: the last frame shows it shut again on
    // the wall, and that child opens it to the solved frame while a reward is
    // inside; taking the reward shuts it. Empty: it stays open.
    std::string lookIn;
};

// Press-sequence locks.
struct PressFacts {
    int buttons = 0;            // m1 .. m<buttons> take presses
    std::string run;            // the button names in the order that opens it, joined ("m4m2m3m1")
    int newAttemptOn = 1;       // the frame whose entry starts a new attempt
    bool springsBack = false;   // the button comes back up after 200 ms; otherwise it stays down
    bool opensByReward = false; // the closed look leads on by the reward, not the solved state
};

// The jewel board.
struct SocketRow {
    std::string picture;            // the stone shown once the socket is filled
    const CountedKind* takes;       // the counted item it takes
    Flag place;                     // 0 once filled
};
struct TileRow {
    int number;                  // m<number>
    std::vector<int> neighbours; // the tiles it swaps with
    int start;                   // its picture when the tile phase begins
    int goal;                    // its picture when the board is sorted; 0 = not tested
};
struct BoardFacts {
    std::vector<SocketRow> sockets;
    std::vector<const CountedKind*> tryOrder;  // the kinds a click tests, in order (Hcount1..)
    std::vector<TileRow> tiles;                // in order of number, 1..N

    const TileRow& tile(int number) const;  // throws std::out_of_range naming the tile
    bool areNeighbours(int a, int b) const;
    // pictures[t] is the picture of tile t (index 0 unused).
    bool goalHolds(const std::vector<int>& pictures) const;
    bool allSocketsFilled(const GameRecord& rec) const;
};

struct PuzzleRow {
    int number = 0;          // 1..N, its entry in PuzzleArr
    std::string name;
    std::string className;   // the clip class of the puzzle clip
    std::string source;      // the content file that gives it
    Kind kind = Kind::Dials;
    int inputs = 0;          // dials, cells, buttons or sockets
    Placement place = Placement::OpensOwnCloseUp;
    std::vector<Flag> needs;           // every one must be 0 when the answer is completed
    std::vector<SolveStep> onSolving;  // in order
    std::vector<Reward> rewards;
    int ownHotspotOnTaking = 0;  // retired on the own room view once every reward is taken; 0 = none
    int solvedFrame = 0;         // where the solving ends
    int lastFrame = 0;           // shown at once on entry of a solved puzzle
    bool deadWithoutNeeds = false;

    // The facts of its kind; only the one of `kind` is filled.
    DialFacts dial;
    PressFacts press;
    BoardFacts board;
};

// The kind names the content uses.
inline constexpr const char* kDialLockKind = "dial lock";
inline constexpr const char* kCellGridKind = "cell grid";
inline constexpr const char* kPressLockKind = "press lock";
inline constexpr const char* kSortingBoardKind = "sorting board";
// The kind of a behaviour name, or false when it is not a puzzle kind.
bool puzzleKind(const std::string& behaviour, Kind& kind);

// Reads the row of one puzzle class; throws ContentError (ruleError) on a fault.
PuzzleRow readPuzzleRow(const ContentLibrary& content, const ClipClass& cls);

// Every puzzle of a content library, in order of number.
class PuzzleCatalogue {
public:
    // Reads every class of a puzzle kind and checks what can be checked
    // across them: the numbers are 1..N, each given once.
    explicit PuzzleCatalogue(const ContentLibrary& content);

    const std::vector<PuzzleRow>& rows() const { return rows_; }
    std::size_t size() const { return rows_.size(); }
    // The row of puzzle p; throws std::out_of_range naming p otherwise.
    const PuzzleRow& number(int p) const;
    // The row of a puzzle clip class, or nullptr.
    const PuzzleRow* ofClass(const std::string& className) const;

private:
    std::vector<PuzzleRow> rows_;
};

// The catalogue of a library, read once per library (while its puzzle
// classes stay the same) and shared.
std::shared_ptr<const PuzzleCatalogue> catalogueOf(const ContentLibrary& content);
inline const PuzzleCatalogue& puzzles(const ContentLibrary& content) { return *catalogueOf(content); }

// The wait between completing the answer and showing the solved frame.
int successDelayMs(Kind kind);

}  // namespace kh::puzzle
