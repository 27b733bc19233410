#pragma once
// Reading the rules of a puzzle class (or of a companion of one): each read
// checks its value, and a fault is a one-line ContentError naming the file,
// the class and the field. A field that nothing read is a fault too (a
// misspelt name would otherwise be ignored): `finish()` says which.
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fixtures/fixture.h"
#include "platform/content.h"

namespace kh::puzzle {

using fixture::Flag;

class Rules {
public:
    // The class's rules; none, or rules that are not an object, is a fault.
    explicit Rules(const ClipClass& cls);

    const ClipClass& cls() const { return cls_; }
    bool has(const std::string& key) const;

    // A whole number of at least `least`; the second form may be left out.
    int number(const std::string& key, int least = 1) const;
    int number(const std::string& key, int least, int orElse) const;
    bool yes(const std::string& key) const;  // true/false; false when left out
    std::string text(const std::string& key) const;
    // One of `words`.
    std::string word(const std::string& key, const std::vector<std::string>& words) const;
    // A frame of the class.
    int frame(const std::string& key) const;
    // A child the class places.
    std::string part(const std::string& key) const;
    std::vector<int> numbers(const std::string& key, int least = 1) const;
    // A list of objects (may be left out: empty), or one object.
    std::vector<const nlohmann::json*> objects(const std::string& key, bool required) const;
    const nlohmann::json* object(const std::string& key) const;  // nullptr when left out
    // Any value, to be checked by the caller; nullptr when left out.
    const nlohmann::json* raw(const std::string& key) const;

    // {"opened": 3}: one key naming a flag list of the record, and its index.
    Flag flag(const nlohmann::json& j, const std::string& where) const;
    std::vector<Flag> flags(const std::string& key) const;  // [] when left out

    // Inside an object read from a list: its fields, checked the same way.
    int numberIn(const nlohmann::json& j, const std::string& key, const std::string& where, int least = 1) const;
    std::string textIn(const nlohmann::json& j, const std::string& key, const std::string& where) const;
    // The object's keys are all among `known`.
    void onlyKeys(const nlohmann::json& j, const std::string& where, const std::vector<std::string>& known) const;

    bool placesChild(const std::string& name) const;
    void finish() const;
    [[noreturn]] void fail(const std::string& key, const std::string& what) const;

private:
    const nlohmann::json& need(const std::string& key) const;

    const ClipClass& cls_;
    const nlohmann::json& rules_;
    mutable std::set<std::string> read_;
};

}  // namespace kh::puzzle
