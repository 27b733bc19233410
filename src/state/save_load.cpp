// Saving the game record to the "hallkey4445" store and continuing from it.
//
// Every saved field of the record goes under its own name, with the clock,
// score and countdown of the game clock beside it. Lists are stored whole,
// placeholder included, at their current length. A save is written to the
// store's record and committed in one step.
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/error_line.h"
#include "platform/store.h"
#include "state/save_check.h"
#include "shell/game.h"

namespace kh {
namespace {

constexpr const char* kSaveStore = "hallkey4445";
constexpr std::size_t kMaxListEntries = kMostListEntries;

using SaveField = GameRecord::FieldPtr;

struct SaveEntry {
    std::string key;
    SaveField field;
};

// The save table: the record's saved fields, then the game clock's.
std::vector<SaveEntry> saveTable(Game& game) {
    std::vector<SaveEntry> table;
    for (auto& f : game.record.fields())
        if (f.saved) table.push_back({f.name, f.ptr});
    table.push_back({"timeCnt", &game.gameClock.countdown});
    table.push_back({"gameStatus", &game.gameClock.finished});
    table.push_back({"timerunss", &game.gameClock.seconds});
    table.push_back({"score", &game.gameClock.score});
    return table;
}

StoreValue toStore(const SaveField& field) {
    struct V {
        StoreValue operator()(bool* b) const { return *b; }
        StoreValue operator()(std::int64_t* i) const { return *i; }
        StoreValue operator()(std::string* s) const { return *s; }
        StoreValue operator()(std::vector<std::int64_t>* ids) const {
            ScalarList l;
            l.reserve(ids->size());
            for (auto id : *ids) l.emplace_back(id);
            return l;
        }
        StoreValue operator()(FlagList* list) const { return list->items(); }
    };
    return std::visit(V{}, field);
}

const char* typeName(const StoreValue& v) {
    switch (v.index()) {
        case 0: return "a boolean";
        case 1: return "an integer";
        case 2: return "a text";
        default: return "a list";
    }
}

// A value read from the store, checked against its field; nullopt with the
// reason when it does not fit.
using Checked = std::variant<bool, std::int64_t, std::string, std::vector<std::int64_t>, FlagList>;

std::optional<Checked> check(const std::string& key, const SaveField& field, const StoreValue& v,
                             std::string& why) {
    auto expect = [&](const char* wanted) {
        why = std::string("holds ") + typeName(v) + " where " + wanted + " belongs";
        return std::nullopt;
    };
    if (std::holds_alternative<bool*>(field)) {
        if (auto* b = std::get_if<bool>(&v)) return Checked{*b};
        return expect("a boolean");
    }
    if (std::holds_alternative<std::int64_t*>(field)) {
        auto* i = std::get_if<std::int64_t>(&v);
        if (!i) return expect("an integer");
        // Ranges are checked with the whole save (state/save_check.h).
        return Checked{*i};
    }
    if (std::holds_alternative<std::string*>(field)) {
        if (auto* s = std::get_if<std::string>(&v)) return Checked{*s};
        return expect("a text");
    }
    auto* list = std::get_if<ScalarList>(&v);
    if (!list) return expect("a list");
    if (list->size() > kMaxListEntries) {
        why = "is a list of " + std::to_string(list->size()) + " entries, more than " +
              std::to_string(kMaxListEntries);
        return std::nullopt;
    }
    if (std::holds_alternative<FlagList*>(field)) return Checked{FlagList(*list)};
    std::vector<std::int64_t> ids;
    ids.reserve(list->size());
    for (std::size_t k = 0; k < list->size(); ++k) {
        auto* id = std::get_if<std::int64_t>(&(*list)[k]);
        if (!id) {
            why = "holds " + describe((*list)[k]) + " at index " + std::to_string(k) + ", not an item id";
            return std::nullopt;
        }
        ids.push_back(*id);
    }
    return Checked{std::move(ids)};
}

struct Loaded {
    SaveField field;
    Checked value;
};

// Reads and checks every entry of the table. A missing entry leaves its field
// as it is. On the first entry that does not fit, says why in `problem` and
// returns nullopt: nothing of a broken save is taken over.
std::optional<std::vector<Loaded>> readSave(Game& game, const KeyValueStore& store, std::string& problem) {
    std::vector<Loaded> loaded;
    std::map<std::string, StoreValue> entries;
    for (auto& entry : saveTable(game)) {
        auto stored = store.get(entry.key);
        if (!stored) continue;
        std::string why;
        auto value = check(entry.key, entry.field, *stored, why);
        if (!value) {
            problem = "entry '" + entry.key + "' " + why;
            return std::nullopt;
        }
        loaded.push_back({entry.field, std::move(*value)});
        entries[entry.key] = std::move(*stored);
    }
    // Each entry of its kind; now whether they fit the game together.
    problem = checkSaveEntries(entries, saveShapeOf(game.scene.content()));
    if (!problem.empty()) return std::nullopt;
    return loaded;
}

void reportBroken(const std::string& problem, const std::string& keptAs) {
    errorLine(std::string("keyhole: save store ") + kSaveStore + " is broken: " + problem +
              (keptAs.empty() ? "" : "; kept as store " + keptAs) + "; continue is not offered");
}

// A broken save is copied into a store of its own before anything can empty
// it (the play button does), so that nothing saved is lost. The same broken
// save found again at the next start is not copied twice. Returns the name of
// the store that keeps it, "" if none could.
std::string keepBrokenSave(Game& game, const KeyValueStore& broken) {
    constexpr int kKeptCopies = 9;
    auto table = saveTable(game);
    for (int n = 1; n <= kKeptCopies; ++n) {
        std::string name = std::string(kSaveStore) + "broken" + (n > 1 ? std::to_string(n) : "");
        KeyValueStore& kept = game.services.stores.open(name);
        bool same = !kept.empty();
        for (auto& entry : table) same = same && kept.get(entry.key) == broken.get(entry.key);
        if (same) return name;
        if (!kept.empty()) continue;
        for (auto& entry : table)
            if (auto v = broken.get(entry.key)) kept.set(entry.key, *v);
        return kept.commit() ? name : "";
    }
    return "";
}

void assign(const SaveField& field, Checked value) {
    std::visit(
        [&](auto* p) {
            using T = std::remove_pointer_t<decltype(p)>;
            *p = std::move(std::get<T>(value));
        },
        field);
}

}  // namespace

void SaveSlot::open() {
    // The save store belongs to the game record and stays open for the run.
    store_ = &game_.services.stores.open(kSaveStore);
    check();  // a broken save is reported once and not offered for continuing
}

void SaveSlot::save() {
    if (!game_.screens.playStarted) return;
    for (auto& entry : saveTable(game_)) store_->set(entry.key, toStore(entry.field));
    store_->commit();  // a failed commit leaves the previous save; the game goes on
    broken_ = false;
}

void SaveSlot::load() {
    std::string problem;
    auto loaded = readSave(game_, *store_, problem);
    if (!loaded) {
        reportBroken(problem, "");
        broken_ = true;
        return;
    }
    for (auto& l : *loaded) assign(l.field, std::move(l.value));
    // The close-up panels always come back closed, so their flag starts clear:
    // left set, no panel or inspection page would open again in this game.
    rec().ZoomClicked = false;
}

bool SaveSlot::check() {
    std::string problem;
    broken_ = !store_->empty() && !readSave(game_, *store_, problem);
    if (broken_) reportBroken(problem, keepBrokenSave(game_, *store_));
    return !broken_;
}

void SaveSlot::clear() {
    store_->clear();
    broken_ = false;
}

bool SaveSlot::empty() const { return store_->empty(); }

std::int64_t SaveSlot::storedLastFrame() const {
    auto v = store_->get("lastFrame");
    if (!v) return 0;
    if (auto* i = std::get_if<std::int64_t>(&*v)) return *i;
    return 0;
}

void SaveSlot::storeLastFrame(std::int64_t frame) { store_->set("lastFrame", frame); }

}  // namespace kh
