// The on-disk save stores: what is written comes back exactly, a commit is
// all or nothing even when the game is killed, and a damaged file never
// stops the game nor gets lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "system/sqlite_store.h"

namespace kh {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives the same empty string as a file of zero length, so tests that
// care about the difference check existence as well.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Truncates what was there, but does not make parent folders, which is why tests that plant a file
// before a provider exists call create_directories first.
void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A linear congruential generator that wraps in unsigned arithmetic, so a seed gives the same
// bytes on every run. The byte is taken from bits 16 to 23 because the low bits of such a
// generator repeat after short periods. Seed 1 steps to 1103527590, which shifted is 16838, so the
// first byte is 0xC6.
std::string junk(size_t n, unsigned seed) {
    std::string out(n, '\0');
    for (char& c : out) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return out;
}

// Runs statements over a connection of its own, outside the store's code. sqlite3_open creates a
// file that is not there, which the ForeignDatabase case depends on. A failed ASSERT returns from
// this helper only; the calling test carries on.
void sql(const fs::path& file, const std::string& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &err);
    // The message is copied because sqlite3_free releases it, and the connection is closed before
    // the final check so that a failing statement does not leave the file open.
    std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << msg;
}

// Counts line ends, so a last line without '\n' would not be counted. The tests use it to show
// that a report is one finished line.
int lineCount(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// Gives n consecutive values beginning at start: ints(121, -60) runs from -60 to 60. The 64-bit
// sum picks the integer kind of scalar exactly.
ScalarList ints(int n, std::int64_t start) {
    ScalarList l;
    for (int i = 0; i < n; ++i) l.emplace_back(start + i);
    return l;
}

class SqliteStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Names of parameterised tests contain '/', which would turn into nested folders, so it
        // becomes '-'. The process id keeps test runs going on at the same time out of each
        // other's folder.
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '-');
        dir_ = fs::path(::testing::TempDir()) / ("keyhole-" + name + "-" + std::to_string(::getpid()));
        // The folder is removed and not made again. The provider has to create it, and tests that
        // need files in it beforehand must create it themselves.
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string dir() const { return dir_.string(); }
    fs::path file(const std::string& name) const { return dir_ / (name + ".sqlite"); }

    // A committed store worth several pages, so that cutting it loses data.
    void writeGoodSave(const std::string& name) {
        // The provider is local, so it is destroyed before the caller starts to damage the file.
        // The sink collects report lines, and an undamaged store must produce none.
        std::ostringstream sink;
        SqliteStoreProvider provider(dir(), sink);
        KeyValueStore& s = provider.open(name);
        // 60 values of 200 bytes are 12000 bytes of text, nearly three pages of 4096 bytes.
        // Letters repeat after 26 notes, so note1 and note27 are both filled with 'b'.
        for (int i = 0; i < 60; ++i) s.set("note" + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
        s.set("rooms", ints(121, 0));
        ASSERT_TRUE(s.commit());
        ASSERT_EQ(sink.str(), "");
    }

    fs::path dir_;
};

// Pairs that lie close together on purpose: true, 1, "1" and "true" must stay four different
// values after a reopen. Texts are built as std::string so that a literal cannot turn into another
// alternative of the variant, and the one with a zero byte inside is given its length, 4 + 1 + 5 =
// 10.
const std::vector<std::pair<std::string, StoreValue>>& everyKindOfValue() {
    static const std::vector<std::pair<std::string, StoreValue>> values = {
        {"boolTrue", true},
        {"boolFalse", false},
        {"zero", std::int64_t{0}},
        {"one", std::int64_t{1}},
        {"negative", std::int64_t{-4445}},
        {"int64Min", std::numeric_limits<std::int64_t>::min()},
        {"int64Max", std::numeric_limits<std::int64_t>::max()},
        {"emptyText", std::string()},
        {"textLikeNumber", std::string("1")},
        {"textLikeBool", std::string("true")},
        {"unicodeText", std::string("Schl\xc3\xbc"
                                    "ssel \xe2\x86\x92 \xf0\x9f\x97\x9d")},
        {"textWithNul", std::string("left\0right", 10)},
        {"emptyList", ScalarList{}},
        {"listWithGaps", ScalarList{std::monostate{}, std::int64_t{3}, std::monostate{}, std::monostate{},
                                    std::string("lamp"), false, std::monostate{}}},
        {"listOfGapsOnly", ScalarList(5, std::monostate{})},
        {"listOfTrickyText", ScalarList{std::string("null"), std::string("[1,"), std::string("\"q\""),
                                        std::string("true"), std::string("7")}},
        {"listOfExtremes", ScalarList{std::numeric_limits<std::int64_t>::min(),
                                      std::numeric_limits<std::int64_t>::max(), std::int64_t{0}, true}},
        {"roomStates", ints(121, -60)},
    };
    return values;
}

// Cycles through integer, bool, text and gap by i % 4. Index 28 is again an integer, 28000, so the
// list ends on a value and not on a gap.
ScalarList mixedList29() {
    ScalarList l;
    for (int i = 0; i < 29; ++i) {
        switch (i % 4) {
            case 0: l.emplace_back(std::int64_t{i * 1000}); break;
            // Only 1, 5, 9 and so on get here, so i % 8 is 1 or 5 in turn and the bools alternate:
            // true at 1, false at 5, true at 9.
            case 1: l.emplace_back(i % 8 == 1); break;
            case 2: l.emplace_back("item" + std::to_string(i)); break;
            default: l.emplace_back(std::monostate{}); break;
        }
    }
    return l;
}

TEST_F(SqliteStoreTest, EveryValueComesBackWithItsTypeAfterReopen) {
    {
        // The first provider lives in its own block, so the second one below has to get its values
        // from disk and not from memory.
        std::ostringstream sink;
        SqliteStoreProvider provider(dir(), sink);
        KeyValueStore& s = provider.open("hallkey4445");
        for (const auto& [key, value] : everyKindOfValue()) s.set(key, value);
        s.set("inventory29", mixedList29());
        ASSERT_TRUE(s.commit());
    }
    std::ostringstream sink;
    SqliteStoreProvider provider(dir(), sink);
    KeyValueStore& s = provider.open("hallkey4445");
    EXPECT_EQ(sink.str(), "");
    for (const auto& [key, value] : everyKindOfValue()) {
        auto got = s.get(key);
        ASSERT_TRUE(got.has_value()) << key;
        // Comparing the index first makes a changed type show up as such, for example a bool that
        // came back as the integer 1.
        EXPECT_EQ(got->index(), value.index()) << key;
        EXPECT_TRUE(*got == value) << key << ": wrote " << describe(value) << ", read " << describe(*got);
    }
    auto list = s.get("inventory29");
    // Must stop the test here when the key is absent, since the next lines dereference the
    // optional.
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(std::get<ScalarList>(*list).size(), 29u);
    EXPECT_TRUE(std::get<ScalarList>(*list) == mixedList29()) << describe(*list);
}

TEST_F(SqliteStoreTest, UncommittedChangesAreNotOnDisk) {
    {
        SqliteStoreProvider provider(dir());
        KeyValueStore& s = provider.open("hallkey4445");
        s.set("door", false);
        s.set("keys", std::int64_t{2});
        ASSERT_TRUE(s.commit());
        // Changes a value, changes a type and adds a key after the commit. The block then ends
        // without another commit, so destroying the provider must not save these.
        s.set("door", true);
        s.set("keys", std::string("two"));
        s.set("lamp", ScalarList{true});
        EXPECT_EQ(s.get("door"), StoreValue{true});  // memory has the new record
    }
    SqliteStoreProvider provider(dir());
    KeyValueStore& s = provider.open("hallkey4445");
    EXPECT_EQ(s.get("door"), StoreValue{false});
    EXPECT_EQ(s.get("keys"), StoreValue{std::int64_t{2}});
    EXPECT_FALSE(s.get("lamp").has_value());
}

TEST_F(SqliteStoreTest, ClearEmptiesMemoryAndDiskAtOnce) {
    {
        SqliteStoreProvider provider(dir());
        KeyValueStore& s = provider.open("adFreeKTR");
        s.set("paid", true);
        ASSERT_TRUE(s.commit());
        // No commit follows before the block ends. That the next provider finds the store empty
        // therefore shows that clear() itself reached the disk.
        s.clear();
        EXPECT_TRUE(s.empty());
        EXPECT_FALSE(s.get("paid").has_value());
    }
    {
        SqliteStoreProvider provider(dir());
        KeyValueStore& s = provider.open("adFreeKTR");
        EXPECT_TRUE(s.empty());
        s.set("paid", false);  // a cleared store still takes commits
        ASSERT_TRUE(s.commit());
    }
    SqliteStoreProvider provider(dir());
    EXPECT_EQ(provider.open("adFreeKTR").get("paid"), StoreValue{false});
}

TEST_F(SqliteStoreTest, OneStoreObjectAndOneFilePerName) {
    SqliteStoreProvider provider(dir());
    KeyValueStore& a = provider.open("hallkey4445");
    KeyValueStore& b = provider.open("adFreeKTR");
    // Opening a name again returns the same object, so two users of one name share its uncommitted
    // changes too.
    EXPECT_EQ(&a, &provider.open("hallkey4445"));
    EXPECT_NE(&a, &b);
    a.set("x", std::int64_t{1});
    EXPECT_FALSE(b.get("x").has_value());
    // No commit has been made at this point: opening a store is enough to create its file.
    EXPECT_TRUE(fs::is_regular_file(file("hallkey4445")));
    EXPECT_TRUE(fs::is_regular_file(file("adFreeKTR")));
}

TEST_F(SqliteStoreTest, DataFolderIsMadeWithParentsAndPrivate) {
    fs::path nested = dir_ / "deep" / "er";
    // The constructor alone makes the folders; no store is opened in this test.
    SqliteStoreProvider provider(nested.string());
    ASSERT_TRUE(fs::is_directory(nested));
    for (const fs::path& p : {dir_, dir_ / "deep", nested}) {
        auto perms = fs::status(p).permissions();
        // The mask keeps the group and other bits, 0077. A folder with mode 0700 leaves 0 and
        // passes, while 0750 would leave 0050 and fail. The parents made on the way are held to
        // the same rule as the last folder.
        EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none) << p;
    }
}

TEST_F(SqliteStoreTest, NamesThatCouldBePathsAreRejected) {
    SqliteStoreProvider provider(dir());
    // Besides separators and dots, this covers a space, a hyphen, a non-ASCII letter, a zero byte
    // inside the name (hence the explicit length 8) and 65 letters, so a name's length is bounded
    // too.
    const std::vector<std::string> bad = {
        "", "..", "../hallkey", "a/b", "/etc/passwd", "hall.key", "hall key", "hall-key",
        std::string("hall\0key", 8), "Schl\xc3\xbc" "ssel", std::string(65, 'a'),
    };
    for (const std::string& name : bad) EXPECT_THROW(provider.open(name), std::invalid_argument) << name;
    // The folder exists because the constructor made it. It must still be empty, so a name is
    // refused before any file is created for it.
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(SqliteStoreTest, DataFolderThatCannotBeMadeGivesAStoreThatOnlyLivesInMemory) {
    fs::create_directories(dir_);
    // A plain file as a path component makes creating the folder fail for any user, root included,
    // which removed permissions would not do.
    writeBytes(dir_ / "plainfile", "not a folder");
    std::ostringstream sink;
    SqliteStoreProvider provider((dir_ / "plainfile" / "saves").string(), sink);
    KeyValueStore& s = provider.open("hallkey4445");
    s.set("door", true);
    EXPECT_EQ(s.get("door"), StoreValue{true});
    // The store works in memory, but commit() must tell the caller that nothing was saved. The
    // report names the path, so the reason can be found.
    EXPECT_FALSE(s.commit());
    EXPECT_NE(sink.str().find("plainfile"), std::string::npos) << sink.str();
}

TEST_F(SqliteStoreTest, CommitWhileAnotherProgramLocksTheFileFailsAndKeepsMemory) {
    SqliteStoreProvider provider(dir());
    KeyValueStore& s = provider.open("hallkey4445");
    s.set("door", std::int64_t{1});
    ASSERT_TRUE(s.commit());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file("hallkey4445").c_str(), &other), SQLITE_OK);
    // A second connection takes the write lock, as another running program could. The failed
    // commit must leave the new value in memory.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    s.set("door", std::int64_t{2});
    EXPECT_FALSE(s.commit());
    EXPECT_EQ(s.get("door"), StoreValue{std::int64_t{2}});
    // The lock has to go before the second commit can succeed.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Nothing was set since the failure, so the retry shows that a failed commit does not count
    // its changes as saved.
    EXPECT_TRUE(s.commit());
    SqliteStoreProvider again(dir());
    EXPECT_EQ(again.open("hallkey4445").get("door"), StoreValue{std::int64_t{2}});
}

TEST_F(SqliteStoreTest, ZeroLengthFileIsSetUpQuietly) {
    // What a crash leaves when it comes before the very first save finished.
    fs::create_directories(dir_);
    writeBytes(file("hallkey4445"), "");
    // Both opens below write to this one sink, so the last check on it covers the first set-up and
    // the reopen. SQLite takes a file of zero bytes for a new, empty database, so this is not
    // damage.
    std::ostringstream sink;
    {
        SqliteStoreProvider provider(dir(), sink);
        KeyValueStore& s = provider.open("hallkey4445");
        EXPECT_TRUE(s.empty());
        s.set("door", true);
        ASSERT_TRUE(s.commit());
    }
    SqliteStoreProvider provider(dir(), sink);
    EXPECT_EQ(provider.open("hallkey4445").get("door"), StoreValue{true});
    EXPECT_EQ(sink.str(), "");
    EXPECT_FALSE(fs::exists(file("hallkey4445").string() + ".broken"));
}

// ------------------------------------------------------------------ damage

struct Damage {
    // Becomes the end of the test's name, so it has to be unique and made of letters, digits or
    // underscores, as GoogleTest demands.
    const char* name;
    // Called with the path of a committed store whose provider has already been destroyed.
    std::function<void(const fs::path&)> apply;
    const char* reported;  // part of the reason in the report line
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Damage.
// Without it a failure would show the struct as raw bytes.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedStoreTest : public SqliteStoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedStoreTest, IsReportedKeptAsideAndReplacedByAnEmptyStore) {
    writeGoodSave("hallkey4445");
    const fs::path path = file("hallkey4445");
    GetParam().apply(path);
    // Read after the damage is done, because the copy kept aside must match the damaged bytes and
    // not the good save.
    const std::string original = readBytes(path);

    std::ostringstream sink;
    {
        SqliteStoreProvider provider(dir(), sink);
        KeyValueStore& s = provider.open("hallkey4445");
        // Nothing is salvaged: even where one row out of many is bad, the store starts empty and
        // the readable rows stay in the file kept aside.
        EXPECT_TRUE(s.empty());
        EXPECT_FALSE(s.get("note1").has_value());
        s.set("afterwards", std::int64_t{7});
        EXPECT_TRUE(s.commit());
    }

    const std::string line = sink.str();
    EXPECT_EQ(lineCount(line), 1) << line;
    // The space after the path makes this match the store's own name; without it the .broken path
    // in the same line would satisfy the check.
    EXPECT_NE(line.find(path.string() + " "), std::string::npos) << line;
    // The line break right after .broken shows that the first copy gets no number and that its
    // path ends the line.
    EXPECT_NE(line.find(path.string() + ".broken\n"), std::string::npos) << line;
    EXPECT_NE(line.find(GetParam().reported), std::string::npos) << line;
    EXPECT_EQ(readBytes(path.string() + ".broken"), original);

    // The replacement must be a sound store of its own, so opening it again finds the committed
    // value and reports nothing.
    std::ostringstream quiet;
    SqliteStoreProvider provider(dir(), quiet);
    EXPECT_EQ(provider.open("hallkey4445").get("afterwards"), StoreValue{std::int64_t{7}});
    EXPECT_EQ(quiet.str(), "");
}

// The cases go from files that SQLite itself refuses to sound databases whose mark, version, table
// or rows break the store's format. The reported text ties each case to the check expected to
// catch it, so a case caught for another reason fails.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedStoreTest,
    ::testing::Values(
        Damage{"Truncated", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }, "malformed"},
        Damage{"CutInsideHeader", [](const fs::path& p) { fs::resize_file(p, 40); }, "not a database"},
        Damage{"JunkBytes", [](const fs::path& p) { writeBytes(p, junk(5000, 4445)); }, "not a database"},
        Damage{"GarbledPage",
               [](const fs::path& p) {
                   // Opening with both in and out keeps the existing bytes; out alone would empty
                   // the file.
                   std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
                   // Leaves the first 4104 bytes alone, so SQLite's header still reads as a
                   // database. The 3000 bytes of junk end at offset 7104, and the file keeps its
                   // length as it is longer than that.
                   f.seekp(4096 + 8);
                   f << junk(3000, 17);
               },
               "quick_check"},
        Damage{"ForeignDatabase",
               [](const fs::path& p) {
                   // The good store must go first, so that the statements create a fresh database
                   // that is valid but carries none of the store's marks.
                   fs::remove(p);
                   sql(p, "CREATE TABLE scores(player TEXT, points INTEGER); INSERT INTO scores VALUES('ann', 3);");
               },
               "application_id"},
        Damage{"NewerFormat", [](const fs::path& p) { sql(p, "PRAGMA user_version=2"); }, "format version 2"},
        Damage{"MissingTable", [](const fs::path& p) { sql(p, "DROP TABLE entries"); }, "entries"},
        Damage{"UnknownTypeTag", [](const fs::path& p) { sql(p, "UPDATE entries SET type='float' WHERE key='note3'"); },
               "unknown type tag 'float'"},
        Damage{"BadJson", [](const fs::path& p) { sql(p, "UPDATE entries SET value='[1, 2' WHERE key='rooms'"); },
               "bad JSON"},
        Damage{"BoolThatIsNot", [](const fs::path& p) { sql(p, "INSERT INTO entries VALUES('lit', 'bool', 5)"); },
               "bad bool"}),
    [](const ::testing::TestParamInfo<Damage>& p) { return std::string(p.param.name); });

// A link in the store's place is never followed, whatever it points to: the
// link itself is kept aside as .broken, the file it names is left as it is,
// and a new store file is made where the link was.
TEST_F(SqliteStoreTest, ALinkInPlaceOfTheStoreIsKeptAsideUnfollowedAndReplaced) {
    struct Link {
        const char* name;
        // Runs with a good store at the first path and an existing folder as the second, and must
        // leave a link at the first. Creating a link fails where something already exists, so each
        // case removes or moves the store beforehand.
        std::function<void(const fs::path& store, const fs::path& elsewhere)> make;
    };
    const Link links[] = {
        {"dangling",
         [](const fs::path& p, const fs::path& e) {
             fs::remove(p);
             // The target is not created. Opening through the link for writing could create it,
             // which the check on gone.sqlite below would show.
             fs::create_symlink(e / "gone.sqlite", p);
         }},
        {"loop to itself",
         [](const fs::path& p, const fs::path&) {
             fs::remove(p);
             // A relative target is resolved from the link's own folder, so the bare file name
             // leads back to the link.
             fs::create_symlink(p.filename(), p);
         }},
        {"loop through another",
         [](const fs::path& p, const fs::path& e) {
             fs::remove(p);
             fs::create_symlink(p, e / "other.sqlite");
             fs::create_symlink(e / "other.sqlite", p);
         }},
        {"to a good store elsewhere",
         [](const fs::path& p, const fs::path& e) {
             fs::rename(p, e / "real.sqlite");
             fs::create_symlink(e / "real.sqlite", p);
         }},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        // Each kind of link starts from a clean folder; a .broken left by the round before would
        // push the next one to a numbered name.
        fs::remove_all(dir_);
        writeGoodSave("hallkey4445");
        const fs::path path = file("hallkey4445");
        const fs::path elsewhere = fs::path(dir_) / "elsewhere";
        fs::create_directories(elsewhere);
        link.make(path, elsewhere);
        const fs::path target = fs::read_symlink(path);
        // Stays empty for the links that have no store behind them, and the comparison further
        // down is then skipped.
        const std::string real = fs::exists(elsewhere / "real.sqlite") ? readBytes(elsewhere / "real.sqlite") : "";

        std::ostringstream sink;
        {
            SqliteStoreProvider provider(dir(), sink);
            KeyValueStore& s = provider.open("hallkey4445");
            EXPECT_TRUE(s.empty());
            s.set("afterwards", std::int64_t{7});
            EXPECT_TRUE(s.commit());
        }
        const std::string line = sink.str();
        EXPECT_EQ(lineCount(line), 1) << line;
        EXPECT_NE(line.find("symbolic link"), std::string::npos) << line;
        EXPECT_NE(line.find(path.string() + ".broken\n"), std::string::npos) << line;
        const fs::path kept = path.string() + ".broken";
        // symlink_status looks at the link itself. A check that follows links would fail on the
        // dangling one and on both loops, though they were kept correctly.
        ASSERT_TRUE(fs::is_symlink(fs::symlink_status(kept)));
        EXPECT_EQ(fs::read_symlink(kept), target) << "the link itself is kept, pointing where it did";
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << "a new store file, not a link";
        EXPECT_FALSE(fs::exists(elsewhere / "gone.sqlite")) << "nothing was written through the link";
        if (!real.empty()) {
            EXPECT_EQ(readBytes(elsewhere / "real.sqlite"), real);
        }

        std::ostringstream quiet;
        SqliteStoreProvider again(dir(), quiet);
        EXPECT_EQ(again.open("hallkey4445").get("afterwards"), StoreValue{std::int64_t{7}});
        EXPECT_EQ(quiet.str(), "");
    }
}

TEST_F(SqliteStoreTest, EveryDamagedCopyIsKeptUnderItsOwnName) {
    fs::create_directories(dir_);
    const fs::path path = file("hallkey4445");
    const std::string first = junk(3000, 1), second = junk(3000, 2), third = junk(3000, 3);
    for (const std::string& bytes : {first, second, third}) {
        // Overwrites the empty store that the round before left in place; its provider is gone by
        // then.
        writeBytes(path, bytes);
        std::ostringstream sink;
        SqliteStoreProvider provider(dir(), sink);
        EXPECT_TRUE(provider.open("hallkey4445").empty());
        EXPECT_EQ(lineCount(sink.str()), 1) << sink.str();
    }
    // The oldest copy keeps the plain name and later ones count up from .1, so a new copy does not
    // replace an earlier one.
    EXPECT_EQ(readBytes(path.string() + ".broken"), first);
    EXPECT_EQ(readBytes(path.string() + ".broken.1"), second);
    EXPECT_EQ(readBytes(path.string() + ".broken.2"), third);
}

TEST_F(SqliteStoreTest, LeftoverJournalGoesAsideWithTheDamagedFile) {
    fs::create_directories(dir_);
    const fs::path path = file("hallkey4445");
    const std::string db = junk(4096, 5), journal = junk(1024, 6);
    writeBytes(path, db);
    // SQLite finds a rollback journal by adding -journal to the database's name. Left behind, this
    // one would sit beside the new store as if it belonged to it.
    writeBytes(path.string() + "-journal", journal);
    std::ostringstream sink;
    {
        SqliteStoreProvider provider(dir(), sink);
        KeyValueStore& s = provider.open("hallkey4445");
        s.set("door", true);
        ASSERT_TRUE(s.commit());
    }
    EXPECT_EQ(readBytes(path.string() + ".broken"), db);
    // The suffix comes after .broken, so the pair still matches by SQLite's naming rule.
    EXPECT_EQ(readBytes(path.string() + ".broken-journal"), journal);
    SqliteStoreProvider provider(dir(), sink);
    EXPECT_EQ(provider.open("hallkey4445").get("door"), StoreValue{true});
    EXPECT_EQ(lineCount(sink.str()), 1) << sink.str();
}

// ------------------------------------------------------- killed mid-commit

struct CrashPoint {
    const char* name;
    int afterInserts;  // 0: in the commit hook, when every row is written
    bool logHalfWritten;  // pages of the new record already reached the log
};

void PrintTo(const CrashPoint& c, std::ostream* os) { *os << c.name; }

class KilledCommitTest : public SqliteStoreTest, public ::testing::WithParamInterface<CrashPoint> {};

TEST_P(KilledCommitTest, LeavesThePreviousCommitWhole) {
    const std::vector<std::pair<std::string, StoreValue>> before = {
        {"door", false}, {"keys", std::int64_t{2}}, {"room", std::string("hall")}, {"states", ints(121, 0)}};
    {
        SqliteStoreProvider provider(dir());
        KeyValueStore& s = provider.open("hallkey4445");
        for (const auto& [k, v] : before) s.set(k, v);
        ASSERT_TRUE(s.commit());
    }
    // Taken with the provider destroyed, as the state of the main file that the killed commit must
    // leave untouched.
    const std::string fileBefore = readBytes(file("hallkey4445"));

    // The parent has no store open here. The child opens its own after the fork, because an SQLite
    // connection must not be carried across one.
    pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::ostringstream sink;
        SqliteStoreProvider provider(dir(), sink);
        // The hooks need the raw connection, which is reached through the concrete class; a
        // reference cast throws if the provider returns another type.
        auto& s = dynamic_cast<SqliteStore&>(provider.open("hallkey4445"));
        s.set("door", true);
        s.set("keys", std::int64_t{3});
        s.set("states", ints(121, 500));
        // More than SQLite's page cache holds, so pages of the new record
        // reach the log before the commit ends.
        for (int i = 0; i < 3000; ++i) s.set("bulk" + std::to_string(i), std::string(1000, 'z'));
        int countdown = GetParam().afterInserts;
        if (countdown == 0) {
            // SQLite calls this hook just before a transaction becomes permanent. SIGKILL cannot
            // be caught, so no destructor runs and nothing gets closed or tidied up.
            sqlite3_commit_hook(s.connection(), [](void*) -> int { ::raise(SIGKILL); return 0; }, nullptr);
        } else {
            // Called for each row change SQLite reports, counting down to the kill: with 2500 the
            // child dies at the 2500th. The counter is passed by address and stays alive until
            // commit() returns.
            sqlite3_update_hook(
                s.connection(),
                [](void* left, int, const char*, const char*, sqlite3_int64) {
                    if (--*static_cast<int*>(left) == 0) ::raise(SIGKILL);
                },
                &countdown);
        }
        s.commit();
        ::_exit(3);  // the commit ran to its end: the kill never came
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Tells a real kill from a child that ended by itself: an exit code of 3 makes WIFSIGNALED
    // false and fails the test here.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    const fs::path log = file("hallkey4445").string() + "-wal";
    // SQLite normally removes the log when the last connection closes, so its presence confirms
    // that the child died with the store open.
    ASSERT_TRUE(fs::exists(log)) << "the kill should come while the store is open";
    EXPECT_TRUE(readBytes(file("hallkey4445")) == fileBefore) << "a commit writes the log, never the file itself";
    if (GetParam().logHalfWritten) {
        // The 3000 bulk values of 1000 bytes are about 3 MB, so a megabyte in the log is reached
        // well before the end. The case that stops after one row makes no such demand.
        ASSERT_GT(fs::file_size(log), 1'000'000u) << "a megabyte of the new record should be in the log";
    }

    std::ostringstream sink;
    SqliteStoreProvider provider(dir(), sink);
    KeyValueStore& s = provider.open("hallkey4445");
    // Log pages without a commit record are ignored by SQLite on the next open, so recovery is
    // quiet and does not count as damage.
    EXPECT_EQ(sink.str(), "");
    // Compares the optional with the value directly, so a lost key simply compares unequal.
    // Together with the missing bulk0 this shows neither a loss of old rows nor a mix with new
    // ones.
    for (const auto& [k, v] : before) EXPECT_TRUE(s.get(k) == v) << k;
    EXPECT_FALSE(s.get("bulk0").has_value());
    EXPECT_FALSE(fs::exists(file("hallkey4445").string() + ".broken"));
}

INSTANTIATE_TEST_SUITE_P(Points, KilledCommitTest,
                         ::testing::Values(CrashPoint{"AfterFirstRow", 1, false},
                                           CrashPoint{"AfterMostRows", 2500, true}, CrashPoint{"AtCommit", 0, true}),
                         [](const ::testing::TestParamInfo<CrashPoint>& p) { return std::string(p.param.name); });

// ------------------------------------------------------------- data folder

TEST(DefaultDataDirTest, FollowsXdgThenHomeThenCurrentFolder) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* expected;
    };
    // XDG_DATA_HOME counts only when it is an absolute path; empty or relative values fall through
    // to HOME. An empty HOME is treated like an unset one.
    const Case cases[] = {
        {"/xdg/data", "/home/ann", "/xdg/data/keyhole"},
        {nullptr, "/home/ann", "/home/ann/.local/share/keyhole"},
        {"", "/home/ann", "/home/ann/.local/share/keyhole"},
        {"relative/data", "/home/ann", "/home/ann/.local/share/keyhole"},
        {nullptr, nullptr, "./keyhole-data"},
        {nullptr, "", "./keyhole-data"},
    };
    // Copies the text, since the pointer from getenv may not survive a later setenv. The optional
    // keeps unset apart from set but empty.
    auto saved = [](const char* var) -> std::optional<std::string> {
        const char* v = std::getenv(var);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto put = [](const char* var, const char* value) {
        if (value) ::setenv(var, value, 1);
        else ::unsetenv(var);
    };
    const auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
    // Both variables are written for each case, so none depends on the one before. EXPECT does not
    // leave the function on a mismatch, so the restoring lines below are still reached.
    for (const Case& c : cases) {
        put("XDG_DATA_HOME", c.xdg);
        put("HOME", c.home);
        EXPECT_EQ(defaultDataDir(), c.expected) << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
    // The environment belongs to the whole process, so tests that run later would otherwise see
    // the values of the last case.
    put("XDG_DATA_HOME", xdg ? xdg->c_str() : nullptr);
    put("HOME", home ? home->c_str() : nullptr);
}

}  // namespace
}  // namespace kh
