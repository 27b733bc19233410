/*
 * Follows a dotted path down through a parsed JSON dump and compares the value it ends on with the
 * expected one. check leaves the lookup to valueAt, so a step that is not there and a value that
 * differs both reach the caller as a ScriptError, and a match returns quietly.
 */
#include "script/expect.h"

#include <nlohmann/json.hpp>

namespace kh::script {
namespace {

bool wholeNumber(const std::string& step) {
    return !step.empty() && step.find_first_not_of("0123456789") == std::string::npos;
}

const char* kindOf(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return "true or false";
        case nlohmann::json::value_t::string: return "text";
        // valueAt asks only after ruling out objects and lists, so numbers are what is left.
        default: return "a number";
    }
}

}  // namespace

// The result refers into dump itself, so dump has to outlive it.
const nlohmann::json& valueAt(const nlohmann::json& dump, const std::string& path) {
    const nlohmann::json* at = &dump;
    std::string walked;  // the path up to the current value, for messages
    std::size_t from = 0;
    for (;;) {
        std::size_t dot = path.find('.', from);
        std::string step = path.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
        auto missing = [&](const std::string& why) {
            return ScriptError("no " + shortQuote(path) + " in the dump (" + why + ")");
        };
        // Made before walked grows, so messages name the value being looked into.
        const std::string here = walked.empty() ? "the dump" : shortQuote(walked);
        if (at->is_object()) {
            auto it = at->find(step);
            if (it == at->end()) throw missing(here + " has no " + shortQuote(step));
            at = &*it;
        } else if (at->is_array()) {
            if (!wholeNumber(step)) throw missing(here + " is a list; " + shortQuote(step) + " is not a position in it");
            // Nine digits fit in any unsigned long, so testing the length first keeps std::stoul
            // from overflowing. In a list of 7 entries, 6 is found and 7 is refused.
            if (step.size() > 9 || std::stoul(step) >= at->size())
                throw missing(here + " has " + std::to_string(at->size()) + " entries, from 0");
            at = &(*at)[std::stoul(step)];
        } else {
            throw missing(here + " is " + kindOf(*at) + ", with nothing inside");
        }
        walked += (walked.empty() ? "" : ".") + step;
        if (dot == std::string::npos) return *at;
        from = dot + 1;
    }
}

void check(const Expect& expect, const nlohmann::json& dump) {
    const nlohmann::json& actual = valueAt(dump, expect.path);
    // Numbers compare by value, so 1 equals 1.0, but the text "1" does not.
    if (actual == expect.value) return;
    throw ScriptError("expected " + shortQuote(expect.path) + " to be " + shortQuote(expect.value.dump()) + ", it is " +
                      shortQuote(actual.dump()));
}

}  // namespace kh::script
