// The whole level through the real program: tests/data/walkthrough.keyhole
// plays every visit from the instruction page to the open front door, with a
// dump at the end of each phase and on the final page, and expect lines after
// the visits (a wrong one stops the run). After each phase the
// puzzles solved so far are "Done" and no other, the strip holds what that
// part of the house leaves in it, and the game ends on the final page with a
// score of 7 points a second of the clock. A second run stops after phase 2,
// goes to the background, and is continued and finished in a new run.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_binary.h"

namespace kh::test {
namespace {

RunResult run(const std::string& dir, const std::string& script) {
    return runKeyhole({"--headless", "--script", "-", "--data-dir", dir}, script);
}

std::string walkthroughScript() {
    std::ifstream in(std::string(KEYHOLE_TEST_DATA) + "/walkthrough.keyhole");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The dumps a run printed, in order (trees have children instead).
std::vector<nlohmann::json> dumps(const std::string& out) {
    std::vector<nlohmann::json> found;
    for (auto& j : printedLines(out))
        if (j.is_object() && j.contains("MyVar")) found.push_back(std::move(j));
    return found;
}

nlohmann::json lastTree(const std::string& out) {
    nlohmann::json tree;
    for (auto& j : printedLines(out))
        if (j.is_object() && j.contains("children")) tree = std::move(j);
    return tree;
}

// Where each phase ends, what it has solved and what it leaves in the strip,
// worked out from the items each visit takes and spends.
struct PhaseEnd {
    const char* marker;  // the comment of the dump line that closes the phase
    const char* wall;
    std::set<int> solved;
    std::vector<int> strip;  // in item order
};

const std::vector<PhaseEnd>& phaseEnds() {
    static const std::vector<PhaseEnd> ends{
        // Phase 1 ends through the workshop door (row 40): the mantel safe,
        // the shape box and the grip box are open; the workshop key is spent.
        {"# the game after phase 1", "f6", {1, 2, 4}, {9, 11, 14, 16, 19, 25, 26, 29, 30, 39, 48, 51}},
        // Phase 2 adds the tool chest; the leaf tile and the servants' stair
        // key come along, the cellar key opens the door under the stairs.
        {"# the game after phase 2", "f8", {1, 2, 3, 4}, {5, 9, 11, 14, 16, 19, 20, 25, 26, 29, 30, 39, 48, 51}},
        // Phase 3: the two brass cabinets, the lacquer cabinet's two locks and
        // the left brass box; bulb, filter and stair key are spent.
        {"# the game after phase 3",
         "f7",
         {1, 2, 3, 4, 7, 11, 12, 13},
         {5, 9, 16, 19, 21, 25, 26, 29, 30, 39, 40, 41, 42, 48, 51}},
        // Phase 4: the colour chest and the grid box; the crank is spent at
        // the coal chute, the punched card at the grid box.
        {"# the game after phase 4",
         "main",
         {1, 2, 3, 4, 5, 7, 11, 12, 13, 14},
         {5, 9, 16, 21, 22, 25, 26, 29, 30, 39, 40, 41, 42, 49, 51}},
    };
    return ends;
}

std::vector<int> sortedStrip(const nlohmann::json& d) {
    auto strip = d["MyVar"]["array"].get<std::vector<int>>();
    std::sort(strip.begin(), strip.end());
    return strip;
}

void expectPhase(const nlohmann::json& d, const PhaseEnd& end) {
    SCOPED_TRACE(end.marker);
    EXPECT_EQ(d["label"], end.wall);
    const auto& puzzles = d["MyVar"]["PuzzleArr"];
    ASSERT_EQ(puzzles.size(), 18u);
    for (int p = 1; p <= 17; ++p) {
        if (end.solved.count(p)) EXPECT_EQ(puzzles[p], "Done") << "puzzle " << p;
        else EXPECT_EQ(puzzles[p], std::to_string(p)) << "puzzle " << p << " is not solved yet";
    }
    EXPECT_EQ(sortedStrip(d), end.strip);
}

// The final page: every puzzle solved, every hotspot finished, every counted
// item spent, the strip empty, and the score 7 points a second of the clock.
void expectFinalPage(const nlohmann::json& d, const nlohmann::json& tree) {
    ASSERT_EQ(d["label"], "finalpages");
    const auto& v = d["MyVar"];
    for (int p = 1; p <= 17; ++p) EXPECT_EQ(v["PuzzleArr"][p], "Done") << "puzzle " << p;
    EXPECT_EQ(v["array"], nlohmann::json::array());
    for (int view = 1; view <= 12; ++view)
        EXPECT_EQ(v["MArr" + std::to_string(view)], nlohmann::json::array({""})) << "room view " << view;
    for (const char* counter : {"BlackCount", "CutCount", "WhiteCount", "SilverCount", "ScrewCount"})
        EXPECT_EQ(v[counter], 0) << counter;
    EXPECT_EQ(v["HitArr"][52], 0) << "the front-door key was turned";
    const auto& a = d["Ads"];
    EXPECT_EQ(a["LevelCompletbg"], true);
    const int seconds = a["timerunss"].get<int>();
    EXPECT_GT(seconds, 0);
    EXPECT_EQ(a["score"], 7 * seconds);
    const nlohmann::json* shown = treeClip(tree, {"total_txt"});
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->value("text", ""), std::to_string(a["score"].get<int>()));
}

TEST(Walkthrough, TheWholeLevelPlaysFromTheInstructionPageToTheFinalPage) {
    const std::string script = walkthroughScript();
    ASSERT_FALSE(script.empty());
    auto result = run(freshDir("walkthrough"), script + "tree\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const auto found = dumps(result.out);
    ASSERT_EQ(found.size(), phaseEnds().size() + 1) << "a dump after each phase and on the final page";
    for (std::size_t i = 0; i < phaseEnds().size(); ++i) expectPhase(found[i], phaseEnds()[i]);
    expectFinalPage(found.back(), lastTree(result.out));
}

// With a dump after every tap on the house (strip taps left out): a wall is
// always entered with no close-up open, and the strip never holds more than
// the 18 items this route needs at most.
TEST(Walkthrough, EveryWallIsEnteredWithNoCloseUpOpenAndTheStripNeverPassesEighteen) {
    std::istringstream lines(walkthroughScript());
    std::string watched;
    for (std::string line; std::getline(lines, line);) {
        watched += line + "\n";
        std::istringstream words(line.substr(0, line.find('#')));
        std::string command, target;
        words >> command >> target;
        if ((command == "press" || command == "click") && target.rfind("pannals/", 0) != 0) watched += "dump\n";
    }
    auto result = run(freshDir("walkthrough-watched"), watched);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto found = dumps(result.out);
    ASSERT_GT(found.size(), 500u);
    std::size_t most = 0;
    int wallsEntered = 0;
    std::string wall = found.front()["label"];
    for (const auto& d : found) {
        most = std::max(most, d["MyVar"]["array"].size());
        const std::string label = d["label"];
        if (label == wall) continue;
        wall = label;
        if (label == "finalpages") continue;
        ++wallsEntered;
        EXPECT_EQ(d["MyVar"]["TopCount"], 0) << "entering " << label << " at " << d["time_ms"] << " ms";
    }
    EXPECT_GT(wallsEntered, 50);
    EXPECT_EQ(most, 18u);
}

TEST(Walkthrough, AGameContinuedAfterPhaseTwoIsFinishedInANewRun) {
    const std::string script = walkthroughScript();
    const PhaseEnd& half = phaseEnds()[1];
    const auto at = script.find(half.marker);
    ASSERT_NE(at, std::string::npos);
    const auto cut = script.find('\n', at) + 1;
    const std::string firstHalf = script.substr(0, cut), secondHalf = script.substr(cut);

    const std::string dir = freshDir("walkthrough-continued");
    auto first = run(dir, firstHalf + "background\nquit\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.err, "");
    const auto before = dumps(first.out);
    ASSERT_EQ(before.size(), 2u);
    expectPhase(before.back(), half);
    const int savedSeconds = before.back()["Ads"]["timerunss"].get<int>();

    // Continue lands on the staircase, the last wall that records itself;
    // its door under the stairs stands open, back to the cellar passage.
    auto second = run(dir, std::string("wait 7000\nclick loadbtn\nwait 100\ndump\n") +
                               "click holder/dor/m3/mc\nwait 500\n" + secondHalf + "tree\n");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.err, "");
    const auto after = dumps(second.out);
    ASSERT_EQ(after.size(), phaseEnds().size());
    PhaseEnd continued = half;
    continued.wall = "f1";
    expectPhase(after[0], continued);
    EXPECT_EQ(after[0]["Ads"]["timerunss"], savedSeconds) << "the clock goes on from the save";
    for (std::size_t i = 2; i < phaseEnds().size(); ++i) expectPhase(after[i - 1], phaseEnds()[i]);
    expectFinalPage(after.back(), lastTree(second.out));
    EXPECT_GT(after.back()["Ads"]["timerunss"].get<int>(), savedSeconds);
}

std::vector<std::string> walkthroughLines() {
    std::vector<std::string> lines;
    std::istringstream in(walkthroughScript());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return text;
}

// The index of the nth line (from 1) that starts with the text, at or after from.
std::size_t findLine(const std::vector<std::string>& lines, const std::string& start, int nth = 1,
                     std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind(start, 0) == 0 && --nth == 0) return i;
    ADD_FAILURE() << "the walkthrough has no line " << start;
    return lines.size();
}

TEST(Walkthrough, AWrongExpectLineStopsTheRunAtThatLine) {
    auto lines = walkthroughLines();
    const std::size_t at = findLine(lines, "expect MyVar.PuzzleArr.1 ");
    ASSERT_LT(at, lines.size());
    lines.resize(at + 1);
    lines[at] = "expect MyVar.PuzzleArr.1 \"1\"  # the safe still locked";
    auto r = run(":memory:", joined(lines) + "dump\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "line " + std::to_string(at + 1) + ": expected MyVar.PuzzleArr.1 to be \"1\", it is \"Done\"\n");
    EXPECT_EQ(r.out, "");
}

// A player's slip anywhere (one line of the walkthrough left out) stops the
// run within the visit where it happened, at the latest at its expect lines.
TEST(Walkthrough, ALineLeftOutStopsTheRunWithinItsVisit) {
    struct Case {
        const char* left;  // the line left out: the first that starts so
        int nth;
        const char* stopsAt;  // the first line from there that starts so is where the run stops
        std::string says;
    };
    const Case cases[] = {
        {"press holder/dor/m1/pickup_29/pt2", 1, "expect MyVar.array", "expected MyVar.array to be [29], it is []"},
        {"press Right_btn", 1, "expect label", "expected label to be \"f1\", it is \"main\""},
        {"click holder/dor/m1/puzzle_1/d2", 1, "press holder/dor/m1/puzzle_1/pt2",
         "unknown target holder/dor/m1/puzzle_1/pt2"},
        {"press pannals/content/md52", 1, "expect MyVar.array", "expected MyVar.array to be [], it is [52]"},
    };
    const auto whole = walkthroughLines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        auto lines = whole;
        const std::size_t left = findLine(lines, c.left, c.nth);
        ASSERT_LT(left, lines.size());
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(left));
        const std::size_t stops = findLine(lines, c.stopsAt, 1, left);
        ASSERT_LE(stops, findLine(lines, "expect ", 1, left)) << "the run stops by the visit's first expect";
        auto r = run(":memory:", joined(lines));
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "line " + std::to_string(stops + 1) + ": " + c.says + "\n");
    }
}

}  // namespace
}  // namespace kh::test
