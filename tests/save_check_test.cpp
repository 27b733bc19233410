// Saves that do not fit the game: every field's faults (extreme numbers,
// wrong kinds, ids twice, entries out of range, a lock nothing releases) are
// reported in one line, kept aside and not offered; the saves the game itself
// wrote at three points of the walkthrough are still offered.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <map>

#include <nlohmann/json.hpp>

#include "game_fixture.h"
#include "state/save_check.h"

namespace kh::test {
namespace {

using Saved = std::map<std::string, StoreValue>;
using nlohmann::json;

// Covers the kinds tried here: null, boolean, integer and text. Anything else, such as a fraction
// or a nested object, reaches the last line and throws there, so a data file with an unexpected
// value stops the test and is not quietly converted.
Scalar scalarOf(const json& j) {
    if (j.is_null()) return std::monostate{};
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number_integer()) return j.get<std::int64_t>();
    return j.get<std::string>();
}

// A save the game wrote (tests/data/fuzz/save/NAME.json).
Saved gameSave(const std::string& name) {
    std::ifstream in(std::string(KEYHOLE_TEST_DATA) + "/fuzz/save/" + name + ".json");
    json j = json::parse(in);
    Saved s;
    for (auto& item : j.items()) {
        const std::string& k = item.key();  // plain names: the visitor below captures them
        const auto& v = item.value();
        if (v.is_array()) {
            ScalarList l;
            for (auto& e : v) l.push_back(scalarOf(e));
            s[k] = l;
        } else {
            Scalar x = scalarOf(v);
            std::visit([&](auto&& y) {
                // A null at the top level leaves the key out of the save altogether, while a null
                // inside a list is kept as an empty entry, so that the entries after it hold their
                // positions.
                if constexpr (!std::is_same_v<std::decay_t<decltype(y)>, std::monostate>) s[k] = y;
            }, x);
        }
    }
    return s;
}

// All three must pass the check as they are. The middle one is also the base that every bad save
// is made from, so changing that file can change what the cases below prove.
const char* const kGameSaves[] = {"start", "middle", "end"};

constexpr std::int64_t kMax = INT64_MAX, kMin = INT64_MIN;
const Scalar kNone{};

// Returns the list inside the save, not a copy, so edits through it change the save. It throws if
// the entry holds something other than a list, which catches a case written for the wrong key.
ScalarList& listIn(Saved& s, const std::string& key) { return std::get<ScalarList>(s[key]); }

// One way to damage a good save. The key is the entry the report is expected to name, which need
// not be the entry that spoil changes: setting TopCount to 0 is reported under HitClip, because
// the lock is what no longer makes sense.
struct BadSave {
    const char* name;
    std::string key;  // the entry the report names
    std::function<void(Saved&)> spoil;
};
// The key and value are captured by copy because the returned function is kept in a static table
// and runs long after the arguments are gone.
auto put(std::string key, StoreValue v) {
    return [key, v](Saved& s) { s[key] = v; };
}
// Replaces an existing entry and never adds one: an index past the end of the list throws, so a
// case cannot miss its target unnoticed.
auto entry(std::string key, std::size_t at, Scalar v) {
    return [key, at, v](Saved& s) { listIn(s, key).at(at) = v; };
}

// Each spoils the save taken halfway through the walkthrough.
const std::vector<BadSave>& badSaves() {
    // Many values sit just outside a limit, such as 53 for an item id or kMostSecondsPlayed + 1
    // for the clock. The score 470 is 67 times 7 plus 1, so no whole number of seconds yields it.
    // The cases for ids held twice write a single id and rely on the middle save already holding
    // the same one elsewhere in that list: 19 in array, 10 in InwArr, 2 in MArr1. The integers are
    // spelled as std::int64_t so that they are stored as that kind.
    static const std::vector<BadSave> cases = {
        {"clock at the largest integer", "timerunss", put("timerunss", kMax)},
        {"clock at the smallest integer", "timerunss", put("timerunss", kMin)},
        {"clock below zero", "timerunss", put("timerunss", std::int64_t{-1})},
        {"clock beyond a hundred years", "timerunss", put("timerunss", kMostSecondsPlayed + 1)},
        {"clock as a text", "timerunss", put("timerunss", std::string("67"))},
        {"score at the largest integer", "score", put("score", kMax)},
        {"score at the smallest integer", "score", put("score", kMin)},
        {"score not seven a second", "score", put("score", std::int64_t{470})},
        {"countdown at the largest integer", "timeCnt", put("timeCnt", kMax)},
        {"countdown at the smallest integer", "timeCnt", put("timeCnt", kMin)},
        {"countdown past its start", "timeCnt", put("timeCnt", std::int64_t{301})},
        {"countdown as a boolean", "timeCnt", put("timeCnt", true)},
        {"game status as an integer", "gameStatus", put("gameStatus", std::int64_t{1})},
        {"more items than the game has", "total", put("total", std::int64_t{53})},
        {"items below zero", "total", put("total", kMin)},
        {"strip size changed", "INVCount", put("INVCount", std::int64_t{99})},
        {"frame before the walls", "lastFrame", put("lastFrame", std::int64_t{3})},
        {"frame after the walls", "lastFrame", put("lastFrame", std::int64_t{13})},
        {"frame at the largest integer", "lastFrame", put("lastFrame", kMax)},
        {"frame at the smallest integer", "lastFrame", put("lastFrame", kMin)},
        {"wall label unknown", "ZoomCount", put("ZoomCount", std::string(5000, 'x'))},
        {"close-up at the largest integer", "TopCount", put("TopCount", kMax)},
        {"close-up at the smallest integer", "TopCount", put("TopCount", kMin)},
        {"close-up beyond every view", "TopCount", put("TopCount", std::int64_t{99})},
        {"close-up as a text", "TopCount", put("TopCount", std::string("4"))},
        {"inner close-up at the largest integer", "ShotCount", put("ShotCount", kMax)},
        {"inner close-up below zero", "ShotCount", put("ShotCount", std::int64_t{-1})},
        {"more black units than places", "BlackCount", put("BlackCount", std::int64_t{17})},
        {"black units at the smallest integer", "BlackCount", put("BlackCount", kMin)},
        {"more white units than places", "WhiteCount", put("WhiteCount", std::int64_t{17})},
        {"more silver units than places", "SilverCount", put("SilverCount", std::int64_t{13})},
        {"more screws than places", "ScrewCount", put("ScrewCount", std::int64_t{13})},
        {"cut units at the largest integer", "CutCount", put("CutCount", kMax)},
        {"item held twice", "array", entry("array", 2, std::int64_t{19})},
        {"item id 0", "array", entry("array", 0, std::int64_t{0})},
        {"item id 53", "array", entry("array", 0, std::int64_t{53})},
        {"item id at the largest integer", "array", entry("array", 0, kMax)},
        {"item id as a text", "array", entry("array", 0, std::string("19"))},
        {"page item twice", "InwArr", entry("InwArr", 2, std::int64_t{10})},
        {"page item out of range", "InwArr", entry("InwArr", 1, kMin)},
        {"page list without its placeholder", "InwArr", entry("InwArr", 0, std::int64_t{10})},
        {"object flag 2", "ObjArr", entry("ObjArr", 5, std::int64_t{2})},
        {"object flag as a text", "ObjArr", entry("ObjArr", 5, std::string("1"))},
        {"object list cut short", "ObjArr", [](Saved& s) { listIn(s, "ObjArr").pop_back(); }},
        {"hit flag at the smallest integer", "HitArr", entry("HitArr", 1, kMin)},
        {"opened flag naming another", "openArr", entry("openArr", 8, std::int64_t{9})},
        {"opened flag absent inside", "openArr", entry("openArr", 3, kNone)},
        {"opened list shorter than a new game's", "openArr", [](Saved& s) { listIn(s, "openArr").resize(20); }},
        {"opened list grown with a number", "openArr", [](Saved& s) { listIn(s, "openArr").push_back(std::int64_t{5}); }},
        {"puzzle neither open nor done", "PuzzleArr", entry("PuzzleArr", 6, std::string("Dome"))},
        {"puzzle as an integer", "PuzzleArr", entry("PuzzleArr", 6, std::int64_t{6})},
        {"switch mark 2", "KNArr", entry("KNArr", 1, std::int64_t{2})},
        {"join naming another part", "JoinArr", entry("JoinArr", 1, std::int64_t{5})},
        {"black places cut short", "BlackArr", [](Saved& s) { listIn(s, "BlackArr").resize(16); }},
        {"cut place flag as a boolean", "CutArr", entry("CutArr", 3, true)},
        {"hotspot twice", "MArr1", [](Saved& s) { listIn(s, "MArr1").emplace_back(std::int64_t{2}); }},
        {"hotspot 0", "MArr1", entry("MArr1", 1, std::int64_t{0})},
        {"hotspot beyond its view", "MArr1", entry("MArr1", 1, std::int64_t{99})},
        {"hotspot at the largest integer", "MArr8", entry("MArr8", 1, kMax)},
        {"hotspot as a text", "MArr12", entry("MArr12", 1, std::string("1"))},
        {"hotspot list without its placeholder", "MArr3", entry("MArr3", 0, std::int64_t{1})},
        {"hotspot list far too long", "MArr2", [](Saved& s) { listIn(s, "MArr2").resize(2000, std::int64_t{1}); }},
        {"locked with no close-up named", "HitClip", put("TopCount", std::int64_t{0})},
        {"locked on a close-up out of play",
         "HitClip",
         [](Saved& s) {
             // Leaves each of the twelve hotspot lists with a single text entry and no hotspot
             // number, so whichever close-up TopCount names is in play in no view. HitClip and
             // TopCount themselves stay as the middle save has them.
             for (int n = 1; n <= 12; ++n) s["MArr" + std::to_string(n)] = ScalarList{std::string()};
         }},
        {"inner lock with no close-up named", "ShotClip", put("ShotClip", true)},
    };
    return cases;
}

TEST(SaveCheck, SavesTheGameWroteFit) {
    // The limits are taken from the real content, so the check follows the game when its rooms
    // change. An empty answer means that the save fits.
    const SaveShape shape = saveShapeOf(realContent());
    for (const char* name : kGameSaves) EXPECT_EQ(checkSaveEntries(gameSave(name), shape), "") << name;
}

TEST(SaveCheck, EachFaultIsNamedInOneShortLine) {
    const SaveShape shape = saveShapeOf(realContent());
    for (const auto& c : badSaves()) {
        SCOPED_TRACE(c.name);
        // Each case starts from a newly read save, so damage from one case never reaches the next.
        Saved bad = gameSave("middle");
        c.spoil(bad);
        const std::string why = checkSaveEntries(bad, shape);
        if (c.key == "timerunss" && std::holds_alternative<std::string>(bad["timerunss"])) continue;  // a kind: the loader's
        // As with the clock above, the wrong kind is not expected to be named by this check alone.
        // These cases still run through checkSaveEntries here, and the test of a whole start below
        // expects them to be reported like the others. A text in TopCount is not skipped: there
        // the check itself has to name the entry.
        if (c.key == "timeCnt" && std::holds_alternative<bool>(bad["timeCnt"])) continue;
        if (c.key == "gameStatus") continue;
        // Searching backwards from position 0 can match only at the very start, so this tests that
        // the line begins with the entry's name.
        EXPECT_EQ(why.rfind("entry '" + c.key + "' ", 0), 0u) << why;
        EXPECT_EQ(why.find('\n'), std::string::npos) << why;
        EXPECT_LT(why.size(), 200u) << why;
    }
}

// A start of the app over a store holding `save`.
struct StartOver {
    explicit StartOver(const Saved& save) {
        // The save has to be committed before the game starts, because the start is what reads it.
        // Standard error is captured around the start and the wait only, so err holds what loading
        // reported and nothing that a test does later.
        KeyValueStore& store = h.stores.open("hallkey4445");
        for (auto& [k, v] : save) store.set(k, v);
        store.commit();
        ::testing::internal::CaptureStderr();
        h.start();
        h.wait(7000);
        err = ::testing::internal::GetCapturedStderr();
    }
    // The button's second frame is the one that stands for a game that can be continued.
    bool offered() { return h.at("loadbtn").currentFrame() == 2; }
    GameHarness h;
    std::string err;
};

TEST(SaveCheck, ASaveThatDoesNotFitIsReportedKeptAsideAndNotOffered) {
    for (const auto& c : badSaves()) {
        SCOPED_TRACE(c.name);
        Saved bad = gameSave("middle");
        c.spoil(bad);
        // Each case gets its own harness and with it its own stores, so a copy kept aside for one
        // case cannot satisfy the next.
        StartOver app(bad);
        EXPECT_FALSE(app.offered());
        EXPECT_TRUE(app.h.game->saveSlot.broken());
        EXPECT_NE(app.err.find("hallkey4445 is broken: entry '" + c.key + "'"), std::string::npos) << app.err;
        // Exactly one line break means that the fault was reported once, with no second message
        // from a later step of the start.
        EXPECT_EQ(std::count(app.err.begin(), app.err.end(), '\n'), 1) << app.err;
        EXPECT_LT(app.err.size(), 300u) << app.err;
        MemoryStore* kept = app.h.stores.find("hallkey4445broken");
        ASSERT_NE(kept, nullptr);
        // The copy has to equal the spoiled save entry for entry, the faulty one included, so
        // nothing is repaired or dropped on the way.
        EXPECT_EQ(kept->device(), bad);
    }
}

TEST(SaveCheck, SavesTheGameWroteAreOfferedAndContinue) {
    for (const char* name : kGameSaves) {
        SCOPED_TRACE(name);
        StartOver app(gameSave(name));
        EXPECT_EQ(app.err, "");
        ASSERT_TRUE(app.offered());
        // A good save must leave no second store behind, since find gives null only when none of
        // that name exists.
        EXPECT_EQ(app.h.stores.find("hallkey4445broken"), nullptr);
        app.h.click("loadbtn");
        app.h.wait(2000);
        // Asked again after continuing and letting the game run on, because a save that was
        // offered could still be marked broken once it is actually loaded.
        EXPECT_FALSE(app.h.game->saveSlot.broken());
    }
}

}  // namespace
}  // namespace kh::test
