// A dial lock through the real program: a game saved after the folded note
// was read is continued in the parlour, and the grip box is opened by taps
// on its dials, set to the note's code 9 - 6 - 4.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "system/sqlite_store.h"
#include "run_binary.h"

namespace kh::test {
namespace {

RunResult run(const std::string& dir, const std::string& script) {
    return runKeyhole({"--headless", "--script", "-", "--data-dir", dir}, script);
}

std::string taps(const std::string& path, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += "click " + path + "\n";
    return s;
}

TEST(DialLocksHeadless, TheGripBoxOpensToTheCodeOfTheFoldedNoteAfterAContinue) {
    const std::string dir = freshDir("dial-grip-box");
    auto first = run(dir, std::string(kToMain) + "wait 1000\nbackground\nquit\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    {
        // The save of a player who has found the folded note and read it,
        // and stood in the parlour.
        std::ostringstream report;
        SqliteStoreProvider stores(dir, report);
        KeyValueStore& save = stores.open("hallkey4445");
        auto openArr = save.get("openArr");
        ASSERT_TRUE(openArr && std::holds_alternative<ScalarList>(*openArr));
        auto list = std::get<ScalarList>(*openArr);
        ASSERT_GT(list.size(), 10u);
        list[10] = std::int64_t{0};
        save.set("openArr", list);
        auto objects = std::get<ScalarList>(*save.get("ObjArr"));
        objects[10] = std::int64_t{0};
        save.set("ObjArr", objects);
        save.set("array", ScalarList{std::int64_t{10}});
        save.set("lastFrame", std::int64_t{12});
        ASSERT_TRUE(save.commit());
    }

    const std::string box = "holder/dor/m4/puzzle_4";
    auto second = run(dir, "wait 7000\nclick loadbtn\nwait 100\n"
                           "click holder/dor/d4\n"
                           "click " + box + "/rc\n" +
                           taps(box + "/d1", 9) + taps(box + "/d2", 6) + taps(box + "/d3", 4) +
                           "dump\n"
                           "wait 300\n"
                           "press " + box + "/pt1\n"
                           "wait 1000\n"
                           "dump\n");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.err, "");
    std::istringstream lines(second.out);
    std::string atSolving;
    std::getline(lines, atSolving);
    auto solving = nlohmann::json::parse(atSolving);
    EXPECT_EQ(solving["label"], "f4");
    EXPECT_EQ(solving["MyVar"]["PuzzleArr"][4], "Done");
    EXPECT_EQ(solving["MyVar"]["array"], nlohmann::json::array()) << "the note is spent at once";

    auto d = lastDump(second.out);
    const auto& v = d["MyVar"];
    EXPECT_EQ(v["ObjArr"][18], 0) << "the wooden grip was taken";
    EXPECT_EQ(v["array"], nlohmann::json::array({18}));
    EXPECT_EQ(v["MArr4"], nlohmann::json::array({"", 1, 2, 3})) << "the grip box leaves play";
    EXPECT_EQ(v["PuzzleArr"][3], "3") << "no other lock is touched";
}

}  // namespace
}  // namespace kh::test
