// The fixtures through the real program: a penny found behind a cabinet door
// in the study, kept over a save and a new run of the app, opens the
// fortune-teller in the library, whose tiny key is taken; all by clicks and
// presses on what the player sees.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "run_binary.h"

namespace kh::test {
namespace {

// The two runs share nothing but the data directory, so whatever the second one knows of the penny
// has come through the save.
TEST(FixturesHeadless, APennyFromTheStudyBuysTheTinyKeyInTheLibraryAfterAContinue) {
    const std::string dir = freshDir("fixtures-penny");
    // The script goes in on standard input. The background command makes the app save, so it has
    // to come before quit.
    auto first = runKeyhole({"--headless", "--script", "-", "--data-dir", dir},
                            std::string(kToMain) +
                                "wait 100\n"
                                "press Right_btn\npress Right_btn\npress Down_btn\npress Right_btn\npress Right_btn\n"
                                "click holder/dor/d7\n"
                                "click holder/dor/m7/door5/mc1\n"
                                "press holder/dor/m7/door5/pt2\n"
                                "wait 500\n"
                                "click holder/Down_btn\n"
                                "dump\nbackground\nquit\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    nlohmann::json d1 = lastDump(first.out);
    EXPECT_EQ(d1["label"], "f10");
    // An entry of 0 means done: object 13 is taken, and the strip holds it as its only item.
    EXPECT_EQ(d1["MyVar"]["ObjArr"][13], 0) << "the penny was taken";
    EXPECT_EQ(d1["MyVar"]["array"], nlohmann::json::array({13}));

    // This run presses loadbtn instead of starting a new game, and it opens d7 at once because the
    // continue returns to the wall where the first run stopped.
    auto second = runKeyhole({"--headless", "--script", "-", "--data-dir", dir},
                             "wait 7000\nclick loadbtn\nwait 100\n"
                             "click holder/dor/d7\n"
                             "tree\n"
                             "click holder/Down_btn\n"
                             "press Right_btn\n"
                             "click holder/dor/d1\n"
                             "press pannals/content/md13\n"
                             "click holder/dor/m1/spot_13/mc1\n"
                             "wait 1500\n"
                             "press holder/dor/m1/spot_13/pt2\n"
                             "wait 500\n"
                             "dump\n");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    std::istringstream lines(second.out);
    std::string treeLine;
    // The tree command comes before dump in the script, so the first line of output is the tree
    // and lastDump() finds the dump after it.
    std::getline(lines, treeLine);
    nlohmann::json tree = nlohmann::json::parse(treeLine);
    const nlohmann::json* door = treeClip(tree, {"holder", "dor", "m7", "door5"});
    ASSERT_NE(door, nullptr) << treeLine.substr(0, 200);
    EXPECT_EQ((*door)["frame"], 3) << "the emptied door stays empty after the continue";

    nlohmann::json d = lastDump(second.out);
    EXPECT_EQ(d["label"], "f5");
    const auto& v = d["MyVar"];
    EXPECT_EQ(v["HitArr"][13], 0) << "the penny was spent in the coin slot";
    EXPECT_EQ(v["ObjArr"][44], 0) << "the tiny key was taken";
    EXPECT_EQ(v["array"], nlohmann::json::array({44}));
    // Entry 0 is the placeholder "", and hotspot 1 has gone from between it and 2.
    EXPECT_EQ(v["MArr5"], nlohmann::json::array({"", 2, 3, 4, 5})) << "the fortune-teller leaves play";
    // Eight entries are the placeholder and seven hotspots.
    EXPECT_EQ(v["MArr9"].size(), 8u) << "the cabinet stays in play while doors are shut";
}

}  // namespace
}  // namespace kh::test
