// The jewel dish and the page fixtures through the real program: in the
// study the silver nugget and the cut crystal are taken from the dish and the
// envelope and the tin from the cabinet; the envelope, opened on its page,
// gives the tin box. After a save and a new run of the app the tin box opens
// its own page with its keyhole waiting; all by clicks and presses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "run_binary.h"

namespace kh::test {
namespace {

TEST(ScrewsAndPagesHeadless, TheDishAndTheEnvelopeInTheStudyAndTheTinBoxPageAfterAContinue) {
    // Both runs get this directory, and it alone links them: the second run has to find the game
    // that the first one left here.
    const std::string dir = freshDir("screws-pages");
    // The dump is taken before background and quit, so d1 holds the state that the second run must
    // show again. The nugget (pt2) is pressed before the crystal (pt1), which fixes their order in
    // the strip.
    auto first = runKeyhole({"--headless", "--script", "-", "--data-dir", dir},
                            std::string(kToMain) +
                                "wait 100\n"
                                "press Right_btn\npress Right_btn\npress Down_btn\npress Right_btn\npress Right_btn\n"
                                "click holder/dor/d3\n"
                                "press holder/dor/m3/parts_pair/pt2\nwait 500\n"
                                "press holder/dor/m3/parts_pair/pt1\nwait 500\n"
                                "click holder/Down_btn\n"
                                "click holder/dor/d7\n"
                                "click holder/dor/m7/door9/mc1\npress holder/dor/m7/door9/pt2\nwait 500\n"
                                "click holder/dor/m7/door8/mc1\npress holder/dor/m7/door8/pt2\nwait 500\n"
                                "click holder/Down_btn\n"
                                "press pannals/content/md17\n"
                                "click panel/fixture17/mc1\nwait 1500\n"
                                "press panel/fixture17/pt2\nwait 500\n"
                                "dump\nbackground\nquit\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    nlohmann::json d1 = lastDump(first.out);
    const auto& v1 = d1["MyVar"];
    EXPECT_EQ(d1["label"], "f10");
    EXPECT_EQ(v1["SilverCount"], 1);
    EXPECT_EQ(v1["CutCount"], 1);
    EXPECT_EQ(v1["SilverArr"][1], 0);
    // Index 2 is the dish's crystal. Index 1 belongs to the one in the screw box, which this run
    // doesn't visit, so CutCount stays at 1.
    EXPECT_EQ(v1["CutArr"][2], 0);
    // The hotspot numbers start at index 1, behind an empty string at index 0. The missing number
    // is 3, the close-up m3 that holds the dish.
    EXPECT_EQ(v1["MArr9"], nlohmann::json::array({"", 1, 2, 4, 5, 6, 7})) << "the jewel dish leaves play";
    EXPECT_EQ(v1["openArr"][21], 0) << "the seal was broken";
    EXPECT_EQ(v1["ObjArr"][46], 0);
    // The newest item stands first: the nugget (39) was taken before the crystal (51) and so ends
    // up last.
    EXPECT_EQ(v1["array"], nlohmann::json::array({46, 16, 51, 39})) << "the tin box in place of the envelope";

    // Each tree command prints one line. A command with output placed between the two would shift
    // the lines read below.
    auto second = runKeyhole({"--headless", "--script", "-", "--data-dir", dir},
                             "wait 7000\nclick loadbtn\nwait 100\n"
                             "press pannals/content/md46\n"
                             "tree\n"
                             "click panel/close_btn\n"
                             "press pannals/content/md16\n"
                             "tree\n"
                             "dump\n");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    std::istringstream lines(second.out);
    std::string treeLine;
    std::getline(lines, treeLine);
    nlohmann::json tree = nlohmann::json::parse(treeLine);
    // The pointer is dereferenced right after, so a missing panel has to end the test here; the
    // start of the tree goes into the message.
    const nlohmann::json* panel = treeClip(tree, {"panel"});
    ASSERT_NE(panel, nullptr) << treeLine.substr(0, 200);
    EXPECT_EQ((*panel)["frame"], 10) << "the tin box's page";
    const nlohmann::json* fixture = treeClip(*panel, {"fixture46"});
    ASSERT_NE(fixture, nullptr);
    EXPECT_EQ((*fixture)["frame"], 1) << "its keyhole waits for the tiny key";
    EXPECT_NE(treeClip(*fixture, {"mc1"}), nullptr);

    // The next line is the second tree, printed after the first page was closed and item 16 was
    // pressed.
    std::getline(lines, treeLine);
    nlohmann::json tree2 = nlohmann::json::parse(treeLine);
    const nlohmann::json* tinPage = treeClip(tree2, {"panel"});
    ASSERT_NE(tinPage, nullptr);
    EXPECT_EQ((*tinPage)["frame"], 7) << "closed, then the sealed tin's page";
    const nlohmann::json* tin = treeClip(*tinPage, {"fixture16"});
    ASSERT_NE(tin, nullptr);
    EXPECT_EQ((*tin)["frame"], 1) << "its lid seam waits for the pocket knife";

    nlohmann::json d2 = lastDump(second.out);
    EXPECT_EQ(d2["label"], "f10");
    // The same four items in the same order as in the first run's dump: looking at two pages
    // neither uses up nor moves an item.
    EXPECT_EQ(d2["MyVar"]["array"], nlohmann::json::array({46, 16, 51, 39}));
    EXPECT_EQ(d2["MyVar"]["SilverCount"], 1);
    EXPECT_EQ(d2["MyVar"]["CutCount"], 1);
}

}  // namespace
}  // namespace kh::test
