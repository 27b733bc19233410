// Save and continue through the real program and the SQLite store: one run
// saves on going to the background, the next run continues.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "system/sqlite_store.h"
#include "run_binary.h"

namespace kh::test {
namespace {

namespace fs = std::filesystem;

// Whether continuing worked is read from the dumped frame: 4 when the saved wall came up, 2 when
// the click on loadbtn had nothing to continue.
const char* kContinue = "wait 7000\nclick loadbtn\nwait 100\ndump\n";

RunResult run(const std::string& dir, const std::string& script) {
    return runKeyhole({"--headless", "--script", "-", "--data-dir", dir}, script);
}

// Binary mode keeps the bytes as they are, so two results can be compared. A file that cannot be
// opened gives an empty string, not an error, so existence has to be checked separately.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(SaveThroughTheProgram, BackgroundThenANewRunContinuesOnTheSavedWall) {
    std::string dir = freshDir("save-continue");
    auto first = run(dir, std::string(kToMain) + "wait 3200\nbackground\ndump\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    auto saved = lastDump(first.out)["Ads"];
    // The counter must have left zero, or the comparison after the second run could not tell a
    // restored clock from one that started over.
    ASSERT_EQ(saved["timerunss"], 3);

    auto second = run(dir, kContinue);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.err, "");
    auto d = lastDump(second.out);
    EXPECT_EQ(d["frame"], 4);
    EXPECT_EQ(d["label"], "main");
    EXPECT_EQ(d["Ads"]["once"], true);
    EXPECT_EQ(d["Ads"]["timerunss"], saved["timerunss"]);
    EXPECT_EQ(d["Ads"]["score"], saved["score"]);
    EXPECT_EQ(d["Ads"]["timeCnt"], saved["timeCnt"]);
    EXPECT_EQ(d["MyVar"]["lastFrame"], 4);
}

TEST(SaveThroughTheProgram, BackgroundOnThePlayPageWritesNothing) {
    std::string dir = freshDir("save-playpage");
    auto first = run(dir, "wait 7000\nbackground\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    {
        std::ostringstream report;
        // The provider holds on to report, which is declared first so that it outlives it. The
        // inner scope ends both before the next run opens the same directory.
        SqliteStoreProvider stores(dir, report);
        EXPECT_TRUE(stores.open("hallkey4445").empty());
    }
    auto second = run(dir, kContinue);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(lastDump(second.out)["frame"], 2) << "continue is not offered";
}

TEST(SaveThroughTheProgram, DamagedStoreFileIsReportedKeptAsideAndNotOffered) {
    struct Case {
        const char* what;
        bool fromSave;  // damage a real save, or write junk
    };
    for (Case c : {Case{"truncated save", true}, Case{"junk", false}}) {
        SCOPED_TRACE(c.what);
        std::string dir = freshDir("save-damaged");
        fs::path file = fs::path(dir) / "hallkey4445.sqlite";
        if (c.fromSave) {
            ASSERT_EQ(run(dir, std::string(kToMain) + "wait 1000\nbackground\n").exitCode, 0);
            auto size = fs::file_size(file);
            // With more than 1024 bytes at least 519 survive the cut, so SQLite's 100-byte header
            // stays whole and the damage lies further in. The odd 7 puts the cut inside a page:
            // 12288 bytes become 6151.
            ASSERT_GT(size, 1024u);
            fs::resize_file(file, size / 2 + 7);
        } else {
            // The temporary stream is flushed and closed at the end of this statement, before the
            // file is read back.
            std::ofstream(file, std::ios::binary) << "these are not the bytes of a saved game\n";
        }
        std::string damaged = slurp(file);

        auto r = run(dir, kContinue);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(lastDump(r.out)["frame"], 2) << "continue is not offered";
        EXPECT_NE(r.err.find("hallkey4445"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
        // The suffix follows the whole file name: hallkey4445.sqlite.broken. A readable save with
        // bad values is kept as a store instead.
        fs::path aside = file.string() + ".broken";
        ASSERT_TRUE(fs::exists(aside)) << r.err;
        EXPECT_EQ(slurp(aside), damaged);
    }
}

TEST(SaveThroughTheProgram, SaveWithAForeignItemIdIsReportedAndNotOffered) {
    std::string dir = freshDir("save-badid");
    ASSERT_EQ(run(dir, std::string(kToMain) + "wait 1000\nbackground\n").exitCode, 0);
    {
        std::ostringstream report;
        SqliteStoreProvider stores(dir, report);
        KeyValueStore& s = stores.open("hallkey4445");
        // The file remains a readable database; the one entry 99 is enough to refuse the save,
        // although 7 is a valid id.
        s.set("array", ScalarList{std::int64_t{7}, std::int64_t{99}});
        ASSERT_TRUE(s.commit());
    }
    auto r = run(dir, kContinue);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(lastDump(r.out)["frame"], 2);
    EXPECT_NE(r.err.find("hallkey4445"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("'array'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("kept as store hallkey4445broken;"), std::string::npos) << r.err;

    // A new game empties the save; the broken one stays in its own file.
    ASSERT_EQ(run(dir, "wait 7000\nclick play_btn\n").exitCode, 0);
    std::ostringstream report;
    SqliteStoreProvider stores(dir, report);
    // That run never went to the background, so the emptied store must have reached the disk
    // through the click on play_btn alone.
    EXPECT_TRUE(stores.open("hallkey4445").empty());
    auto kept = stores.open("hallkey4445broken").get("array");
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(*kept, StoreValue(ScalarList{std::int64_t{7}, std::int64_t{99}}));
}

}  // namespace
}  // namespace kh::test
