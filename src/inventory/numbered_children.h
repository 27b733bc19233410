#pragma once
// The children of a clip named by a prefix and a number (the strip's icons
// md1, md2 ... and slot markers nn0, nn1 ...), found by their number without
// building and looking up a name each time. What was found is kept for as
// long as that clip keeps the same children.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kh {

class Clip;

class NumberedChildren {
public:
    explicit NumberedChildren(std::string prefix) : prefix_(std::move(prefix)) {}

    // What parent.child(prefix + std::to_string(number)) gives.
    Clip* in(const Clip& parent, std::int64_t number) const;

private:
    void refresh(const Clip& parent) const;

    std::string prefix_;
    mutable std::weak_ptr<const Clip> parent_;
    mutable std::uint64_t serial_ = 0;
    mutable std::vector<Clip*> byNumber_;  // the first child of each number
};

}  // namespace kh
