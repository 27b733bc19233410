#pragma once
// The persistent key-value stores of the desktop game: one SQLite file per
// store name, <dataDir>/<name>.sqlite.
//
// A store keeps its record in memory (loaded when the store is opened) and
// commit() writes the whole record in one transaction, appended to the
// store's write-ahead log (<file>-wal) with one flush. A file that turns out
// damaged or not ours when it is opened is reported with one line, kept aside
// as <file>.broken (or .broken.1, .broken.2, ...), with its log and index as
// <file>.broken-wal and -shm, and replaced by a fresh empty store: a bad save
// never stops the game.
#include <cstdint>
#include <iostream>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "platform/store.h"
#include "platform/value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kh {

// Where the saves live: $XDG_DATA_HOME/keyhole, else $HOME/.local/share/keyhole,
// else ./keyhole-data.
std::string defaultDataDir();

// Marks a SQLite file as a Keyhole save ("KHOL").
inline constexpr std::int32_t kStoreApplicationId = 0x4B484F4C;
// Layout of the entries table; bumped when it changes.
inline constexpr int kStoreFormatVersion = 1;

class SqliteStore : public KeyValueStore {
public:
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::optional<StoreValue> get(const std::string& key) const override;
    void set(const std::string& key, StoreValue value) override;
    bool commit() override;
    void clear() override;
    bool empty() const override { return memory_.empty(); }

    const std::string& path() const { return path_; }
    // The open connection, or nullptr when the file could not be used and the
    // store only lives in memory (then commit() returns false).
    sqlite3* connection() const { return db_; }

private:
    friend class SqliteStoreProvider;
    SqliteStore(std::string path, std::ostream& report);

    // foldLog false: the log is left as it is, for a file kept aside.
    void close(bool foldLog = true);

    std::string path_;
    std::ostream* report_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    std::map<std::string, StoreValue> memory_;
    // Keys set to a new value since the last commit that reached the file: a
    // commit writes only these (a save changes a few of the game's entries).
    std::set<std::string> unsaved_;
    bool rewriteAll_ = false;  // the file may hold what memory does not (a clear that failed)
    // The file's change count as this connection last left it: another game
    // saving into the same file changes it, and then a commit writes the
    // whole store, so the file never holds a mix of two games.
    std::int64_t fileVersion_ = -1;
};

class SqliteStoreProvider : public StoreProvider {
public:
    // Creates dataDir (and its parents, mode 0700) if missing. Problems with
    // the files are written to `report`, one line each.
    explicit SqliteStoreProvider(std::string dataDir, std::ostream& report = std::cerr);
    ~SqliteStoreProvider() override;

    KeyValueStore& open(const std::string& name) override;

    const std::string& dataDir() const { return dataDir_; }
    std::string pathFor(const std::string& name) const;

private:
    std::unique_ptr<SqliteStore> load(const std::string& name);

    std::string dataDir_;
    std::ostream* report_;
    std::map<std::string, std::unique_ptr<SqliteStore>> stores_;
};

}  // namespace kh
