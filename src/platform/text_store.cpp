/*
 * Keeps each named record as one JSON text in a backend that maps strings to strings. Opening a
 * store reads and decodes its text once; after that, reads and changes touch only the record in
 * memory until a commit encodes all of it again. Text that cannot be decoded is copied to another
 * name before its own name is freed for new commits, and if that fails the store works in memory
 * only. The provider keeps one store per name, so callers that open the same name share
 * uncommitted changes.
 */
#include "platform/text_store.h"

#include <limits>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/error_line.h"

namespace kh {

using json = nlohmann::json;

namespace {

// Limits the search for a free name: ".broken", then ".broken.1" to ".broken.99".
constexpr int kMaxBrokenCopies = 100;

json scalarToJson(const Scalar& s) {
    struct V {
        json operator()(std::monostate) const { return nullptr; }
        json operator()(bool b) const { return b; }
        json operator()(std::int64_t i) const { return i; }
        json operator()(const std::string& t) const { return t; }
    };
    return std::visit(V{}, s);
}

json valueToJson(const StoreValue& v) {
    if (auto* list = std::get_if<ScalarList>(&v)) {
        json arr = json::array();
        for (const Scalar& s : *list) arr.push_back(scalarToJson(s));
        return arr;
    }
    return std::visit(
        [](const auto& x) -> json {
            // Not reached, as lists have returned above, but std::visit compiles the lambda for
            // the list type as well.
            if constexpr (std::is_same_v<std::decay_t<decltype(x)>, ScalarList>) return nullptr;
            else return x;
        },
        v);
}

// An integer of the document, or nullopt for any other number.
std::optional<std::int64_t> integerOf(const json& e) {
    // The parser stores non-negative integers as unsigned, and is_number_integer() is true for
    // those too, so this test must come first. 9223372036854775808, one above the signed maximum,
    // is refused here instead of turning negative.
    if (e.is_number_unsigned()) {
        auto u = e.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    // Negative integers arrive here. 1.5 and 3.0 are both floating point to the parser and give
    // nullopt.
    if (e.is_number_integer()) return e.get<std::int64_t>();
    return std::nullopt;
}

// null is accepted only as a list element; valueFromJson refuses it as a whole value, because
// StoreValue has no absent state. Lists within lists are refused here.
std::optional<Scalar> scalarFromJson(const json& e) {
    if (e.is_null()) return Scalar{std::monostate{}};
    if (e.is_boolean()) return Scalar{e.get<bool>()};
    if (auto i = integerOf(e)) return Scalar{*i};
    if (e.is_string()) return Scalar{e.get<std::string>()};
    return std::nullopt;
}

std::optional<StoreValue> valueFromJson(const json& e) {
    if (e.is_boolean()) return StoreValue{e.get<bool>()};
    if (auto i = integerOf(e)) return StoreValue{*i};
    if (e.is_string()) return StoreValue{e.get<std::string>()};
    if (!e.is_array()) return std::nullopt;
    ScalarList list;
    list.reserve(e.size());
    for (const json& item : e) {
        auto s = scalarFromJson(item);
        if (!s) return std::nullopt;
        list.push_back(std::move(*s));
    }
    return StoreValue{std::move(list)};
}

}  // namespace

std::optional<std::string> MemoryTextBackend::read(const std::string& key) const {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

// A refused write changes neither the values nor the count.
bool MemoryTextBackend::write(const std::string& key, const std::string& text) {
    if (failWrites) return false;
    values[key] = text;
    ++writes;
    return true;
}

std::string encodeStoreDocument(const std::map<std::string, StoreValue>& record) {
    // Starts as an object so that an empty record is written as {}; a default json value would be
    // null, which decoding refuses.
    json entries = json::object();
    for (auto& [key, value] : record) entries[key] = valueToJson(value);
    json doc{{"version", kTextStoreVersion}, {"entries", std::move(entries)}};
    // Text is expected to be UTF-8; a stray invalid byte becomes U+FFFD rather
    // than making every later commit fail.
    return doc.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<std::map<std::string, StoreValue>> decodeStoreDocument(const std::string& text, std::string& why) {
    // With exceptions switched off, bad text comes back as a discarded value.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        why = "not JSON";
        return std::nullopt;
    }
    if (!doc.is_object() || !doc.contains("version") || !doc.contains("entries")) {
        why = "not a save document";
        return std::nullopt;
    }
    if (doc["version"] != kTextStoreVersion) {
        why = "unknown version " + doc["version"].dump();
        return std::nullopt;
    }
    const json& entries = doc["entries"];
    if (!entries.is_object()) {
        why = "entries are not an object";
        return std::nullopt;
    }
    std::map<std::string, StoreValue> out;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        auto v = valueFromJson(it.value());
        // One unreadable entry fails the whole document. If it were skipped, the next commit would
        // write the record without it and the entry would be lost.
        if (!v) {
            why = "entry \"" + it.key() + "\" has a value of unknown type";
            return std::nullopt;
        }
        out.emplace(it.key(), std::move(*v));
    }
    return out;
}

TextStore::TextStore(TextBackend& backend, std::string name, std::ostream* report)
    : backend_(backend), name_(std::move(name)), report_(report) {
    load();
}

void TextStore::load() {
    auto text = backend_.read(name_);
    // No text under the name means a new store: it starts empty and usable, and nothing is
    // reported.
    if (!text) return;
    std::string why;
    if (auto record = decodeStoreDocument(*text, why)) {
        memory_ = std::move(*record);
        return;
    }
    std::string line = "keyhole: save store " + name_ + " in " + backend_.where() + " is damaged (" + why + ")";
    // Kept aside under the first free name; nothing is overwritten.
    for (int n = 0; n < kMaxBrokenCopies; ++n) {
        // For a store named "hall", n = 0 gives "hall.broken" and n = 1 gives "hall.broken.1".
        std::string aside = name_ + ".broken" + (n ? "." + std::to_string(n) : "");
        if (backend_.read(aside)) continue;
        if (!backend_.write(aside, *text)) break;
        // Removed only after the copy is written, so the damaged text is held under at least one
        // name throughout.
        backend_.remove(name_);
        errorLine(line + "; kept aside as " + aside, report_);
        return;
    }
    // Reached when a write was refused or all the names are taken. The damaged text stays under
    // the store's own name, and this flag keeps commit() and clear() from touching it.
    usable_ = false;
    errorLine(line + " and cannot be kept aside; playing on without saving", report_);
}

std::optional<StoreValue> TextStore::get(const std::string& key) const {
    auto it = memory_.find(key);
    if (it == memory_.end()) return std::nullopt;
    return it->second;
}

bool TextStore::commit() {
    if (!usable_) return false;
    return backend_.write(name_, encodeStoreDocument(memory_));
}

void TextStore::clear() {
    memory_.clear();
    // Takes effect on the device at once, without a commit; the next launch finds no text and
    // starts empty.
    if (usable_) backend_.remove(name_);
}

KeyValueStore& TextStoreProvider::open(const std::string& name) {
    // Checked before the map is touched, so a bad name leaves no empty slot behind.
    if (!isValidStoreName(name)) throw std::invalid_argument("bad store name: " + name);
    auto& slot = stores_[name];
    // The slot is null only on the first open, so the backend is read once per name.
    if (!slot) slot = std::make_unique<TextStore>(backend_, name, report_);
    return *slot;
}

}  // namespace kh
