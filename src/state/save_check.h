#pragma once
// Whether the entries of a save fit the game they would continue: every
// value of the kind, range and length the game itself writes, ids unique
// where the game keeps them unique, and no lock (HitClip, ShotClip) set
// without the close-up that would release it. A save that does not fit is
// kept aside and not offered, so that the first tick of a continued game
// never meets a value the game could not have made.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/value.h"

namespace kh {

class ContentLibrary;

// What the content and a new game's record say a save may hold.
struct SaveShape {
    struct HotspotList {
        int hotspots = 0;         // d1..dN of its room view
        bool nested = false;      // a view inside a close-up: its lock is ShotClip
        std::size_t startLength;  // MArr<n> in a new game, placeholder included
    };
    std::vector<HotspotList> hotspotLists;  // [0] is MArr1
    std::int64_t items = 52;                // item ids are 1..items
    std::vector<std::int64_t> continueFrames;  // walls that record themselves as lastFrame
    std::vector<std::string> zoomLabels;       // walls that write their label into ZoomCount
    // A new game's saved fields by save key (list lengths, what entry i
    // starts as, the values the game never changes).
    std::map<std::string, StoreValue> fresh;
};

// Read from the content's room views and walls, and a new record.
// Throws ContentError as those readers do.
SaveShape saveShapeOf(const ContentLibrary& content);

// The longest seconds of play a save may claim (a hundred years); beyond it
// the clock's arithmetic is no longer what the game means.
inline constexpr std::int64_t kMostSecondsPlayed = 100LL * 366 * 24 * 3600;
inline constexpr std::int64_t kPointsPerSecond = 7;
inline constexpr std::int64_t kCountdownSeconds = 300;
inline constexpr std::size_t kMostListEntries = 1000;

// "" if the entries fit; otherwise one line: "entry 'KEY' ..." saying what
// does not fit. Entries absent from the map are not checked (a continue
// leaves those fields as a new game has them).
std::string checkSaveEntries(const std::map<std::string, StoreValue>& entries, const SaveShape& shape);

}  // namespace kh
