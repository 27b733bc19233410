/*
 * Turns scalars and stored values into one line of readable text, with the list and single-value
 * forms both built on the scalar one.
 */
#include "platform/value.h"

#include <type_traits>

namespace kh {

std::string describe(const Scalar& s) {
    struct V {
        std::string operator()(std::monostate) const { return "absent"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        // Quotes tell the text "12" from the integer 12.
        std::string operator()(const std::string& t) const { return "\"" + t + "\""; }
    };
    return std::visit(V{}, s);
}

std::string describe(const StoreValue& v) {
    if (auto* l = std::get_if<ScalarList>(&v)) {
        std::string out = "[";
        // The separator precedes each element but the first, as in [1, absent, "x"].
        for (size_t i = 0; i < l->size(); ++i) out += (i ? ", " : "") + describe((*l)[i]);
        return out + "]";
    }
    return std::visit(
        [](const auto& x) -> std::string {
            if constexpr (std::is_same_v<std::decay_t<decltype(x)>, ScalarList>) return "";
            else return describe(Scalar{x});
        },
        v);
}

}  // namespace kh
