#pragma once
// Values kept by the game record and the persistent stores: absent, boolean,
// integer or text, and lists of these.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace kh {

// One list element. std::monostate is an absent entry (a gap left by writing
// past the end of a list, or the read of an index past the end).
using Scalar = std::variant<std::monostate, bool, std::int64_t, std::string>;
using ScalarList = std::vector<Scalar>;

// A value in a key-value store.
using StoreValue = std::variant<bool, std::int64_t, std::string, ScalarList>;

inline bool isAbsent(const Scalar& s) { return std::holds_alternative<std::monostate>(s); }

// "Equal to 0": only an integer 0 (or false) counts; absent, text and other
// numbers do not.
inline bool isZero(const Scalar& s) {
    if (auto* i = std::get_if<std::int64_t>(&s)) return *i == 0;
    if (auto* b = std::get_if<bool>(&s)) return !*b;
    return false;
}

inline bool isText(const Scalar& s, std::string_view t) {
    auto* str = std::get_if<std::string>(&s);
    return str && *str == t;
}

std::string describe(const Scalar& s);      // for error messages and dumps
std::string describe(const StoreValue& v);

}  // namespace kh
