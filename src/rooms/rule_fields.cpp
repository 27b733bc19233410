/*
 * Turns a JSON object into checked C++ values and throws ContentError at the first fault. The
 * readers fetch a field through need(), test its JSON type and then convert it. Those with a
 * default ask has() first, so only an absent field gets the default, and a null is refused as a
 * wrong type. Nested readers add the key to where_, so a fault deep in the rules shows its whole
 * path. A reader points at the JSON without copying it, so the document must outlive it.
 */
#include "rooms/rule_fields.h"

#include <algorithm>

namespace kh::rooms {

RuleFields::RuleFields(std::string where, const nlohmann::json& object) : where_(std::move(where)), object_(&object) {
    // where_ and object_ are already set here, so fail() can build its message.
    if (!object.is_object()) fail("rules must be an object of named fields");
}

std::string RuleFields::placeOf(const ClipClass& cls) {
    return cls.source + ": class " + cls.name + " (" + cls.behaviour + ")";
}

RuleFields RuleFields::of(const ClipClass& cls) {
    if (!cls.rules) throw ContentError(placeOf(cls) + ": no \"rules\" given");
    return RuleFields(placeOf(cls), *cls.rules);
}

void RuleFields::fail(const std::string& what) const { throw ContentError(where_ + ": " + what); }

void RuleFields::fail(const std::string& key, const std::string& what) const {
    throw ContentError(where_ + ": \"" + key + "\" " + what);
}

// Returns a reference into the document; fail() throws, so the end iterator is never dereferenced.
const nlohmann::json& RuleFields::need(const std::string& key) const {
    auto it = object_->find(key);
    if (it == object_->end()) fail(key, "is missing");
    return *it;
}

int RuleFields::number(const std::string& key) const {
    const auto& v = need(key);
    // Tests how the number is stored, not its value: 3 passes, but 3.0 is a float and is refused.
    if (!v.is_number_integer()) fail(key, "must be a whole number, not " + v.dump());
    return v.get<int>();
}

std::vector<int> RuleFields::numbers(const std::string& key) const {
    if (!has(key)) return {};
    const auto& v = need(key);
    if (!v.is_array()) fail(key, "must be a list of whole numbers, not " + v.dump());
    std::vector<int> out;
    for (const auto& n : v) {
        if (!n.is_number_integer()) fail(key, "must be a list of whole numbers; " + n.dump() + " is not one");
        out.push_back(n.get<int>());
    }
    return out;
}

bool RuleFields::yes(const std::string& key) const { return yes(key, false); }

bool RuleFields::yes(const std::string& key, bool orElse) const {
    if (!has(key)) return orElse;
    const auto& v = need(key);
    if (!v.is_boolean()) fail(key, "must be true or false, not " + v.dump());
    return v.get<bool>();
}

std::string RuleFields::text(const std::string& key) const {
    const auto& v = need(key);
    if (!v.is_string()) fail(key, "must be a text, not " + v.dump());
    return v.get<std::string>();
}

// The nullopt argument only selects this overload; a field that is present must still be a text.
std::optional<std::string> RuleFields::text(const std::string& key, std::nullopt_t) const {
    if (!has(key)) return std::nullopt;
    return text(key);
}

RuleFields RuleFields::object(const std::string& key) const {
    const auto& v = need(key);
    if (!v.is_object()) fail(key, "must be an object, not " + v.dump());
    return RuleFields(where_ + ": " + key, v);
}

std::vector<RuleFields> RuleFields::objects(const std::string& key) const {
    if (!has(key)) return {};
    const auto& v = need(key);
    if (!v.is_array()) fail(key, "must be a list of objects, not " + v.dump());
    std::vector<RuleFields> out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // The index counts from 0: with where_ "W" and key "k", a second entry of 5 gives "W:
        // k[1]: must be an object, not 5".
        std::string at = where_ + ": " + key + "[" + std::to_string(i) + "]";
        if (!v[i].is_object()) throw ContentError(at + ": must be an object, not " + v[i].dump());
        out.emplace_back(at, v[i]);
    }
    return out;
}

void RuleFields::onlyThese(std::initializer_list<const char*> keys) const {
    for (const auto& item : object_->items()) {
        const std::string& key = item.key();
        // key is a std::string, so == compares characters and not pointers.
        if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; })) {
            std::string known;
            for (const char* k : keys) known += (known.empty() ? "" : ", ") + std::string(k);
            fail(key, "is not a field of these rules (known: " + known + ")");
        }
    }
}

}  // namespace kh::rooms
