/*
 * Compares the entries of a save with what the game's content and a freshly reset record allow,
 * and gives the first mismatch as a sentence. saveShapeOf() gathers the limits: hotspot counts,
 * wall frames and labels, and the starting value of each saved field. checkSaveEntries() then runs
 * a Checker over the entries, which tests single numbers first, then lists, then the two locks,
 * since the locks rely on lists already tested. Once a fault is noted the remaining checks do
 * nothing, and a missing entry passes its own check.
 */
#include "state/save_check.h"

#include <algorithm>
#include <optional>
#include <set>

#include "platform/content.h"
#include "rooms/room_views.h"
#include "rooms/wall_graph.h"
#include "state/game_record.h"

namespace kh {
namespace {

using Entries = std::map<std::string, StoreValue>;

// An entry's value in a reason: texts cut short, so that a hostile save
// never fills the report.
std::string quote(const Scalar& s) {
    constexpr std::size_t kMostQuoted = 24;
    // A text of 24 characters is still shown whole; one of 30 is cut to its first 24, followed by
    // its length of 30.
    if (auto* t = std::get_if<std::string>(&s); t && t->size() > kMostQuoted)
        return "\"" + t->substr(0, kMostQuoted) + "\"... (" + std::to_string(t->size()) + " characters)";
    return describe(s);
}

std::string range(std::int64_t lo, std::int64_t hi) { return std::to_string(lo) + ".." + std::to_string(hi); }

// The counted items: the counter of units carried and the list of its places.
struct CountedList {
    const char* counter;
    const char* list;
};
// Each pair ties a counter to the list whose length limits it, see units().
constexpr CountedList kCounted[] = {
    {"BlackCount", "BlackArr"}, {"WhiteCount", "WhiteArr"}, {"SilverCount", "SilverArr"},
    {"ScrewCount", "ScrewArr"}, {"CutCount", "CutArr"},
};

// How the game writes the entries of a list of the record.
enum class ListKind {
    Flags,     // entry i is what a new game has there, or 0 once done; fixed length
    Growing,   // as Flags, and written past its first length (0, or absent where skipped)
    Puzzles,   // entry i is what a new game has there, or "Done"; fixed length
};
struct ListRule {
    const char* key;
    ListKind kind;
};
// InwArr and the MArr lists are not here: they hold ids, which itemIds() and hotspotList() test
// for range and repeats instead of comparing entry by entry with a new game.
constexpr ListRule kListRules[] = {
    {"ObjArr", ListKind::Flags},     {"HitArr", ListKind::Flags},      {"openArr", ListKind::Growing},
    {"PuzzleArr", ListKind::Puzzles}, {"BlackArr", ListKind::Flags},   {"WhiteArr", ListKind::Flags},
    {"SilverArr", ListKind::Flags},  {"ScrewArr", ListKind::Flags},    {"CutArr", ListKind::Flags},
    {"KNArr", ListKind::Flags},      {"JoinArr", ListKind::Flags},
};

// Keeps references to the entries and the shape, so both must outlive it. It serves one run,
// because why_ is not cleared.
class Checker {
public:
    Checker(const Entries& e, const SaveShape& s) : entries_(e), shape_(s) {}

    std::string run() {
        integer("timerunss", 0, kMostSecondsPlayed);
        // The upper bound is 7 * 3162240000 = 22135680000, which needs the 64-bit type. The pair
        // is compared only when both entries are there: 10 seconds go with a score of 70.
        integer("score", 0, kPointsPerSecond * kMostSecondsPlayed);
        // Both in range by now (a fault above stops here), so the product fits.
        if (auto t = intOf("timerunss"), s = intOf("score"); !failed() && t && s && *s != kPointsPerSecond * *t)
            fail("score", "holds " + std::to_string(*s) + " for " + std::to_string(*t) + " seconds played, not " +
                              std::to_string(kPointsPerSecond) + " a second");
        integer("timeCnt", 0, kCountdownSeconds);
        integer("total", 0, shape_.items);
        if (auto i = intOf("INVCount"), fresh = freshInt("INVCount"); i && fresh && *i != *fresh)
            fail("INVCount", "holds " + std::to_string(*i) + ", the game always has " + std::to_string(*fresh));
        lastFrame();
        zoomCount();
        integer("TopCount", 0, mostHotspots(false));
        integer("ShotCount", 0, mostHotspots(true));
        // SilverArr is 13 long with its placeholder, so SilverCount may be 0..12.
        for (const auto& c : kCounted) integer(c.counter, 0, units(c.list));
        itemIds("array", 0);
        itemIds("InwArr", 1);
        for (const auto& r : kListRules) flagList(r);
        for (std::size_t n = 0; n < shape_.hotspotLists.size(); ++n) hotspotList(n);
        // Must come after the hotspot lists: the search for the close-up reads them as already
        // tested.
        lockReleasable("HitClip", "TopCount", false);
        lockReleasable("ShotClip", "ShotCount", true);
        return why_;
    }

private:
    bool failed() const { return !why_.empty(); }
    // Keeps the first reason only, so a later fault never replaces the one that stopped the
    // checks.
    void fail(const std::string& key, const std::string& what) {
        if (!failed()) why_ = "entry '" + key + "' " + what;
    }

    const StoreValue* find(const std::string& key) const {
        auto it = entries_.find(key);
        return it == entries_.end() ? nullptr : &it->second;
    }
    // Gives nothing both for a missing entry and for one of another kind; integer() is what
    // reports the wrong kind.
    std::optional<std::int64_t> intOf(const std::string& key) const {
        if (const StoreValue* v = find(key))
            if (auto* i = std::get_if<std::int64_t>(v)) return *i;
        return std::nullopt;
    }
    std::optional<std::int64_t> freshInt(const std::string& key) const {
        auto it = shape_.fresh.find(key);
        if (it == shape_.fresh.end()) return std::nullopt;
        if (auto* i = std::get_if<std::int64_t>(&it->second)) return *i;
        return std::nullopt;
    }
    const ScalarList* freshList(const std::string& key) const {
        auto it = shape_.fresh.find(key);
        return it == shape_.fresh.end() ? nullptr : std::get_if<ScalarList>(&it->second);
    }
    // The list as the continued game would have it: saved, or as a new game has it.
    const ScalarList* listInPlay(const std::string& key) const {
        if (const StoreValue* v = find(key)) return std::get_if<ScalarList>(v);
        return freshList(key);
    }
    // A null result tells the caller to stop: the entry is missing, a fault was noted earlier, or
    // one has just been noted here.
    const ScalarList* list(const std::string& key) {
        const StoreValue* v = find(key);
        if (!v || failed()) return nullptr;
        auto* l = std::get_if<ScalarList>(v);
        if (!l) fail(key, "is not a list");
        return l;
    }

    // Both bounds are allowed values, and a missing entry passes.
    void integer(const std::string& key, std::int64_t lo, std::int64_t hi) {
        const StoreValue* v = find(key);
        if (!v || failed()) return;
        auto* i = std::get_if<std::int64_t>(v);
        if (!i) return fail(key, "is not an integer");
        if (*i < lo || *i > hi) fail(key, "holds " + std::to_string(*i) + ", outside " + range(lo, hi));
    }

    // The size less the placeholder. A list missing from the new game's record gives 0, so its
    // counter could only be 0.
    std::int64_t units(const std::string& listKey) const {
        const ScalarList* l = freshList(listKey);
        return l && !l->empty() ? static_cast<std::int64_t>(l->size()) - 1 : 0;
    }
    // The largest hotspot number among the views of one kind, nested or not. With no such view it
    // is 0, and the count must then be 0.
    std::int64_t mostHotspots(bool nested) const {
        int most = 0;
        for (const auto& h : shape_.hotspotLists)
            if (h.nested == nested) most = std::max(most, h.hotspots);
        return most;
    }

    void lastFrame() {
        // 0 is "nothing to continue"; a frame that is no recorded wall would
        // continue on a screen where the game never starts.
        auto f = intOf("lastFrame");
        // The 0..0 range lets a missing entry or 0 through and still reports a value that is not
        // an integer.
        if (!f || *f == 0 || failed()) return integer("lastFrame", 0, 0);
        const auto& walls = shape_.continueFrames;
        if (std::find(walls.begin(), walls.end(), *f) != walls.end()) return;
        std::string known;
        for (auto w : walls) known += (known.empty() ? "" : ", ") + std::to_string(w);
        fail("lastFrame", "holds " + std::to_string(*f) + ", not 0 or a wall the game continues on (" + known + ")");
    }

    void zoomCount() {
        const StoreValue* v = find("ZoomCount");
        if (!v || failed()) return;
        auto* t = std::get_if<std::string>(v);
        if (!t) return fail("ZoomCount", "is not a text");
        const auto& labels = shape_.zoomLabels;
        // The empty text is what a new game has, so it passes without being a label.
        if (!t->empty() && std::find(labels.begin(), labels.end(), *t) == labels.end())
            fail("ZoomCount", "holds " + quote(Scalar{*t}) + ", not the label of a wall");
    }

    // The result also covers earlier faults, so callers can go on to index 1 knowing that entry 0
    // exists.
    bool placeholderFirst(const std::string& key, const ScalarList& l) {
        if (l.empty() || l[0] != Scalar{std::string()})
            fail(key, "does not start with the placeholder \"\"");
        return !failed();
    }

    // Item ids 1..items, each once (the inventory, the inspection pages).
    void itemIds(const std::string& key, std::size_t first) {
        // The parameter first is the index of the first id: 0 for array, which has no placeholder,
        // and 1 for InwArr.
        const ScalarList* l = list(key);
        if (!l || (first == 1 && !placeholderFirst(key, *l))) return;
        // Stops an overlong list before the loop. With 52 items, array may have 52 entries and
        // InwArr 53.
        if (l->size() > first + static_cast<std::size_t>(shape_.items))
            return fail(key, "holds " + std::to_string(l->size() - first) + " items, more than the " +
                                 std::to_string(shape_.items) + " of the game");
        std::set<std::int64_t> seen;
        for (std::size_t k = first; k < l->size(); ++k) {
            auto* id = std::get_if<std::int64_t>(&(*l)[k]);
            if (!id || *id < 1 || *id > shape_.items)
                return fail(key, "holds " + quote((*l)[k]) + " at index " + std::to_string(k) + ", not an item id " +
                                     range(1, shape_.items));
            // insert() reports false in second when the id was already in the set.
            if (!seen.insert(*id).second)
                return fail(key, "holds item " + std::to_string(*id) + " twice (again at index " + std::to_string(k) + ")");
        }
    }

    void flagList(const ListRule& rule) {
        const ScalarList* l = list(rule.key);
        const ScalarList* fresh = freshList(rule.key);
        if (!l || !fresh || !placeholderFirst(rule.key, *l)) return;
        const bool grows = rule.kind == ListKind::Growing;
        // KNArr must have exactly its 13 entries, while openArr may have 27 up to
        // kMostListEntries, because writing past its end extends it.
        if (grows ? (l->size() < fresh->size() || l->size() > kMostListEntries) : l->size() != fresh->size())
            return fail(rule.key, "is a list of " + std::to_string(l->size()) + " entries, where the game has " +
                                      (grows ? range(static_cast<std::int64_t>(fresh->size()),
                                                     static_cast<std::int64_t>(kMostListEntries))
                                             : std::to_string(fresh->size())));
        const Scalar done = rule.kind == ListKind::Puzzles ? Scalar{std::string("Done")} : Scalar{std::int64_t{0}};
        for (std::size_t k = 1; k < l->size(); ++k) {
            const Scalar& e = (*l)[k];
            // Entry 5 of openArr may be 5 or 0, and entry 30, beyond the new game's 27, may be 0
            // or absent. Entry 3 of PuzzleArr may be the text "3" or "Done". The length test on k
            // must come first, as fresh has no entry to compare with past its end.
            const bool fits = e == done || (k < fresh->size() ? e == (*fresh)[k] : std::holds_alternative<std::monostate>(e));
            if (!fits) {
                std::string wanted = k < fresh->size() ? quote((*fresh)[k]) : std::string("absent");
                return fail(rule.key, "holds " + quote(e) + " at index " + std::to_string(k) + ", not " + wanted +
                                          " or " + quote(done));
            }
        }
    }

    // MArr<n>: the hotspots of its view in play, each once.
    void hotspotList(std::size_t n) {
        const std::string key = "MArr" + std::to_string(n + 1);
        const ScalarList* l = list(key);
        // A list with the placeholder alone passes: all hotspots of that view have been removed.
        if (!l || !placeholderFirst(key, *l)) return;
        const int hotspots = shape_.hotspotLists[n].hotspots;
        std::set<std::int64_t> seen;
        for (std::size_t k = 1; k < l->size(); ++k) {
            auto* h = std::get_if<std::int64_t>(&(*l)[k]);
            if (!h || *h < 1 || *h > hotspots)
                return fail(key, "holds " + quote((*l)[k]) + " at index " + std::to_string(k) + ", not a hotspot " +
                                     range(1, hotspots) + " of its view");
            if (!seen.insert(*h).second)
                return fail(key, "holds hotspot " + std::to_string(*h) + " twice (again at index " + std::to_string(k) + ")");
        }
    }

    // A set lock keeps every hotspot of the game dead until its close-up is
    // closed, so the close-up it names must be one the continue reopens.
    void lockReleasable(const std::string& lockKey, const std::string& countKey, bool nested) {
        const StoreValue* lock = find(lockKey);
        // Only a lock that is present and true needs a close-up; a missing or false one passes.
        if (failed() || !lock || *lock != StoreValue{true}) return;
        // A missing count is taken as 0, the value a new game has. hotspotList() accepts no
        // hotspot below 1, so 0 matches nothing in a saved list.
        std::int64_t k = intOf(countKey).value_or(0);
        for (std::size_t n = 0; n < shape_.hotspotLists.size(); ++n) {
            // HitClip is looked up in the views that are not nested and ShotClip in the nested
            // ones; a match in one view of the right kind is enough.
            if (shape_.hotspotLists[n].nested != nested) continue;
            const ScalarList* l = listInPlay("MArr" + std::to_string(n + 1));
            // The size test keeps begin() + 1 valid, and the search starts there to pass over the
            // placeholder.
            if (l && l->size() > 1 && std::find(l->begin() + 1, l->end(), Scalar{k}) != l->end()) return;
        }
        fail(lockKey, "is set but " + countKey + " " + std::to_string(k) +
                          " names no close-up in play: every hotspot would stay dead");
    }

    const Entries& entries_;
    const SaveShape& shape_;
    std::string why_;
};

}  // namespace

SaveShape saveShapeOf(const ContentLibrary& content) {
    SaveShape shape;
    const RoomViewCatalogue views(content);
    // The order of the rows matters: row 0 is checked as MArr1, row 1 as MArr2. The added 1 counts
    // the placeholder, so a view starting with 4 hotspots has a startLength of 5.
    for (const auto& row : views.rows())
        shape.hotspotLists.push_back({row.hotspots, row.nested, row.inPlayAtStart.size() + 1});
    const WallGraph walls(content);
    // The two tests are separate, so a wall can add its frame, its label, both or neither.
    for (const auto& w : walls.walls()) {
        if (w.recordsFrame) shape.continueFrames.push_back(w.frame);
        if (w.writesZoomCount) shape.zoomLabels.push_back(w.label);
    }
    GameRecord fresh;
    // Must run before fields(), which names one MArr entry per list; without it the record has
    // none.
    fresh.useHotspotLists(views.startingLists());
    for (auto& f : fresh.fields()) {
        if (!f.saved) continue;
        // The visitor is compiled once for each pointer type, so the branches must be constexpr:
        // each assigns only a type that its own field can give.
        std::visit(
            [&](auto* p) {
                using T = std::remove_pointer_t<decltype(p)>;
                if constexpr (std::is_same_v<T, FlagList>) shape.fresh[f.name] = p->items();
                else if constexpr (std::is_same_v<T, std::vector<std::int64_t>>) {
                    // The ids are turned into scalars, the one list form that freshList() reads.
                    // No placeholder is added, as array has none.
                    ScalarList l(p->begin(), p->end());
                    shape.fresh[f.name] = l;
                } else shape.fresh[f.name] = *p;
            },
            f.ptr);
    }
    // Taken from the new record, where reset() sets total to 52, so the item limit follows that
    // value.
    shape.items = fresh.total;
    return shape;
}

std::string checkSaveEntries(const Entries& entries, const SaveShape& shape) {
    return Checker(entries, shape).run();
}

}  // namespace kh
