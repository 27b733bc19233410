// A press-sequence lock through the real program: a game saved in the strong
// room with the attic window's view seen is continued, and the bird-call box
// is opened by pressing its birds in the order of the clue, then emptied.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "system/sqlite_store.h"
#include "press_sort_fixture.h"
#include "run_binary.h"

namespace kh::test {
namespace {

// Writes the save of a game played in-process into the program's data directory.
void saveInto(const std::string& dir, GameHarness& played) {
    played.game->deactivate();
    std::ostringstream report;
    SqliteStoreProvider stores(dir, report);
    KeyValueStore& store = stores.open("hallkey4445");
    for (auto& [k, v] : played.saveStore().device()) store.set(k, v);
    store.commit();
    ASSERT_EQ(report.str(), "");
}

TEST(PressLocksHeadless, TheBirdsPressedInTheOrderOfTheWindowViewOpenTheBirdCallBox) {
    const std::string dir = freshDir("press-lock-birds");
    {
        GameHarness played;
        playOn(played, "f9", [](GameRecord& v) {
            // The window latch has opened the attic shutters and their view was seen.
            setZero(v.HitArr, 35);
            v.MArrN(7).append(std::int64_t{1});
            setZero(v.openArr, 17);
        });
        saveInto(dir, played);
    }
    const std::string box = "holder/dor/m2/puzzle_9";
    auto run = runKeyhole({"--headless", "--script", "-", "--data-dir", dir},
                          "wait 7000\nclick loadbtn\nwait 100\n"
                          "click holder/dor/d2\n"
                          // a wrong bird first spoils the attempt ...
                          "press " + box + "/m1\nwait 250\n"
                          "press " + box + "/m4\nwait 250\npress " + box + "/m2\nwait 250\n"
                          "press " + box + "/m3\nwait 250\npress " + box + "/m1\nwait 400\n"
                          "dump\n"
                          // ... until the box is opened again
                          "click holder/Down_btn\nclick holder/dor/d2\n"
                          "press " + box + "/m4\nwait 250\npress " + box + "/m2\nwait 250\n"
                          "press " + box + "/m3\nwait 250\npress " + box + "/m1\nwait 400\n"
                          "press " + box + "/pt2\nwait 500\npress " + box + "/pt1\nwait 500\n"
                          "dump\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::istringstream lines(run.out);
    std::string first;
    std::getline(lines, first);
    nlohmann::json spoiled = nlohmann::json::parse(first);
    EXPECT_EQ(spoiled["label"], "f9");
    EXPECT_EQ(spoiled["MyVar"]["PuzzleArr"][9], "9") << "the attempt began with the owl";
    EXPECT_EQ(spoiled["MyVar"]["MArr7"], nlohmann::json::array({"", 2, 3, 4, 5, 6, 1}));

    nlohmann::json d = lastDump(run.out);
    const auto& v = d["MyVar"];
    EXPECT_EQ(v["PuzzleArr"][9], "Done");
    EXPECT_EQ(v["ObjArr"][36], 0);
    EXPECT_EQ(v["ObjArr"][37], 0);
    EXPECT_EQ(v["array"], nlohmann::json::array({36, 37}));
    EXPECT_EQ(v["MArr7"], nlohmann::json::array({"", 2, 3, 4, 5, 6})) << "the attic window leaves play";
    EXPECT_EQ(v["MArr8"], nlohmann::json::array({"", 1, 3, 4, 5, 6, 7, 8})) << "and so does the bird-call box";
}

}  // namespace
}  // namespace kh::test
