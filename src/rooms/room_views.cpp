// Reading the room views' rules. In the content:
//   "behaviour": "room view",
//   "rules": {"list": "MArr8", "hotspots": 8, "inPlayAtStart": [1, 2, 3],
//             "nested": false, "hidesDownArrow": false, "clearsOnlyOnMatch": true,
//             "retire": [{"hotspot": 8, "when": {"objectsTaken": [42], "puzzlesSolved": [8],
//                                                "blackCleared": [2], "whiteCleared": [2]}}]}
// The three switches are false when left out.
#include "rooms/room_views.h"

#include <algorithm>
#include <map>

#include "shell/rule_reader.h"

namespace kh {
namespace {


// Turns the rules of each room view class into a checked row and gathers the rows into a catalogue
// ordered by list number. readRoomView() checks one class by itself, with readRetireRule() for its
// retire entries; the RoomViewCatalogue constructor then checks the classes against each other.
// The first fault found throws, so a finished catalogue has lists numbered 1 to N, and
// startingLists() can hand them out by position.
bool placesOnFrame1(const ClipClass& cls, const std::string& child) {
    return std::any_of(cls.children.begin(), cls.children.end(),
                       [&](const ChildDef& c) { return c.name == child && c.existsOn(1); });
}

int listNumber(const RuleReader& f) {
    const std::string list = f.text("list");
    // Without the prefix digits stays empty and the name is refused. "MArr8" gives 8.
    const std::string digits = list.rfind("MArr", 0) == 0 ? list.substr(4) : "";
    // At most four digits keeps stoi well within range, and refusing a leading zero leaves one
    // spelling per list: "MArr08" does not pass for "MArr8".
    bool wellFormed = !digits.empty() && digits.size() < 5 && digits[0] != '0' &&
                      std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!wellFormed) f.fail("list", "must name a hotspot list of the record, MArr1, MArr2, ..., not \"" + list + "\"");
    return std::stoi(digits);
}

std::vector<int> checkedIds(const RuleReader& f, const std::string& key, const char* what) {
    std::vector<int> ids = f.numbers(key);
    // Entry 0 is refused here along with negative numbers, which ruleHolds() would otherwise cast
    // to huge indexes.
    for (int id : ids)
        if (id < 1) f.fail(key, "names " + std::to_string(id) + ", not " + what + " (they count from 1)");
    return ids;
}

RetireRule readRetireRule(const RuleReader& f, int hotspots) {
    f.onlyThese({"hotspot", "when", "note"});
    RetireRule r;
    r.hotspot = f.number("hotspot");
    if (r.hotspot < 1 || r.hotspot > hotspots)
        f.fail("hotspot", std::to_string(r.hotspot) + " is not one of the view's hotspots 1.." +
                              std::to_string(hotspots));
    RuleReader when = f.object("when");
    when.onlyThese({"objectsTaken", "puzzlesSolved", "blackCleared", "whiteCleared"});
    r.objectsTaken = checkedIds(when, "objectsTaken", "an object");
    r.puzzlesDone = checkedIds(when, "puzzlesSolved", "a puzzle");
    r.blackCleared = checkedIds(when, "blackCleared", "a black unit");
    r.whiteCleared = checkedIds(when, "whiteCleared", "a white unit");
    // ruleHolds() is true for a rule without conditions, so the hotspot would be retired at the
    // first refresh.
    if (r.objectsTaken.empty() && r.puzzlesDone.empty() && r.blackCleared.empty() && r.whiteCleared.empty())
        when.fail("names no condition: the hotspot would leave play at once");
    return r;
}

}  // namespace

RoomViewRow readRoomView(const ClipClass& cls) {
    RuleReader f = RuleReader(cls);
    f.onlyThese({"list", "hotspots", "inPlayAtStart", "nested", "hidesDownArrow", "clearsOnlyOnMatch", "retire"});
    RoomViewRow row;
    row.className = cls.name;
    row.source = cls.source;
    row.number = listNumber(f);
    row.hotspots = f.number("hotspots");
    if (row.hotspots < 1) f.fail("hotspots", "must be 1 or more, not " + std::to_string(row.hotspots));
    // Both clips must stand on frame 1, as that is the frame on which the view wires its hotspots.
    // With 8 hotspots, d1 to d8 and m1 to m8 are looked for.
    for (int k = 1; k <= row.hotspots; ++k)
        for (const char* part : {"d", "m"})
            if (!placesOnFrame1(cls, part + std::to_string(k)))
                f.fail("hotspots", "is " + std::to_string(row.hotspots) + " but the class places no " + part +
                                       std::to_string(k) + " on its frame 1");
    // Catches a count set too low: 8 hotspots with a d9 placed is refused. Only the next number is
    // tried.
    if (placesOnFrame1(cls, "d" + std::to_string(row.hotspots + 1)))
        f.fail("hotspots", "is " + std::to_string(row.hotspots) + " but the class places d" +
                               std::to_string(row.hotspots + 1) + " too");
    if (!f.has("inPlayAtStart")) f.fail("inPlayAtStart", "is missing");
    row.inPlayAtStart = f.numbers("inPlayAtStart");
    for (std::size_t i = 0; i < row.inPlayAtStart.size(); ++i) {
        int k = row.inPlayAtStart[i];
        if (k < 1 || k > row.hotspots)
            f.fail("inPlayAtStart", "names " + std::to_string(k) + ", not one of the hotspots 1.." +
                                        std::to_string(row.hotspots));
        // Counts k among the entries before this one: in [1, 3, 1] the last 1 finds the first and
        // is refused.
        if (std::count(row.inPlayAtStart.begin(), row.inPlayAtStart.begin() + static_cast<std::ptrdiff_t>(i), k))
            f.fail("inPlayAtStart", "names hotspot " + std::to_string(k) + " twice");
    }
    row.nested = f.yes("nested");
    row.hidesDownArrow = f.yes("hidesDownArrow");
    row.clearsOnlyOnMatch = f.yes("clearsOnlyOnMatch");
    // Read after the hotspot count has been checked, since each retire rule is tested against it.
    for (const RuleReader& r : f.objectsIfAny("retire")) row.rules.push_back(readRetireRule(r, row.hotspots));
    return row;
}

RoomViewCatalogue::RoomViewCatalogue(const ContentLibrary& content) {
    std::map<int, const ClipClass*> byList;
    std::vector<RoomViewRow> rows;
    for (const ClassHeading& h : content.ofBehaviour(kRoomViewKind)) {
        const ClipClass& cls = content.get(std::string(h.name));
        RoomViewRow row = readRoomView(cls);
        // emplace keeps the class that came first, so the error can name both claimants of the
        // list.
        auto [it, fresh] = byList.emplace(row.number, &cls);
        if (!fresh)
            throw ContentError(RuleReader::placeOf(cls) + ": \"list\": MArr" + std::to_string(row.number) +
                               " is already the list of " + it->second->name + " (" + it->second->source + ")");
        rows.push_back(std::move(row));
    }
    std::sort(rows.begin(), rows.end(), [](const RoomViewRow& a, const RoomViewRow& b) { return a.number < b.number; });
    // Numbers are unique and sorted by now, so a mismatch means a gap: with 1, 2 and 4, index 2
    // expects 3 and finds 4, and the error names MArr3 as missing.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        int expected = static_cast<int>(i) + 1;
        if (rows[i].number != expected)
            throw ContentError(RuleReader::placeOf(*byList.at(rows[i].number)) + ": \"list\": MArr" +
                               std::to_string(rows[i].number) + ", but no room view has the list MArr" +
                               std::to_string(expected) + " (the lists run MArr1..MArrN without a gap)");
    }
    rows_ = std::move(rows);
}

// The pointer leads into rows_, so it is good only as long as the catalogue; an unknown class
// gives null.
const RoomViewRow* RoomViewCatalogue::find(const std::string& className) const {
    for (const auto& r : rows_)
        if (r.className == className) return &r;
    return nullptr;
}

std::vector<FlagList> RoomViewCatalogue::startingLists() const {
    std::vector<FlagList> lists;
    for (const auto& r : rows_) {
        // The placeholder takes index 0, so a view starting with [1, 2, 3] has them at entries 1
        // to 3, where refresh() begins to read. The first list returned belongs to MArr1.
        ScalarList items{std::string()};  // the placeholder every list starts with
        for (int k : r.inPlayAtStart) items.emplace_back(static_cast<std::int64_t>(k));
        lists.emplace_back(std::move(items));
    }
    return lists;
}

}  // namespace kh
