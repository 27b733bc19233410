// The twelve room views and what sets them apart.
#include <algorithm>

#include "rooms/room_view.h"
#include "shell/game.h"

namespace kh {

const std::vector<RoomViewRow>& roomViewTable() {
    static const std::vector<RoomViewRow> table{
        {1, "Symbol23_56", 7, false, false, false, {}},
        {2, "Symbol26_412", 4, false, true, false, {}},
        {3, "Symbol35_444", 1, false, true, false, {}},
        {4, "Symbol63_459", 4, false, false, false, {}},
        {5, "Symbol99_540", 5, false, false, false, {}},
        {6, "Symbol118_624", 4, false, false, false, {}},
        {7, "Symbol130_661", 6, false, false, false, {}},
        {8, "Symbol141_712", 8, false, false, true,
         {
             {8, {42}, {8}, {2}, {}},  // black cabinet: onyx taken, its puzzles done
             {7, {40}, {8}, {}, {2}},  // brass cabinet: moonstone taken
             {1, {32, 33}, {}, {}, {}},  // lockbox shelf: both rewards taken
         }},
        {9, "Symbol143_830", 7, false, false, true,
         {
             {7, {9, 10, 11, 12, 13, 14, 15, 16, 17}, {11, 12}, {}, {}},  // nine-door cabinet emptied
         }},
        {10, "Symbol335_771", 2, true, false, false, {}},
        {11, "Symbol343_721", 2, true, false, false, {}},
        {12, "Symbol352_801", 3, true, false, false, {}},
    };
    return table;
}

const RoomViewRow* roomViewRow(const std::string& className) {
    for (auto& r : roomViewTable())
        if (className == r.className) return &r;
    return nullptr;
}

bool ruleHolds(const RetireRule& rule, const Game& game) {
    const MyVar& v = game.MyVar;
    auto zeroIn = [](const FlagList& l, const std::vector<int>& idx) {
        return std::all_of(idx.begin(), idx.end(), [&](int i) { return l.zero(static_cast<std::size_t>(i)); });
    };
    return zeroIn(v.ObjArr, rule.objectsTaken) && zeroIn(v.BlackArr, rule.blackCleared) &&
           zeroIn(v.WhiteArr, rule.whiteCleared) &&
           std::all_of(rule.puzzlesDone.begin(), rule.puzzlesDone.end(),
                       [&](int p) { return v.PuzzleArr.done(static_cast<std::size_t>(p)); });
}

}  // namespace kh
