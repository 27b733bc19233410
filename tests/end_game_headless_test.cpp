// The end of the game through the real program on Android: a saved game
// with the front-door key in the strip is continued, the key is turned,
// the final page shows the score and survives a new run of the app, and
// the again button leaves an empty save behind.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "system/sqlite_store.h"
#include "run_binary.h"

namespace kh::test {
namespace {

RunResult run(const std::string& dir, const std::string& script) {
    return runKeyhole({"--headless", "--os", "android", "--script", "-", "--data-dir", dir}, script);
}

// The first line of the output that is a tree (it has children).
nlohmann::json firstTree(const std::string& out) {
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("children")) return j;
    }
    return {};
}

const char* kContinue = "wait 7000\nclick loadbtn\nwait 100\n";

TEST(EndGameHeadless, TheKeyLeadsToTheFinalPageAndAgainEmptiesTheSave) {
    const std::string dir = freshDir("end-game");
    ASSERT_EQ(run(dir, std::string(kToMain) + "wait 4000\nbackground\n").exitCode, 0);
    {
        // The last item in the strip: the game is one turn of the key from its end.
        std::ostringstream report;
        SqliteStoreProvider stores(dir, report);
        KeyValueStore& s = stores.open("hallkey4445");
        s.set("array", ScalarList{std::int64_t{52}});
        ASSERT_TRUE(s.commit());
    }

    auto ending = run(dir, std::string(kContinue) +
                               "click holder/dor/d2\n"
                               "press pannals/content/md52\n"
                               "click holder/dor/m2/exit_lock/mc1\n"
                               "wait 6000\n"
                               "tree\n"
                               "dump\n"
                               "background\n"
                               "quit\n");
    ASSERT_EQ(ending.exitCode, 0) << ending.err;
    EXPECT_EQ(ending.err, "");
    nlohmann::json d = lastDump(ending.out);
    ASSERT_EQ(d["label"], "finalpages");
    const auto& a = d["Ads"];
    EXPECT_GE(a["timerunss"].get<int>(), 4) << "the clock counts on from the save";
    EXPECT_EQ(a["score"], 7 * a["timerunss"].get<int>());
    EXPECT_EQ(a["LevelCompletbg"], true);
    EXPECT_EQ(d["MyVar"]["HitArr"][52], 0);
    const nlohmann::json endTree = firstTree(ending.out);
    const nlohmann::json* total = treeClip(endTree, {"total_txt"});
    ASSERT_NE(total, nullptr);
    EXPECT_EQ((*total)["text"], std::to_string(a["score"].get<int>()));

    // The finished game was saved: continuing it ends it again, with its score.
    auto again = run(dir, std::string(kContinue) + "dump\npress again_btn\nwait 100\ntree\ndump\n");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    std::istringstream lines(again.out);
    std::string first;
    std::getline(lines, first);
    nlohmann::json continued = nlohmann::json::parse(first);
    EXPECT_EQ(continued["label"], "finalpages");
    EXPECT_EQ(continued["Ads"]["score"], a["score"]);

    nlohmann::json fresh = lastDump(again.out);
    EXPECT_EQ(fresh["label"], "playpage");
    EXPECT_EQ(fresh["Ads"]["score"], 0);
    EXPECT_EQ(fresh["MyVar"]["array"], nlohmann::json::array());
    const nlohmann::json playTree = firstTree(again.out);
    const nlohmann::json* load = treeClip(playTree, {"loadbtn"});
    ASSERT_NE(load, nullptr);
    EXPECT_EQ((*load)["frame"], 1) << "continue is no longer offered";
    std::ostringstream report;
    SqliteStoreProvider stores(dir, report);
    EXPECT_TRUE(stores.open("hallkey4445").empty());
}

}  // namespace
}  // namespace kh::test
