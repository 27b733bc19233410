#include "inventory/numbered_children.h"

#include <string_view>

#include "platform/clip.h"

namespace kh {
namespace {

// Numbers past this are looked up by name: no list as long as a stray name.
constexpr std::int64_t kMostKept = 9999;

// The number a name gives after the prefix, written as std::to_string writes
// it (no sign, no leading zero); -1 for any other name.
std::int64_t numberIn(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return -1;
    std::string_view digits = name.substr(prefix.size());
    if (digits.size() > 4 || (digits.size() > 1 && digits[0] == '0')) return -1;
    std::int64_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

Clip* NumberedChildren::in(const Clip& parent, std::int64_t number) const {
    if (number < 0 || number > kMostKept) return parent.child(prefix_ + std::to_string(number));
    if (parent_.lock().get() != &parent || serial_ != parent.childrenSerial()) refresh(parent);
    return static_cast<std::size_t>(number) < byNumber_.size() ? byNumber_[static_cast<std::size_t>(number)] : nullptr;
}

void NumberedChildren::refresh(const Clip& parent) const {
    byNumber_.clear();
    for (auto& c : parent.children()) {
        std::int64_t n = numberIn(c->name(), prefix_);
        if (n < 0) continue;
        auto at = static_cast<std::size_t>(n);
        if (at >= byNumber_.size()) byNumber_.resize(at + 1, nullptr);
        if (!byNumber_[at]) byNumber_[at] = c.get();
    }
    parent_ = parent.weak_from_this();
    serial_ = parent.childrenSerial();
}

}  // namespace kh
