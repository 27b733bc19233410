// The rules of the puzzles are read and checked when the game is built: a
// fault in one puzzle class, or across them, is one line naming the file,
// the class and what is wrong, and the game is not built.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "puzzle_rows.h"

namespace kh::test {
namespace {

using nlohmann::json;

// A copy of one class of the real content, its rules changed.
void changeRules(ContentLibrary& lib, const std::string& className, const std::function<void(json&)>& change) {
    // The copied class still shares its rules with the original through a pointer to const JSON.
    // The JSON is therefore copied, changed and put under a new pointer, so the change stays in
    // lib. The class must have rules, as the pointer is followed unchecked.
    ClipClass c = lib.get(className);
    json rules = *c.rules;
    change(rules);
    c.rules = std::make_shared<const json>(std::move(rules));
    lib.add(std::move(c));
}

// One fault to plant. The name ends up in the test's name, so it must be unique and made of
// letters, digits and underscores. The expected text may be just the start of the message, since
// it is searched for as a part.
struct RuleFault {
    const char* name;
    std::function<void(ContentLibrary&)> spoil;
    std::string expected;  // part of the one-line message
};
// GoogleTest finds this by argument type and uses it to print the parameter; otherwise it would
// show the raw bytes of the struct.
void PrintTo(const RuleFault& c, std::ostream* os) { *os << c.name; }

// The opening shared by the faults in this class: file, class and, in brackets, the kind of
// puzzle. The fault in the behaviour itself cannot use it, because its message has no kind to
// name.
const std::string kGripBox = "61_dial_locks.json: class Symbol4copy24_628 (dial lock): ";

std::vector<RuleFault> ruleFaults() {
    // Turns a change of the rules into a change of the library. The inner lambda holds its change
    // by value, because it is called long after ruleFaults has returned.
    auto grip = [](std::function<void(json&)> change) {
        return [change](ContentLibrary& l) { changeRules(l, "Symbol4copy24_628", change); };
    };
    // Messages count list entries from 1 while the JSON counts from 0, so a change to
    // r["tiles"][0] is reported as "tiles[1]".
    return {
        {"missingAnswer", grip([](json& r) { r.erase("answer"); }), kGripBox + "\"answer\": missing"},
        {"answerTooLong", grip([](json& r) { r["answer"] = {10, 7, 5, 1}; }),
         kGripBox + "\"answer\": 4 positions for 3 dials (d1 .. d3): one position per dial"},
        {"answerTooShort", grip([](json& r) { r["answer"] = {10, 7}; }), kGripBox + "\"answer\": 2 positions for 3 dials"},
        {"answerBeyondTheDial", grip([](json& r) { r["answer"] = {10, 7, 11}; }),
         kGripBox + "\"answer\": position 11 for d3, which has 10 (class DialNumber)"},
        {"unknownFlagKind", grip([](json& r) { r["needs"] = {{{"unlocked", 10}}}; }),
         kGripBox + "\"needs[1]\": a flag of unknown list \"unlocked\""},
        {"rewardChildMissing", grip([](json& r) { r["rewards"] = {{{"object", 18}, {"on", "pt9"}}}; }),
         kGripBox + "\"rewards[1].on\": the class places no part \"pt9\""},
        {"unknownReward", grip([](json& r) { r["rewards"] = {{{"goldUnit", 1}, {"on", "pt1"}}}; }),
         kGripBox + "\"rewards[1].goldUnit\": \"goldUnit\" is no reward"},
        {"unknownStep", grip([](json& r) { r["onSolving"] = {{{"remove", 3}}}; }), kGripBox + "\"onSolving[1]\": a step is"},
        {"misspeltRule", grip([](json& r) { r["answr"] = {1, 2, 3}; }), kGripBox + "\"answr\": unknown field"},
        {"unknownPlacement", grip([](json& r) { r["placement"] = "on the wall"; }),
         kGripBox + "\"placement\": \"on the wall\" is none of"},
        {"frameBeyondTheClass", grip([](json& r) { r["lastFrame"] = 9; }), kGripBox + "\"lastFrame\": frame 9 is not a frame of the class (1..4)"},
        {"unknownBehaviour",
         [](ContentLibrary& l) {
             // The behaviour stands beside the rules and not in them, so changeRules cannot reach
             // it.
             ClipClass c = l.get("Symbol4copy24_628");
             c.behaviour = "dial lok";
             l.add(c);
         },
         "61_dial_locks.json: class Symbol4copy24_628: no behaviour called \"dial lok\" in the game"},
        {"puzzleNumberTwice",
         [](ContentLibrary& l) { changeRules(l, "Symbol92_780", [](json& r) { r["puzzle"] = 7; }); },
         "62_strong_room_boxes.json: class Symbol92_780 (dial lock): \"puzzle\": 7 is given twice (also by class "
         "Symbol85_772)"},
        {"puzzleNumberLeftOut",
         [](ContentLibrary& l) { changeRules(l, "Symbol4copy51_463", [](json& r) { r["puzzle"] = 18; }); },
         "61_dial_locks.json: class Symbol4copy51_463 (dial lock): \"puzzle\": 18 leaves out puzzle 17"},
        {"runOffTheButtons",
         [](ContentLibrary& l) { changeRules(l, "Symbol4copy7_102", [](json& r) { r["run"] = {4, 2, 3, 5}; }); },
         "64_press_locks.json: class Symbol4copy7_102 (press lock): \"run\": button 5 is not one of m1 .. m4"},
        {"tileSwapsOneWay",
         [](ContentLibrary& l) {
             // Only the first tile's list is changed. Tile 5 keeps its own list, which does not
             // name tile 1, and so the swap holds in one direction only.
             changeRules(l, "Symbol4copy6_912", [](json& r) { r["tiles"][0]["swapsWith"] = {2, 3, 5}; });
         },
         "65_sorting_board.json: class Symbol4copy6_912 (sorting board): \"tiles[1].swapsWith\": swaps with tile 5, "
         "which does not swap with it"},
        {"mirrorOfNoPuzzle",
         [](ContentLibrary& l) { changeRules(l, "IronChestMirror", [](json& r) { r["mirrors"] = 30; }); },
         "62_strong_room_boxes.json: class IronChestMirror (puzzle mirror): \"mirrors\": puzzle 30 is not one of the "
         "puzzles 1 to 17"},
    };
}

class PuzzleRuleFault : public ::testing::TestWithParam<RuleFault> {};

TEST_P(PuzzleRuleFault, StopsTheGameWithOneLineNamingFileClassAndField) {
    // Each fault goes into a fresh copy, so none carries over to the next test.
    ContentLibrary lib = realContent();
    GetParam().spoil(lib);
    try {
        // Building the game is the whole test. Only a ContentError is caught, so an exception of
        // another type fails the test too.
        GameHarness h("linux", lib);
        FAIL() << "the game was built";
    } catch (const ContentError& e) {
        const std::string err = e.what();
        EXPECT_NE(err.find(GetParam().expected), std::string::npos) << err;
        EXPECT_EQ(err.find('\n'), std::string::npos) << "one line: " << err;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, PuzzleRuleFault, ::testing::ValuesIn(ruleFaults()),
                         [](const auto& param) { return std::string(param.param.name); });

// The same content builds: the faults above are the changes alone.
TEST(PuzzleRules, TheGamesOwnContentBuildsAndItsCatalogueIsReadOnce) {
    ContentLibrary lib = realContent();
    // What is compared below is the identity of the catalogue, not its contents: building a game
    // in between must not cause a second reading.
    auto first = puzzle::catalogueOf(lib);
    EXPECT_NO_THROW(GameHarness h("linux", lib));
    EXPECT_EQ(puzzle::catalogueOf(lib), first) << "kept while the library's puzzles stay the same";
    // The changed class leads to a new catalogue beside the old one. The old one is not
    // overwritten: first still answers 10, 7, 5 for puzzle 4 while changed answers 1, 1, 1.
    changeRules(lib, "Symbol4copy24_628", [](json& r) { r["answer"] = {1, 1, 1}; });
    auto changed = puzzle::catalogueOf(lib);
    EXPECT_NE(changed, first) << "read again once a puzzle class is changed";
    EXPECT_EQ(changed->number(4).dial.answer, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(first->number(4).dial.answer, (std::vector<int>{10, 7, 5})) << "what a game holds stays valid";
}

}  // namespace
}  // namespace kh::test
