// The save store's write-ahead log: a game killed with saves still in the
// log gets them back, the log never grows without bound, the files beside
// the store are never followed through links, and stores of the older
// rollback mode, folders that cannot be written and two games on one store
// all keep every save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "run_binary.h"
#include "system/sqlite_store.h"

namespace kh::test {
namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int lineCount(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// The journal mode a file's header records: 1 rollback, 2 write-ahead log.
int headerMode(const fs::path& p) {
    const std::string bytes = readBytes(p);
    return bytes.size() > 19 ? bytes[18] : -1;
}

// A save of a whole game's size, generation g in every entry.
void saveGame(KeyValueStore& s, std::int64_t g) {
    for (int i = 0; i < 40; ++i) s.set("list" + std::to_string(i), ScalarList(30, Scalar{g}));
    s.set("generation", g);
}

std::int64_t generationIn(KeyValueStore& s) {
    auto g = s.get("generation");
    if (!g) return 0;
    for (int i = 0; i < 40; ++i)
        if (s.get("list" + std::to_string(i)) != StoreValue{ScalarList(30, Scalar{std::get<std::int64_t>(*g)})})
            return -1;  // a mix of two games
    return std::get<std::int64_t>(*g);
}

// Opens the store in a fresh provider, as the next start of the game does.
std::int64_t generationOnDisk(const std::string& dir, std::string* reports = nullptr) {
    std::ostringstream sink;
    SqliteStoreProvider provider(dir, sink);
    std::int64_t g = generationIn(provider.open("hallkey4445"));
    if (reports) *reports = sink.str();
    return g;
}

struct StoreDir {
    // `folder`: a folder of that name inside the fresh one holds the store.
    explicit StoreDir(const std::string& folder = "") : dir(freshDir("store-log") + (folder.empty() ? "" : "/" + folder)) {}
    std::string dir;
    fs::path store = fs::path(dir) / "hallkey4445.sqlite";
    fs::path beside(const char* suffix) const { return store.string() + suffix; }

    void saveGenerations(std::int64_t from, std::int64_t to) {
        std::ostringstream sink;
        SqliteStoreProvider provider(dir, sink);
        KeyValueStore& s = provider.open("hallkey4445");
        for (std::int64_t g = from; g <= to; ++g) {
            saveGame(s, g);
            ASSERT_TRUE(s.commit()) << g;
        }
        ASSERT_EQ(sink.str(), "");
    }
};

// Runs `work` in a child process, which it ends with killSelf() while its
// store is open, the way a phone stops a game in the background.
[[noreturn]] void killSelf() {
    ::raise(SIGKILL);
    ::_exit(5);
}

void inAKilledProcess(const std::function<void()>& work) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        work();
        ::_exit(4);  // `work` ends by killing its own process, its store still open

    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
}

TEST(StoreLog, ACleanCloseLeavesTheFileAloneHoldingTheLastSave) {
    StoreDir d;
    d.saveGenerations(1, 5);
    EXPECT_EQ(headerMode(d.store), 2);
    EXPECT_FALSE(fs::exists(d.beside("-wal")));
    EXPECT_FALSE(fs::exists(d.beside("-shm")));
    EXPECT_EQ(generationOnDisk(d.dir), 5);
}

TEST(StoreLog, AGameKilledWithSavesInTheLogGetsTheLastOneBack) {
    StoreDir d;
    d.saveGenerations(1, 1);
    const std::string fileBefore = readBytes(d.store);
    ASSERT_NO_FATAL_FAILURE(inAKilledProcess([&] {
        SqliteStoreProvider provider(d.dir);
        KeyValueStore& s = provider.open("hallkey4445");
        for (std::int64_t g = 2; g <= 6; ++g) {
            saveGame(s, g);
            if (!s.commit()) ::_exit(3);
        }
        killSelf();
    }));
    ASSERT_GT(fs::file_size(d.beside("-wal")), 0u) << "the kill should leave the log";
    EXPECT_TRUE(readBytes(d.store) == fileBefore) << "the saves after the first are in the log alone";

    std::string reports;
    EXPECT_EQ(generationOnDisk(d.dir, &reports), 6);
    EXPECT_EQ(reports, "");
    // Opened and closed again, the log is folded in: the file alone has game 6.
    EXPECT_FALSE(fs::exists(d.beside("-wal")));
    EXPECT_EQ(generationOnDisk(d.dir), 6);
    EXPECT_FALSE(fs::exists(d.store.string() + ".broken"));
}

// 500 saves are 20 times the log's bound: enough to see it folded in and
// started over again and again (each save is a real flush, so the count is
// kept to what shows that).
TEST(StoreLog, StaysBoundedOverFiveHundredSaves) {
    StoreDir d;
    std::ostringstream sink;
    SqliteStoreProvider provider(d.dir, sink);
    KeyValueStore& s = provider.open("hallkey4445");
    std::uintmax_t largestLog = 0;
    for (std::int64_t g = 1; g <= 500; ++g) {
        saveGame(s, g);
        ASSERT_TRUE(s.commit()) << g;
        largestLog = std::max(largestLog, fs::file_size(d.beside("-wal")));
    }
    // The log is folded in at 128 pages and cut back to 144 when it starts
    // over; without checkpoints 500 saves would be some 10 MB.
    EXPECT_LE(largestLog, 150u * 4096) << "the log was not folded in";
    EXPECT_GT(largestLog, 20u * 4096) << "the log was folded in far more often than its bound asks";
    EXPECT_LE(fs::file_size(d.store), 16u * 4096) << "the file holds one game";
    EXPECT_EQ(generationIn(s), 500);
    EXPECT_EQ(sink.str(), "");
    EXPECT_EQ(generationOnDisk(d.dir), 500);
}

TEST(StoreLog, AStoreOfTheRollbackModeOpensWithItsSaveAndIsConverted) {
    StoreDir d;
    d.saveGenerations(1, 3);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(d.store.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    ASSERT_EQ(headerMode(d.store), 1);
    {
        std::ostringstream sink;
        SqliteStoreProvider provider(d.dir, sink);
        KeyValueStore& s = provider.open("hallkey4445");
        EXPECT_EQ(generationIn(s), 3);
        EXPECT_EQ(headerMode(d.store), 2);
        saveGame(s, 4);
        EXPECT_TRUE(s.commit());
        EXPECT_EQ(sink.str(), "");
    }
    EXPECT_EQ(generationOnDisk(d.dir), 4);
}

TEST(StoreLog, TwoGamesOnOneStoreKeepTheLaterSaveWhole) {
    StoreDir d;
    std::ostringstream sink;
    {
        SqliteStoreProvider first(d.dir, sink), second(d.dir, sink);
        KeyValueStore& a = first.open("hallkey4445");
        KeyValueStore& b = second.open("hallkey4445");
        for (std::int64_t g = 1; g <= 10; g += 2) {
            saveGame(a, g);
            ASSERT_TRUE(a.commit()) << g;
            saveGame(b, g + 1);
            ASSERT_TRUE(b.commit()) << g + 1;
        }
        EXPECT_EQ(generationOnDisk(d.dir), 10) << "a third start while both are open";
    }
    EXPECT_EQ(sink.str(), "");
    EXPECT_EQ(generationOnDisk(d.dir), 10);
}

// A save writes only what changed since the last one; when another game
// saved into the same file in between, it writes its whole game, never a mix.
TEST(StoreLog, ASaveWritesWhatChangedAndNeverMixesTwoGames) {
    StoreDir d;
    std::ostringstream sink;
    auto whose = [&]() {  // the game on the file: "a", "b", or "mix"
        SqliteStoreProvider again(d.dir, sink);
        KeyValueStore& s = again.open("hallkey4445");
        std::string found;
        for (const char* key : {"owner", "x", "y"}) {
            auto v = s.get(key);
            std::string first = v ? std::get<std::string>(*v).substr(0, 1) : "?";
            if (found.empty()) found = first;
            else if (found != first) return std::string("mix");
        }
        return found;
    };
    SqliteStoreProvider first(d.dir, sink), second(d.dir, sink);
    KeyValueStore& a = first.open("hallkey4445");
    KeyValueStore& b = second.open("hallkey4445");
    for (const char* key : {"owner", "x", "y"}) a.set(key, std::string("a1"));
    ASSERT_TRUE(a.commit());
    for (const char* key : {"owner", "x", "y"}) b.set(key, std::string("b1"));
    ASSERT_TRUE(b.commit());
    EXPECT_EQ(whose(), "b");
    a.set("x", std::string("a2"));  // game a changes one entry; b's game is on the file
    ASSERT_TRUE(a.commit());
    EXPECT_EQ(whose(), "a");
    a.set("y", std::string("a3"));  // no one else saved since: only y is written
    a.set("owner", std::string("a1"));  // the same value again: nothing to write for it
    ASSERT_TRUE(a.commit());
    EXPECT_EQ(whose(), "a");
    EXPECT_TRUE(a.commit()) << "a commit with nothing changed";
    EXPECT_EQ(sink.str(), "");
}

// A link in the place of the log, its index or the old journal is not
// followed: the store and all beside it go aside together, the link kept as
// it was, and a new store is made.
TEST(StoreLog, ALinkOrAFolderBesideTheStoreIsKeptAsideWithItUnfollowed) {
    struct Case {
        const char* suffix;
        bool folder;  // a folder there instead of a link
        bool dangling;
    };
    const Case cases[] = {{"-wal", false, false}, {"-wal", false, true}, {"-shm", false, false},
                          {"-shm", false, true},  {"-journal", false, false}, {"-wal", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.suffix) + (c.folder ? " folder" : c.dangling ? " dangling link" : " link"));
        StoreDir d;
        d.saveGenerations(1, 2);
        const fs::path elsewhere = fs::path(d.dir) / "elsewhere";
        const fs::path target = fs::path(d.dir) / "elsewhere" / "target";
        fs::create_directories(elsewhere);
        if (!c.dangling) std::ofstream(target) << "not ours";
        if (c.folder) fs::create_directories(d.beside(c.suffix));
        else fs::create_symlink(target, d.beside(c.suffix));

        std::string reports;
        EXPECT_EQ(generationOnDisk(d.dir, &reports), 0) << "a new store";
        EXPECT_EQ(lineCount(reports), 1) << reports;
        EXPECT_NE(reports.find(c.suffix), std::string::npos) << reports;
        if (!c.folder) {
            EXPECT_NE(reports.find("symbolic link"), std::string::npos) << reports;
        }
        EXPECT_NE(reports.find(d.store.string() + ".broken\n"), std::string::npos) << reports;
        const fs::path kept = d.store.string() + ".broken" + c.suffix;
        if (c.folder) {
            EXPECT_TRUE(fs::is_directory(kept));
        } else {
            ASSERT_TRUE(fs::is_symlink(fs::symlink_status(kept)));
            EXPECT_EQ(fs::read_symlink(kept), target);
        }
        if (c.dangling) {
            EXPECT_FALSE(fs::exists(target)) << "nothing was made through the link";
        } else {
            EXPECT_EQ(readBytes(target), "not ours");
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(d.store)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(d.beside(c.suffix))));

        // What was kept aside is the saved game, whole, under its own name.
        fs::create_directories(fs::path(d.dir) / "restored");
        fs::copy_file(d.store.string() + ".broken", fs::path(d.dir) / "restored" / "hallkey4445.sqlite");
        EXPECT_EQ(generationOnDisk((fs::path(d.dir) / "restored").string()), 2);
    }
}

TEST(StoreLog, ALogWithNoStoreIsKeptAsideNotPlayedIntoANewOne) {
    StoreDir d;
    ASSERT_NO_FATAL_FAILURE(inAKilledProcess([&] {
        SqliteStoreProvider provider(d.dir);
        KeyValueStore& s = provider.open("hallkey4445");
        for (std::int64_t g = 1; g <= 3; ++g) {
            saveGame(s, g);
            if (!s.commit()) ::_exit(3);
        }
        killSelf();
    }));
    const std::string log = readBytes(d.beside("-wal"));
    ASSERT_FALSE(log.empty());
    fs::remove(d.store);  // the player deleted the save, not its log

    std::string reports;
    EXPECT_EQ(generationOnDisk(d.dir, &reports), 0);
    EXPECT_EQ(lineCount(reports), 1) << reports;
    EXPECT_NE(reports.find("-wal"), std::string::npos) << reports;
    EXPECT_TRUE(readBytes(d.store.string() + ".broken-wal") == log);
    EXPECT_EQ(generationOnDisk(d.dir), 0);
}

TEST(StoreLog, ADamagedStoreGoesAsideWithItsLogPairedAndUnfolded) {
    StoreDir d;
    d.saveGenerations(1, 1);
    ASSERT_NO_FATAL_FAILURE(inAKilledProcess([&] {
        SqliteStoreProvider provider(d.dir);
        auto& s = dynamic_cast<SqliteStore&>(provider.open("hallkey4445"));
        saveGame(s, 2);
        if (!s.commit()) ::_exit(3);
        // Damage that lives in the log only: an entry of a kind the game never writes.
        const char* damage = "UPDATE entries SET type='float' WHERE key='generation'";
        if (sqlite3_exec(s.connection(), damage, nullptr, nullptr, nullptr) != SQLITE_OK) ::_exit(3);
        killSelf();
    }));
    const std::string file = readBytes(d.store), log = readBytes(d.beside("-wal"));
    ASSERT_FALSE(log.empty());
    std::string reports;
    EXPECT_EQ(generationOnDisk(d.dir, &reports), 0);
    EXPECT_EQ(lineCount(reports), 1) << reports;
    EXPECT_NE(reports.find("float"), std::string::npos) << reports;
    const std::string kept = d.store.string() + ".broken";
    EXPECT_TRUE(readBytes(kept) == file) << "the log was folded into the damaged file";
    EXPECT_TRUE(readBytes(kept + "-wal") == log) << "the log was not kept aside as it was";
}

// Runs `work` as a user who cannot write the store's folder (root passes
// every permission check, so a root test drops to "nobody" in a child).
int asUserWhoCannotWrite(const std::string& dir, const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0) {
            ::chmod(dir.c_str(), 0755);
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
        } else {
            ::chmod(dir.c_str(), 0555);
        }
        ::_exit(work());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(dir.c_str(), 0700);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(StoreLog, InAFolderThatCannotBeWrittenTheSaveIsReadAndNothingChanges) {
    StoreDir d("saves ?%#&=+ of ann");  // the file is then named by a URI: every odd byte escaped
    d.saveGenerations(1, 4);
    const std::string before = readBytes(d.store);
    const int result = asUserWhoCannotWrite(d.dir, [&] {
        std::ostringstream sink;
        SqliteStoreProvider provider(d.dir, sink);
        KeyValueStore& s = provider.open("hallkey4445");
        if (generationIn(s) != 4) return 1;
        saveGame(s, 5);
        if (s.commit()) return 2;
        if (generationIn(s) != 5) return 3;  // the game goes on with what it has
        if (!sink.str().empty()) return 4;
        return 0;
    });
    EXPECT_EQ(result, 0) << "1: save not read, 2: a commit claimed to succeed, 3: memory lost, 4: reported";
    EXPECT_TRUE(readBytes(d.store) == before) << "the file was written";
    EXPECT_FALSE(fs::exists(d.beside("-wal")));
    EXPECT_EQ(generationOnDisk(d.dir), 4);
}

}  // namespace
}  // namespace kh::test
