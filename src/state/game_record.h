#pragma once
// The one record of the game: what has been taken, used, opened and solved,
// the inventory, which close-up is open, and a few flags that live only while
// the app runs. Fields are read and written by name from everywhere.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "state/flag_list.h"

namespace kh {

class GameRecord {
public:
    GameRecord();

    // Back to the defaults, with fresh lists.
    void reset();

    // The hotspot lists MArr1..MArrN as a new game has them, one per room
    // view of the content (the game gives them when it is built; a record
    // made without content has none). Sets them now and at every reset.
    void useHotspotLists(std::vector<FlagList> atStart);

    // Run-time flags (never saved).
    bool yes_Clicked = false;
    bool no_Clicked = false;
    bool Hint_clicked = false;
    bool monopen = false;
    bool monVal = false;
    bool onLoaderStart = false;

    // Navigation and view state.
    std::int64_t lastFrame = 0;
    std::int64_t TopCount = 0;
    bool HitClip = false;
    std::int64_t ShotCount = 0;
    bool ShotClip = false;
    bool ZoomClicked = false;
    std::string ZoomCount;

    // Inventory: item ids in strip order, the item taken last first.
    std::vector<std::int64_t> array;
    std::int64_t total = 52;
    std::int64_t INVCount = 100;
    FlagList InwArr;

    // World progress.
    FlagList ObjArr, HitArr, openArr, PuzzleArr;
    std::vector<FlagList> MArr;  // the hotspot lists: MArr[0] is MArr1 ... MArr[N-1] is MArrN
    FlagList& MArrN(int n) { return MArr.at(static_cast<std::size_t>(n - 1)); }

    // Counted items.
    FlagList BlackArr, WhiteArr, SilverArr, ScrewArr, CutArr;
    std::int64_t BlackCount = 0, WhiteCount = 0, SilverCount = 0, ScrewCount = 0, CutCount = 0;

    // The five-part puzzle.
    FlagList KNArr, JoinArr;

    // Every field by its name, for saving, loading and dumps.
    using FieldPtr = std::variant<bool*, std::int64_t*, std::string*, std::vector<std::int64_t>*, FlagList*>;
    struct Field {
        std::string name;
        FieldPtr ptr;
        bool saved;
    };
    std::vector<Field> fields();

    // Position of the item in the inventory, -1 if not held.
    int indexInArray(std::int64_t id) const;
    // Removes the item from the inventory if held; the later items move up.
    bool removeFromArray(std::int64_t id);
    // Removes the hotspot from hotspot list n (1 = MArr1); a list the record
    // does not have is left alone.
    void removeHotspot(std::int64_t hotspot, int listNumber);

private:
    std::vector<FlagList> hotspotListsAtStart_;
};

}  // namespace kh
