#pragma once
// Reading the rooms' rules from the content: every field is checked as it is
// read, and a fault is one line naming the file, the class or section, and
// the field. A field the reader does not know is a fault too (onlyThese).
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content.h"

namespace kh::rooms {

class RuleFields {
public:
    // `where` begins every fault, for example
    // "content/31_room_views.json: class <its name> (room view)".
    RuleFields(std::string where, const nlohmann::json& object);
    // The rules of a class of a kind; a class without rules is a fault.
    static RuleFields of(const ClipClass& cls);
    // Where a class of a kind is named in a fault.
    static std::string placeOf(const ClipClass& cls);

    bool has(const std::string& key) const { return object_->contains(key); }
    int number(const std::string& key) const;               // an integer
    std::vector<int> numbers(const std::string& key) const;  // a list of integers; [] when left out
    bool yes(const std::string& key) const;                  // true or false; false when left out
    bool yes(const std::string& key, bool orElse) const;
    std::string text(const std::string& key) const;
    std::optional<std::string> text(const std::string& key, std::nullopt_t) const;  // nullopt when left out
    // An object, or a list of objects, below this one.
    RuleFields object(const std::string& key) const;
    std::vector<RuleFields> objects(const std::string& key) const;  // [] when left out

    // Every field is one of these.
    void onlyThese(std::initializer_list<const char*> keys) const;
    [[noreturn]] void fail(const std::string& key, const std::string& what) const;
    [[noreturn]] void fail(const std::string& what) const;
    const std::string& where() const { return where_; }

private:
    const nlohmann::json& need(const std::string& key) const;

    std::string where_;
    const nlohmann::json* object_;
};

}  // namespace kh::rooms
