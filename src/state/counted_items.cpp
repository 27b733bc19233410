#include "state/counted_items.h"

#include <array>

namespace kh {

namespace {
const std::array<CountedItem, 5> kCounted{{
    {"black", 21, &GameRecord::BlackArr, &GameRecord::BlackCount},     // onyx
    {"white", 22, &GameRecord::WhiteArr, &GameRecord::WhiteCount},     // moonstone
    {"silver", 39, &GameRecord::SilverArr, &GameRecord::SilverCount},  // silver nugget
    {"screw", 50, &GameRecord::ScrewArr, &GameRecord::ScrewCount},
    {"cut", 51, &GameRecord::CutArr, &GameRecord::CutCount},  // cut crystal
}};
}  // namespace

std::span<const CountedItem> countedItems() { return kCounted; }

const CountedItem* countedItem(std::int64_t item) {
    for (const auto& c : kCounted)
        if (c.item == item) return &c;
    return nullptr;
}

const CountedItem* countedItemCalled(const std::string& word) {
    for (const auto& c : kCounted)
        if (word == c.word) return &c;
    return nullptr;
}

}  // namespace kh
