/*
 * Builds, extends and searches lists whose entry 0 is a placeholder text, so a list of n entries
 * is n + 1 long; the searches start at index 1 and compare integer entries only, passing over
 * texts and absent ones.
 */
#include "state/flag_list.h"

namespace kh {

FlagList FlagList::ofInts(std::initializer_list<std::int64_t> values) {
    ScalarList items{std::string()};
    for (auto v : values) items.emplace_back(v);
    return FlagList(std::move(items));
}

FlagList FlagList::filled(std::size_t count, std::int64_t value) {
    ScalarList items{std::string()};
    items.insert(items.end(), count, Scalar{value});
    return FlagList(std::move(items));
}

FlagList FlagList::counting(std::size_t count) {
    ScalarList items{std::string()};
    for (std::size_t i = 1; i <= count; ++i) items.emplace_back(static_cast<std::int64_t>(i));
    return FlagList(std::move(items));
}

FlagList FlagList::countingTexts(std::size_t count) {
    ScalarList items{std::string()};
    for (std::size_t i = 1; i <= count; ++i) items.emplace_back(std::to_string(i));
    return FlagList(std::move(items));
}

void FlagList::set(std::size_t i, Scalar v) {
    // Entry i needs a length of i + 1: setting entry 5 of a list of 3 makes it 6 long.
    if (i >= items_.size()) items_.resize(i + 1);
    items_[i] = std::move(v);
}

std::int64_t FlagList::intAt(std::size_t i, std::int64_t fallback) const {
    // An index past the end, an absent entry and a text all give the fallback.
    Scalar s = at(i);
    if (auto* n = std::get_if<std::int64_t>(&s)) return *n;
    return fallback;
}

bool FlagList::containsFrom1(std::int64_t v) const {
    for (std::size_t i = 1; i < items_.size(); ++i)
        if (auto* n = std::get_if<std::int64_t>(&items_[i]); n && *n == v) return true;
    return false;
}

bool FlagList::removeFrom1(std::int64_t v) {
    for (std::size_t i = 1; i < items_.size(); ++i) {
        if (auto* n = std::get_if<std::int64_t>(&items_[i]); n && *n == v) {
            // Later entries change their index, so this suits lists searched by value, not those
            // where entry i stands for thing i.
            items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

}  // namespace kh
