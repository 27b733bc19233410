/*
 * Takes named facts out of a class's JSON rules and checks that they are present, of the right
 * type and in range; a fault ends in ruleError. The getters that take a rule's key note it in
 * read_, and finish compares that set with the keys present, so it must come after the last read.
 * A key merely tested with has() is not noted. Fields inside nested objects are not tracked
 * either, which leaves them to onlyKeys. Results handed out as pointers lead into the class's own
 * JSON, so the class must outlive them.
 */
#include "puzzles/reading_rules.h"

#include <algorithm>
#include <map>

#include "shell/behaviours.h"

namespace kh::puzzle {

namespace {
const nlohmann::json& rulesOf(const ClipClass& cls) {
    if (!cls.rules) ruleError(cls, "no \"rules\": the facts of this member of its kind are missing");
    if (!cls.rules->is_object()) ruleError(cls, "\"rules\" must be an object of named facts");
    return *cls.rules;
}
}  // namespace

// rulesOf checks before the reference is bound, so the other methods can rely on rules_ being an
// object.
Rules::Rules(const ClipClass& cls) : cls_(cls), rules_(rulesOf(cls)) {}

void Rules::fail(const std::string& key, const std::string& what) const { ruleError(cls_, key + ": " + what); }

bool Rules::has(const std::string& key) const { return rules_.contains(key); }

const nlohmann::json& Rules::need(const std::string& key) const {
    read_.insert(key);
    if (!rules_.contains(key)) ruleError(cls_, "no \"" + key + "\"");
    return rules_.at(key);
}

int Rules::numberIn(const nlohmann::json& j, const std::string& key, const std::string& where, int least) const {
    if (!j.contains(key)) fail(where, "no \"" + key + "\"");
    const auto& v = j.at(key);
    // The range is tested on the wide type before the value is read as int, so a large number is
    // refused and not cut down. A value written as 3.0 is refused too, as JSON holds it as a
    // floating-point number.
    if (!v.is_number_integer() || v.get<long long>() < least || v.get<long long>() > 1000000)
        fail(where, "\"" + key + "\" must be a whole number, " + std::to_string(least) + " or more");
    return v.get<int>();
}

std::string Rules::textIn(const nlohmann::json& j, const std::string& key, const std::string& where) const {
    // The tests stop at the first that fails, so at() and get() are reached only for a key that
    // exists and holds a text. An empty text counts as missing.
    if (!j.contains(key) || !j.at(key).is_string() || j.at(key).get<std::string>().empty())
        fail(where, "needs \"" + key + "\", a text");
    return j.at(key).get<std::string>();
}

void Rules::onlyKeys(const nlohmann::json& j, const std::string& where, const std::vector<std::string>& known) const {
    if (!j.is_object()) fail(where, "must be an object");
    for (auto& [k, v] : j.items())
        if (std::find(known.begin(), known.end(), k) == known.end()) fail(where, "unknown field \"" + k + "\"");
}

int Rules::number(const std::string& key, int least) const {
    need(key);
    return numberIn(rules_, key, key, least);
}

int Rules::number(const std::string& key, int least, int orElse) const {
    read_.insert(key);
    // orElse is returned unchecked and may lie below least: number(key, 1, 0) gives 0 for a
    // missing rule, though a written 0 is a fault.
    return has(key) ? numberIn(rules_, key, key, least) : orElse;
}

bool Rules::yes(const std::string& key) const {
    read_.insert(key);
    if (!has(key)) return false;
    // Only a JSON true or false will do; 0, 1 or "true" is a fault.
    if (!rules_.at(key).is_boolean()) fail(key, "must be true or false");
    return rules_.at(key).get<bool>();
}

std::string Rules::text(const std::string& key) const {
    need(key);
    return textIn(rules_, key, key);
}

std::string Rules::word(const std::string& key, const std::vector<std::string>& words) const {
    const std::string w = text(key);
    if (std::find(words.begin(), words.end(), w) != words.end()) return w;
    std::string list;
    for (const auto& x : words) list += (list.empty() ? "\"" : ", \"") + x + "\"";
    // fail does not return, so no value is needed after it.
    fail(key, "\"" + w + "\" is not one of " + list);
}

int Rules::frame(const std::string& key) const {
    const int f = number(key);
    // number has already refused anything below 1, so the result lies between 1 and the class's
    // frame count.
    if (f > cls_.frames) fail(key, "frame " + std::to_string(f) + " of a class of " + std::to_string(cls_.frames));
    return f;
}

bool Rules::placesChild(const std::string& name) const {
    return std::any_of(cls_.children.begin(), cls_.children.end(), [&](const ChildDef& d) { return d.name == name; });
}

std::string Rules::part(const std::string& key) const {
    const std::string name = text(key);
    if (!placesChild(name)) fail(key, "the class places no child \"" + name + "\"");
    return name;
}

std::vector<int> Rules::numbers(const std::string& key, int least) const {
    const auto& v = need(key);
    // An empty list is refused, so callers get at least one number.
    if (!v.is_array() || v.empty()) fail(key, "must be a list of whole numbers");
    std::vector<int> out;
    for (const auto& x : v) {
        if (!x.is_number_integer() || x.get<long long>() < least || x.get<long long>() > 1000000)
            fail(key, "must be a list of whole numbers, each " + std::to_string(least) + " or more");
        out.push_back(x.get<int>());
    }
    return out;
}

std::vector<const nlohmann::json*> Rules::objects(const std::string& key, bool required) const {
    read_.insert(key);
    if (!has(key)) {
        if (required) fail(key, "missing");
        return {};
    }
    const auto& v = rules_.at(key);
    if (!v.is_array()) fail(key, "must be a list");
    std::vector<const nlohmann::json*> out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Entries are counted from 1 in messages: a fault in the first entry of "needs" is
        // reported under "needs 1".
        if (!v[i].is_object()) fail(key + " " + std::to_string(i + 1), "must be an object");
        out.push_back(&v[i]);
    }
    return out;
}

const nlohmann::json* Rules::object(const std::string& key) const {
    read_.insert(key);
    if (!has(key)) return nullptr;
    if (!rules_.at(key).is_object()) fail(key, "must be an object");
    return &rules_.at(key);
}

const nlohmann::json* Rules::raw(const std::string& key) const {
    read_.insert(key);
    return has(key) ? &rules_.at(key) : nullptr;
}

Flag Rules::flag(const nlohmann::json& j, const std::string& where) const {
    // The table holds pointers to members, not lists of one particular record, so a flag read here
    // can be looked up later in whichever record is given. A new list also has to be named in the
    // message below.
    static const std::map<std::string, FlagList GameRecord::*> lists{
        {"opened", &GameRecord::openArr}, {"hit", &GameRecord::HitArr},       {"object", &GameRecord::ObjArr},
        {"joined", &GameRecord::JoinArr}, {"marked", &GameRecord::KNArr},     {"black", &GameRecord::BlackArr},
        {"white", &GameRecord::WhiteArr}, {"silver", &GameRecord::SilverArr}, {"cut", &GameRecord::CutArr},
    };
    // With exactly one key, begin() below is the whole flag: {"opened": 3} gives openArr and 3.
    if (!j.is_object() || j.size() != 1)
        fail(where, "a flag is one list and its number, like {\"opened\": 3}");
    const std::string list = j.begin().key();
    const nlohmann::json& index = j.begin().value();
    auto it = lists.find(list);
    if (it == lists.end())
        fail(where, "\"" + list + "\" is no flag list (opened, hit, object, joined, marked, black, white, silver, cut)");
    if (!index.is_number_integer() || index.get<long long>() < 1 || index.get<long long>() > 1000)
        fail(where, "the flag \"" + list + "\" needs a number, 1 or more");
    return {it->second, index.get<int>()};
}

std::vector<Flag> Rules::flags(const std::string& key) const {
    std::vector<Flag> out;
    std::size_t i = 0;
    for (const auto* j : objects(key, false)) out.push_back(flag(*j, key + " " + std::to_string(++i)));
    return out;
}

void Rules::finish() const {
    // Reports the first key that no getter asked for. A rule meant for another kind is therefore a
    // fault as well, not just a misspelt one.
    for (auto& [k, v] : rules_.items())
        if (!read_.count(k)) ruleError(cls_, "unknown rule \"" + k + "\"");
}

}  // namespace kh::puzzle
