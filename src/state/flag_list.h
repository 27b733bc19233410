#pragma once
// A list of the game record: index 0 holds the placeholder "", meaningful
// entries start at 1. Writing past the end extends the list (the skipped
// entries are absent); reading past the end gives absent, which is never
// "done".
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/value.h"

namespace kh {

class FlagList {
public:
    FlagList() = default;
    explicit FlagList(ScalarList items) : items_(std::move(items)) {}
    // "" followed by the given integers.
    static FlagList ofInts(std::initializer_list<std::int64_t> values);
    // "" followed by count copies of value.
    static FlagList filled(std::size_t count, std::int64_t value);
    // "" followed by 1, 2, ... count.
    static FlagList counting(std::size_t count);
    // "" followed by "1", "2", ... count (as texts).
    static FlagList countingTexts(std::size_t count);

    Scalar at(std::size_t i) const { return i < items_.size() ? items_[i] : Scalar{}; }
    void set(std::size_t i, Scalar v);
    // Entry i is 0: done, taken, opened.
    bool isDone(std::size_t i) const { return isZero(at(i)); }
    // Entry i is the text "Done" (puzzles).
    bool saysDone(std::size_t i) const { return isText(at(i), "Done"); }
    std::int64_t intAt(std::size_t i, std::int64_t fallback = -1) const;

    std::size_t size() const { return items_.size(); }
    const ScalarList& items() const { return items_; }

    // Hotspot lists: the integer entries from index 1 on.
    bool containsFrom1(std::int64_t v) const;
    // Removes the first entry equal to v, searching from index 1; the later
    // entries move one place forward. Returns whether one was removed.
    bool removeFrom1(std::int64_t v);
    void append(Scalar v) { items_.push_back(std::move(v)); }

    bool operator==(const FlagList& o) const { return items_ == o.items_; }

private:
    ScalarList items_;
};

}  // namespace kh
