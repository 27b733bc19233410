// Clues and a step fixture through the real program: the diary's two pages,
// the portrait and the flip book recorded in the hall, the cover of the
// parlour safe's light box opened (its battery compartment offered only
// then), all kept over a save and a new run of the app, by clicks and presses
// on what the player sees.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "run_binary.h"

namespace kh::test {
namespace {

TEST(OpenablesHeadless, CluesSeenAndTheLightBoxCoverOpenedAreKeptOverAContinue) {
    const std::string dir = freshDir("openables-clues");
    auto first = runKeyhole({"--headless", "--script", "-", "--data-dir", dir},
                            std::string(kToMain) +
                                "wait 100\n"
                                "click holder/dor/d4\n"                   // the diary, page 1
                                "click holder/dor/m4/clue_1_2/mc\n"       // page 2
                                "click holder/Down_btn\n"
                                "press Right_btn\n"
                                "click holder/dor/d1\n"                   // the portrait
                                "click holder/Down_btn\n"
                                "click holder/dor/d2\n"
                                "press holder/dor/m2/pickup_25_26/pt1\n"  // the flip book
                                "wait 500\n"
                                "click holder/Down_btn\n"
                                "press pannals/content/md25\n"            // its page
                                "wait 100\n"
                                "click panel/close_btn\n"
                                "press Right_btn\npress Right_btn\n"
                                "click holder/dor/d1\n"                   // the wall safe
                                "tree\n"
                                "click holder/dor/m1/spot_31_fixture/mc1\n"
                                "tree\n"
                                "dump\nbackground\nquit\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    auto lines = printedLines(first.out);
    ASSERT_EQ(lines.size(), 3u) << first.out.substr(0, 300);
    const nlohmann::json* shut = treeClip(lines[0], {"holder", "dor", "m1", "spot_31_fixture"});
    ASSERT_NE(shut, nullptr);
    EXPECT_EQ((*shut)["frame"], 1);
    EXPECT_EQ(treeClip(*shut, {"mc2"}), nullptr) << "no battery compartment before the cover is opened";
    const nlohmann::json* open = treeClip(lines[1], {"holder", "dor", "m1", "spot_31_fixture"});
    ASSERT_NE(open, nullptr);
    EXPECT_EQ((*open)["frame"], 2);
    EXPECT_NE(treeClip(*open, {"mc2"}), nullptr) << "the battery compartment is offered";

    const auto& v = lines[2]["MyVar"];
    EXPECT_EQ(lines[2]["label"], "f4");
    for (int clue : {1, 2, 7, 14, 16}) {
        EXPECT_EQ(v["openArr"][clue], 0) << clue;
    }
    EXPECT_EQ(v["openArr"][18], 18) << "the study not yet visited";
    EXPECT_EQ(v["array"], nlohmann::json::array({25}));

    auto second = runKeyhole({"--headless", "--script", "-", "--data-dir", dir},
                             "wait 7000\nclick loadbtn\nwait 100\n"
                             "tree\n"
                             "click holder/Down_btn\n"
                             "press Right_btn\n"
                             "click holder/dor/d7\n"  // the nine-door cabinet
                             "dump\n");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    auto again = printedLines(second.out);
    ASSERT_EQ(again.size(), 2u);
    const nlohmann::json* box = treeClip(again[0], {"holder", "dor", "m1", "spot_31_fixture"});
    ASSERT_NE(box, nullptr) << "the safe close-up is open again after the continue";
    EXPECT_EQ((*box)["frame"], 2) << "the opened cover is passed at once";
    const auto& w = again[1]["MyVar"];
    EXPECT_EQ(again[1]["label"], "f10");
    for (int clue : {1, 2, 7, 14, 16, 18}) {
        EXPECT_EQ(w["openArr"][clue], 0) << clue;
    }
}

}  // namespace
}  // namespace kh::test
