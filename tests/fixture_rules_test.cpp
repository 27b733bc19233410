// Faults in a fixture's rules are found when the game is built: each is one
// line naming the file, the class and the field, whatever the kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fixtures/kinds.h"
#include "fixtures/pickups.h"
#include "fixtures/screws.h"
#include "fixtures/use_spots.h"
#include "game_fixture.h"

namespace kh::test {
namespace {

using namespace kh::fixture;

// The fields are bare pointers, so whatever text a case points to must live until the tests have
// run.
struct RuleFault {
    const char* name;
    const char* kind;
    const char* rules;     // the class's rules
    const char* expected;  // in the message, after the file and class
};

// GoogleTest finds this overload through the namespace of RuleFault and prints the case name in
// its messages; without it the struct would be shown as raw bytes.
void PrintTo(const RuleFault& f, std::ostream* os) { *os << f.name; }

// A class with the parts and frames the cases refer to, of the case's kind,
// beside a top-level clip with one wall and one shared tool.
ContentLibrary contentWith(const RuleFault& f) {
    // The raw string ends inside an open quote, which the kind and the closing piece complete.
    // Label f6 is the only wall here, so a link to "nowhere" has no match.
    const std::string top = std::string(R"({"name": "Top", "frames": 2, "labels": {"f6": 2}, "behaviour": ")") +
                            kTopLevelKind + "\"}";
    const std::string part = R"({"rect": [0, 0, 10, 10]})";
    // Spot has three frames and the parts mc1, d2 and pt2. The cases depend on what is left out:
    // adding a pt1 or a ninth frame here would turn some faults into valid rows.
    const std::string spot = std::string(R"({"name": "Spot", "frames": 3, "behaviour": ")") + f.kind +
                             "\", \"rules\": " + f.rules + R"(, "children": [{"name": "mc1", "art": [)" + part +
                             R"(]}, {"name": "d2", "art": [)" + part + R"(]}, {"name": "pt2", "art": [)" + part + "]}]}";
    ContentLibrary lib;
    // Item 49 is the one shared tool, which makes tool 12 a fault. The name given with the text is
    // the one the messages must start with.
    lib.loadText(R"({"rules": {"shared tools": [{"item": 49, "uses": [{"hit": 49}]}]}, "classes": [)" + top + ", " +
                     spot + "]}",
                 "content/59_faults.json");
    return lib;
}

// Reads the class as the game does when it is built.
void readAsTheGameDoes(const ContentLibrary& lib, const RuleFault& f) {
    const ClipClass& cls = lib.get("Spot");
    const std::string kind = f.kind;
    // Each kind has its own reader. A ContentError from it is left to pass through to the test,
    // which checks its text.
    if (kind == kPickupKind) readRow(lib, cls, readPickup);
    else if (kind == kUseSpotKind) readRow(lib, cls, readUseSpot);
    else if (kind == kPlateScrewKind) readRow(lib, cls, readPlateScrew);
    else FAIL() << "no reader for " << kind;
}

class FixtureRuleFaults : public ::testing::TestWithParam<RuleFault> {};

TEST_P(FixtureRuleFaults, AreOneLineNamingFileClassAndField) {
    const RuleFault& f = GetParam();
    const ContentLibrary lib = contentWith(f);
    try {
        readAsTheGameDoes(lib, f);
        // Reached only if the reader accepted the row, so a rule that stops being checked fails
        // its case here.
        FAIL() << "no fault found";
    } catch (const ContentError& e) {
        const std::string msg = e.what();
        EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
        // Searching backwards from position 0 can match only at the start, so this is a test of
        // the prefix. For a pickup the message must begin "content/59_faults.json: class Spot
        // (pickup): ".
        EXPECT_EQ(msg.rfind("content/59_faults.json: class Spot (" + std::string(f.kind) + "): ", 0), 0u) << msg;
        EXPECT_NE(msg.find(f.expected), std::string::npos) << msg;
    }
}

// The inside of a valid use spot row, without braces, so that each case can add its one fault to
// it.
const char* const kSpot = R"("item": 32, "use": {"hit": 32}, "final frame": 2)";

// Adding "ending": "link" gives {"item": 32, "use": {"hit": 32}, "final frame": 2, "ending":
// "link"}.
std::string spotWith(const std::string& more) { return std::string("{") + kSpot + ", " + more + "}"; }

// These rows are named constants because the cases keep only their c_str(). The pointer into a
// temporary string would be dangling by the time a test read it.
const std::string kUnknownList = spotWith(R"("at use": {"retire": 2}, "view out": {"frame": 2, "records": {"gold": 3}, "seen frame": 3})");
// Written out in full, since spotWith() already sets the final frame to 2 and a second entry would
// repeat the key.
const std::string kFrameOutside = R"({"item": 32, "use": {"hit": 32}, "final frame": 9})";
const std::string kNotCounted = spotWith(R"("input on at": 2, "reward": {"unit": 5, "place": 1})");
const std::string kNoSuchWall = spotWith(R"("ending": "link", "leads to": "nowhere")");
const std::string kRewardPart = spotWith(R"("reward": {"object": 44, "companion": "pt1"})");

// Each row should hold a single fault, so that the message can be about nothing else. The lambda
// at the end makes the case name part of the test name, so names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, FixtureRuleFaults,
    ::testing::Values(
        RuleFault{"UnknownPickupKind", kPickupKind, R"({"kind": "heap", "object": 2})",
                  R"("kind": "heap" is none of "covered")"},
        RuleFault{"ItemOutOfRange", kPickupKind, R"({"kind": "single", "object": 60, "part": "pt2"})",
                  R"("object": item 60 is not an item (1..52))"},
        RuleFault{"PartTheClassLacks", kPickupKind, R"({"kind": "single", "object": 2, "part": "pt9"})",
                  R"("part": the class places no part "pt9")"},
        RuleFault{"PartOfTheKindMissing", kPickupKind, R"({"kind": "pair", "pt2": 26, "pt1": 25})",
                  R"("pt1": the class places no part "pt1")"},
        RuleFault{"UnknownField", kPickupKind, R"({"kind": "single", "object": 2, "part": "pt2", "colour": "red"})",
                  R"("colour": unknown field)"},
        RuleFault{"UnknownFieldInANestedObject", kUseSpotKind,
                  R"({"item": 13, "use": {"hit": 13}, "final frame": 3, "reward": {"object": 44, "when": 1}})",
                  R"("reward.when": unknown field)"},
        RuleFault{"FlagOfUnknownList", kUseSpotKind, kUnknownList.c_str(), R"(a flag of unknown list "gold")"},
        RuleFault{"FlagOutsideItsList", kUseSpotKind, R"({"item": 32, "use": {"hit": 99}, "final frame": 2})",
                  R"("use": entry 99 is outside the hit list)"},
        RuleFault{"FrameOutsideTheClass", kUseSpotKind, kFrameOutside.c_str(),
                  R"("final frame": frame 9 is not a frame of the class (1..3))"},
        RuleFault{"UnitOfAnItemNotCounted", kUseSpotKind, kNotCounted.c_str(),
                  R"("reward.unit": item 5 is not a counted item)"},
        RuleFault{"RewardPartMissing", kUseSpotKind, kRewardPart.c_str(),
                  R"("reward.companion": the class places no part "pt1")"},
        RuleFault{"MissingField", kUseSpotKind, R"({"item": 32, "final frame": 2})", R"("use": missing)"},
        RuleFault{"WallThatDoesNotExist", kUseSpotKind, kNoSuchWall.c_str(), R"("leads to": no wall is labelled "nowhere")"},
        RuleFault{"ToolThatIsNotShared", kPlateScrewKind,
                  R"({"tool": 12, "use": {"hit": 12}, "input on at": 2, "final frame": 3,
                      "screw": {"unit": 50, "place": 1, "part": "pt2", "id field": "Bcount1"}})",
                  R"("tool": item 12 is not one of the shared tools)"},
        RuleFault{"RulesNotAnObject", kPickupKind, R"(["single"])", R"("rules" must be an object)"}),
    [](const ::testing::TestParamInfo<RuleFault>& c) { return std::string(c.param.name); });

// The same faults stop the game being built: a class added to the house with
// a bad row is refused at start, with the file and class named.
TEST(FixtureRuleFaultsAtStart, AGameIsNotBuiltOverAFixtureWithAFaultyRow) {
    // The real library is copied, so the faulty class stays within this test.
    ContentLibrary lib = realContent();
    lib.loadText(R"({"classes": [{"name": "LooseCoin", "behaviour": "pickup",
                                   "rules": {"kind": "single", "object": 53, "part": "pt2"},
                                   "children": [{"name": "pt2", "art": [{"rect": [0, 0, 10, 10]}]}]}]})",
                 "content/59_loose_coin.json");
    try {
        // The harness builds the game in its constructor and start() is not called, so the error
        // has to come from building alone.
        GameHarness h("linux", lib);
        FAIL() << "the game was built";
    } catch (const ContentError& e) {
        // Item 53 is the first number past the range 1..52. The whole message is compared here,
        // not just parts of it.
        EXPECT_EQ(std::string(e.what()),
                  "content/59_loose_coin.json: class LooseCoin (pickup): \"object\": item 53 is not an item (1..52)");
    }
}

// A fixture's facts live in its content: the same behaviour serves a spot
// added to the house by content alone.
TEST(FixtureKinds, APickupAddedByContentAloneIsBoundAndReadFromItsRules) {
    ContentLibrary lib = realContent();
    lib.loadText(R"({"classes": [{"name": "LooseCoin", "behaviour": "pickup",
                                   "rules": {"kind": "single", "object": 3, "part": "pt2", "when empty": {"retire": 1}},
                                   "children": [{"name": "pt2", "art": [{"rect": [0, 0, 10, 10]}]}]}]})",
                 "content/59_loose_coin.json");
    // Each member is a pair of the class and its row as read, so the new class is found by name
    // among the pickups of the house.
    const auto pickups = membersOf(lib, kPickupKind, readPickup);
    auto coin = std::find_if(pickups.begin(), pickups.end(), [](const auto& m) { return m.first->name == "LooseCoin"; });
    ASSERT_NE(coin, pickups.end());
    EXPECT_EQ(coin->second.kind, PickupKind::Single);
    EXPECT_EQ(coin->second.object, 3);
    EXPECT_EQ(coin->second.whenEmpty.kind, HotspotCall::Retire);
    EXPECT_EQ(coin->second.whenEmpty.hotspot, 1);
    GameHarness h("linux", lib);
    // No wall places LooseCoin, so its script is asked for by class name. The cast shows that the
    // behaviour named in the content chose the type.
    EXPECT_NE(dynamic_cast<PickupSpot*>(h.game->scene.makeScript("LooseCoin").get()), nullptr);
}

}  // namespace
}  // namespace kh::test
