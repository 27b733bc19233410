#pragma once
// The counted items of the strip: their units lie in places (a flag list of
// the record) and the record counts the units carried. The one table of
// them, used by the fixtures and puzzles that hand out or take units and by
// the strip that shows the counts. Content names one by its item id or by
// the word of its place list ("black", "white", "silver", "screw", "cut").
#include <cstdint>
#include <span>
#include <string>

#include "state/game_record.h"

namespace kh {

struct CountedItem {
    const char* word;  // the name of its place list in content
    int item;
    FlagList GameRecord::*places;
    std::int64_t GameRecord::*counter;
};

std::span<const CountedItem> countedItems();
const CountedItem* countedItem(std::int64_t item);          // nullptr: not counted
const CountedItem* countedItemCalled(const std::string& word);  // nullptr: no such word

}  // namespace kh
