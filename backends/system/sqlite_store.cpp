#include "system/sqlite_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

// File layout, version 1:
//
//   CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL)
//
// type is "bool" (value INTEGER 0/1), "int" (INTEGER), "text" (TEXT) or
// "list" (TEXT holding a JSON array whose elements keep their own type:
// null = absent, true/false, integer, string). The header carries
// application_id kStoreApplicationId and user_version kStoreFormatVersion.
//
// Journal: the write-ahead log with synchronous=FULL. A commit is one
// transaction appended to <file>-wal and flushed once; the file itself is
// only written by checkpoints, which fold the log back into it. If the game
// dies half way through a commit, the next open finds the log and keeps
// only its whole transactions: the previous commit, or the new one if its
// flush was done. <file>-shm is the log's index, rebuilt from the log.
//
// Checkpoints come at quiet moments, not with every save:
// - on close: the last connection folds the log in and deletes it, so a
//   store at rest after a clean exit is the one file again, whole by itself;
// - on open, when a killed game left a log: it is folded in at start-up;
// - when the log passes kWalBoundPages during a long session (a passive
//   checkpoint after that commit, SQLite's own: that save, one in some 25,
//   pays two flushes more), and journal_size_limit cuts the file back when
//   the log starts over: the log stays bounded however many saves a
//   session makes.
// The game saves when it goes to the background or asks to exit, so a
// checkpoint at those moments would put its flushes on the very save that
// must be on the disk before the game may be stopped. For the same reason the log is
// started at open (see startLog): a log's first commit costs three flushes.
// A store in the older rollback mode is converted when opened; where the
// log cannot be used (a folder that cannot be written) the store keeps
// working as before.

namespace kh {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// The files SQLite keeps beside a store: the old mode's rollback journal,
// the write-ahead log and the log's index.
constexpr const char* kJournalSuffixes[] = {"-journal", "-wal", "-shm"};
constexpr int kBusyTimeoutMs = 500;
// The log is folded into the file once it holds this many pages: a saved
// game takes about five, so some 25 saves, 512 KiB at 4 KiB a page.
constexpr int kWalBoundPages = 128;
// When the log starts over it is cut back to this size, so that one
// unusually large commit does not leave a large file behind for good.
constexpr std::int64_t kWalSizeLimitBytes = std::int64_t{4096} * (kWalBoundPages + 16);

enum class Verdict { Ok, Damaged, Unusable };

struct Check {
    Verdict verdict = Verdict::Ok;
    std::string what;
    bool ok() const { return verdict == Verdict::Ok; }
};

// Reasons go into a one-line report; SQLite's own messages (quick_check
// above all) may span several lines.
std::string oneLine(std::string what) {
    for (char& c : what)
        if (c == '\n' || c == '\r') c = ' ';
    return what;
}

Check damaged(std::string what) { return {Verdict::Damaged, oneLine(std::move(what))}; }
Check unusable(std::string what) { return {Verdict::Unusable, oneLine(std::move(what))}; }

// An SQLite error met while reading a file: a corrupt or foreign file is
// damage; anything else (locked, I/O, out of memory) is not the file's fault.
Check fromSqlite(sqlite3* db, int rc) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return damaged(msg);
    return unusable(msg);
}

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

class Statement {
public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    int prepare(sqlite3* db, const char* sql) { return sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::string columnText(sqlite3_stmt* st, int col) {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    int n = sqlite3_column_bytes(st, col);
    return p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

std::string encodeList(const ScalarList& list) {
    json arr = json::array();
    for (const Scalar& s : list) {
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::monostate>) arr.push_back(nullptr);
                else arr.push_back(x);
            },
            s);
    }
    // Text in lists is expected to be UTF-8; a stray invalid byte becomes
    // U+FFFD rather than making every later commit of the save fail.
    return arr.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<ScalarList> decodeList(const std::string& text, std::string& why) {
    json arr = json::parse(text, nullptr, false);
    if (arr.is_discarded()) {
        why = "bad JSON";
        return std::nullopt;
    }
    if (!arr.is_array()) {
        why = "not a JSON array";
        return std::nullopt;
    }
    ScalarList out;
    out.reserve(arr.size());
    for (const json& e : arr) {
        if (e.is_null()) out.emplace_back(std::monostate{});
        else if (e.is_boolean()) out.emplace_back(e.get<bool>());
        else if (e.is_number_unsigned()) {
            auto u = e.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                why = "list element out of range";
                return std::nullopt;
            }
            out.emplace_back(static_cast<std::int64_t>(u));
        } else if (e.is_number_integer()) out.emplace_back(e.get<std::int64_t>());
        else if (e.is_string()) out.emplace_back(e.get<std::string>());
        else {
            why = "list element of unknown type";
            return std::nullopt;
        }
    }
    return out;
}

std::optional<StoreValue> decodeEntry(sqlite3_stmt* st, std::string& why) {
    std::string type = columnText(st, 1);
    int col = sqlite3_column_type(st, 2);
    if (type == "bool") {
        if (col == SQLITE_INTEGER) {
            auto v = sqlite3_column_int64(st, 2);
            if (v == 0 || v == 1) return StoreValue{v == 1};
        }
        why = "bad bool";
    } else if (type == "int") {
        if (col == SQLITE_INTEGER) return StoreValue{static_cast<std::int64_t>(sqlite3_column_int64(st, 2))};
        why = "bad int";
    } else if (type == "text") {
        if (col == SQLITE_TEXT) return StoreValue{columnText(st, 2)};
        why = "bad text";
    } else if (type == "list") {
        if (col == SQLITE_TEXT) {
            if (auto list = decodeList(columnText(st, 2), why)) return StoreValue{std::move(*list)};
        } else why = "bad list";
    } else {
        why = "unknown type tag '" + type + "'";
    }
    return std::nullopt;
}

// Looks at the first bytes before SQLite touches the file, so that junk is
// never "recovered" or rewritten by SQLite before we keep it aside.
// Sets `blank` for a zero-length file (left by a crash before the first
// transaction ever finished): that one is simply set up anew.
Check checkHeader(const std::string& path, bool& blank) {
    std::error_code ec;
    // A link in the store's place (dangling, a loop, or to a file elsewhere)
    // is never followed: writing through it would put the saves somewhere
    // the player did not choose. Like any unusable file it is kept aside
    // (the link itself is renamed) and a new store is made in its place.
    if (fs::is_symlink(fs::symlink_status(path, ec))) return damaged("a symbolic link, not a file");
    auto status = fs::status(path, ec);
    if (ec) return unusable(ec.message());
    if (!fs::is_regular_file(status)) return damaged("not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) return unusable(std::strerror(errno));
    char header[100];
    in.read(header, sizeof header);
    auto got = in.gcount();
    blank = got == 0;
    if (blank) return {};
    static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with its NUL
    if (got < static_cast<std::streamsize>(sizeof header) || std::memcmp(header, kMagic, sizeof kMagic) != 0)
        return damaged("file is not a database");
    return {};
}

// The files beside the store are not followed either: a link (or a folder,
// a FIFO...) in the place of its -wal, -shm or -journal makes the store
// unusable as it stands, so the store and all beside it are kept aside. A
// log with no store to go with it (the file missing or empty) is kept aside
// too rather than played back into a fresh store.
Check checkBeside(const std::string& path, bool blank, bool& logLeft) {
    logLeft = false;
    for (const char* suffix : kJournalSuffixes) {
        std::error_code ec;
        auto status = fs::symlink_status(path + suffix, ec);
        if (status.type() == fs::file_type::not_found) continue;
        if (ec) return unusable(std::string(suffix) + ": " + ec.message());
        if (fs::is_symlink(status)) return damaged(std::string("a symbolic link in place of its ") + suffix);
        if (!fs::is_regular_file(status)) return damaged(std::string("its ") + suffix + " is not a regular file");
        if (std::strcmp(suffix, "-wal") != 0) continue;
        auto size = fs::file_size(path + suffix, ec);
        logLeft = !ec && size > 0;
        if (logLeft && blank) return damaged("a -wal log with no store to go with it");
    }
    return {};
}

Check openConnection(const std::string& path, bool create, sqlite3*& db) {
    int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
#ifdef SQLITE_OPEN_NOFOLLOW
    flags |= SQLITE_OPEN_NOFOLLOW;  // a link put there after the check is refused, not followed
#endif
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) return fromSqlite(db, rc);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // FULL: in the log's mode a commit is on the device when it returns,
    // with one flush of the log; a power cut then cannot take it back.
    static const std::string pragmas = "PRAGMA synchronous=FULL;PRAGMA wal_autocheckpoint=" +
                                       std::to_string(kWalBoundPages) +
                                       ";PRAGMA journal_size_limit=" + std::to_string(kWalSizeLimitBytes) + ";";
    if (!exec(db, pragmas.c_str())) return fromSqlite(db, sqlite3_errcode(db));
    return {};
}

// Puts the store in the log's mode (converting a store of the old rollback
// mode, which is then written once more through its journal). Whatever mode
// SQLite gives back, the store works: where the log cannot be made (a
// folder that cannot be written, a file system without shared memory) it
// stays in the old mode, a commit costing a few flushes more.
bool enterWalMode(sqlite3* db) {
    Statement st;
    if (st.prepare(db, "PRAGMA journal_mode=WAL") != SQLITE_OK || sqlite3_step(st.get()) != SQLITE_ROW) return false;
    return columnText(st.get(), 0) == "wal";
}

// The first commit into a new or emptied log also flushes the log's header
// and the folder that holds it: three flushes. Paid here, at start-up, with
// a commit that changes nothing, so that the game's first save costs one
// like every other. (Failing that, the first save pays it.)
void startLog(sqlite3* db) {
    static const std::string sql = "PRAGMA user_version=" + std::to_string(kStoreFormatVersion);
    exec(db, sql.c_str());
}

// The log of a game that was killed is folded into the file at start-up.
// Passive: with another game on the same store, nothing waits.
void foldLeftLog(sqlite3* db) { sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr); }

// "file:" URI for a path: every byte but letters, digits and -._~/ escaped.
std::string fileUri(const std::string& path, const char* query) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char ch : path) {
        bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                     (ch != 0 && std::strchr("-._~/", ch));
        if (plain) {
            uri += static_cast<char>(ch);
        } else {
            uri += '%';
            uri += kHex[ch >> 4];
            uri += kHex[ch & 15];
        }
    }
    return uri + "?" + query;
}

// In a folder that cannot be written SQLite cannot make a log's index, so a
// store in the log's mode cannot be read the usual way. With no log beside
// it the file alone holds the last save and is read as it stands (nothing
// can write it there); with a log, SQLite reads both if the index is there.
// Either way commits then fail, as they did in the old mode.
Check openReadOnly(const std::string& path, bool logLeft, sqlite3*& db) {
    int flags = SQLITE_OPEN_READONLY;
#ifdef SQLITE_OPEN_NOFOLLOW
    flags |= SQLITE_OPEN_NOFOLLOW;
#endif
    std::string name = logLeft ? path : fileUri(path, "immutable=1");
    if (!logLeft) flags |= SQLITE_OPEN_URI;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) return fromSqlite(db, rc);
    return {};
}

bool folderIsWritable(const std::string& path) {
    return ::access(fs::path(path).parent_path().c_str(), W_OK) == 0;
}

Check createSchema(sqlite3* db) {
    static const std::string sql =
        "BEGIN IMMEDIATE;"
        "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL);"
        "PRAGMA application_id=" +
        std::to_string(kStoreApplicationId) + ";PRAGMA user_version=" + std::to_string(kStoreFormatVersion) +
        ";COMMIT;";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        Check c = unusable(sqlite3_errmsg(db));
        if (!sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
        return c;
    }
    return {};
}

Check pragmaInt(sqlite3* db, const char* sql, std::int64_t& out) {
    Statement st;
    int rc = st.prepare(db, sql);
    if (rc == SQLITE_OK) rc = sqlite3_step(st.get());
    if (rc != SQLITE_ROW) return fromSqlite(db, rc);
    out = sqlite3_column_int64(st.get(), 0);
    return {};
}

// A database with nothing in it at all: what a start leaves when it is cut
// off after the file was put in the log's mode but before its table was
// made. It is set up like an empty file.
bool holdsNothing(sqlite3* db) {
    std::int64_t tables = -1, appId = -1, version = -1;
    return pragmaInt(db, "SELECT count(*) FROM sqlite_master", tables).ok() && tables == 0 &&
           pragmaInt(db, "PRAGMA application_id", appId).ok() && appId == 0 &&
           pragmaInt(db, "PRAGMA user_version", version).ok() && version == 0;
}

// Checks an existing file all the way through and loads its record.
Check checkAndLoad(sqlite3* db, std::map<std::string, StoreValue>& memory) {
    {
        Statement st;
        int rc = st.prepare(db, "PRAGMA quick_check(1)");
        if (rc == SQLITE_OK) rc = sqlite3_step(st.get());
        if (rc != SQLITE_ROW) return fromSqlite(db, rc);
        std::string verdict = columnText(st.get(), 0);
        if (verdict != "ok") return damaged("quick_check: " + verdict);
    }
    std::int64_t appId = 0, version = 0;
    if (Check c = pragmaInt(db, "PRAGMA application_id", appId); !c.ok()) return c;
    if (appId != kStoreApplicationId) return damaged("application_id " + std::to_string(appId) + " is not ours");
    if (Check c = pragmaInt(db, "PRAGMA user_version", version); !c.ok()) return c;
    if (version != kStoreFormatVersion) return damaged("unknown format version " + std::to_string(version));

    Statement st;
    int rc = st.prepare(db, "SELECT key, type, value FROM entries");
    if (rc != SQLITE_OK) {
        Check c = fromSqlite(db, rc);
        // A missing table or column is a broken file, not a passing trouble.
        if ((rc & 0xff) == SQLITE_ERROR) c.verdict = Verdict::Damaged;
        return c;
    }
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        std::string key = columnText(st.get(), 0);
        std::string why;
        auto value = decodeEntry(st.get(), why);
        if (!value) return damaged("entry '" + key + "': " + why);
        memory[key] = std::move(*value);
    }
    if (rc != SQLITE_DONE) return fromSqlite(db, rc);
    return {};
}

bool pathExists(const std::string& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

// Renames the file and the log, index or journal beside it, keeping their
// names paired, to the first free <file>.broken, <file>.broken.1, ...
// Nothing is deleted or overwritten. The files beside go first: a log left
// beside a fresh store would be played back into it, whereas a store left
// alone is just found damaged again (and a log alone is kept aside too).
bool moveAside(const std::string& path, std::string& broken, std::string& err) {
    for (int n = 0; n < 10000; ++n) {
        std::string candidate = path + ".broken" + (n ? "." + std::to_string(n) : "");
        bool taken = pathExists(candidate);
        for (const char* suffix : kJournalSuffixes) taken = taken || pathExists(candidate + suffix);
        if (taken) continue;
        std::error_code ec;
        broken.clear();
        for (const char* suffix : kJournalSuffixes) {
            if (!pathExists(path + suffix)) continue;
            fs::rename(path + suffix, candidate + suffix, ec);
            if (ec) {
                err = std::string("cannot move its ") + suffix + ": " + ec.message();
                return false;
            }
            if (broken.empty()) broken = candidate + suffix;
        }
        if (pathExists(path)) {
            fs::rename(path, candidate, ec);
            if (ec) {
                err = ec.message();
                return false;
            }
            broken = candidate;
        }
        return true;
    }
    err = "too many broken copies already";
    return false;
}

bool makeDirectories(const fs::path& dir, std::string& err) {
    fs::path p;
    for (const fs::path& part : dir) {
        if (part.empty()) continue;
        p /= part;
        std::error_code ec;
        auto st = fs::status(p, ec);
        if (fs::is_directory(st)) continue;
        if (fs::exists(st)) {
            err = p.string() + " is not a folder";
            return false;
        }
        if (::mkdir(p.c_str(), 0700) != 0 && errno != EEXIST) {
            err = p.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

}  // namespace

std::string defaultDataDir() {
    // Per the XDG rules a relative XDG_DATA_HOME is to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/keyhole";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share/keyhole";
    return "./keyhole-data";
}

// ---------------------------------------------------------------- SqliteStore

SqliteStore::SqliteStore(std::string path, std::ostream& report) : path_(std::move(path)), report_(&report) {}

SqliteStore::~SqliteStore() { close(); }

void SqliteStore::close(bool foldLog) {
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    // A damaged file is kept aside as it was found: its log is not folded in.
    if (db_ && !foldLog) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

std::optional<StoreValue> SqliteStore::get(const std::string& key) const {
    auto it = memory_.find(key);
    if (it == memory_.end()) return std::nullopt;
    return it->second;
}

void SqliteStore::set(const std::string& key, StoreValue value) {
    auto it = memory_.find(key);
    if (it != memory_.end() && it->second == value) return;
    memory_[key] = std::move(value);
    unsaved_.insert(key);
}

namespace {

bool writeEntry(sqlite3_stmt* st, const std::string& key, const StoreValue& value) {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    int rc = sqlite3_bind_text64(st, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    const char* type = "";
    if (auto* b = std::get_if<bool>(&value)) {
        type = "bool";
        if (rc == SQLITE_OK) rc = sqlite3_bind_int64(st, 3, *b ? 1 : 0);
    } else if (auto* i = std::get_if<std::int64_t>(&value)) {
        type = "int";
        if (rc == SQLITE_OK) rc = sqlite3_bind_int64(st, 3, *i);
    } else if (auto* t = std::get_if<std::string>(&value)) {
        type = "text";
        if (rc == SQLITE_OK) rc = sqlite3_bind_text64(st, 3, t->data(), t->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
        type = "list";
        std::string encoded = encodeList(std::get<ScalarList>(value));
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_text64(st, 3, encoded.data(), encoded.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(st, 2, type, -1, SQLITE_STATIC);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_DONE;
}

}  // namespace

namespace {

// PRAGMA data_version: changes when another connection commits to the file; -1 if unreadable.
std::int64_t fileVersion(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    std::int64_t v = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

}  // namespace

bool SqliteStore::commit() {
    if (!db_) return false;
    if (unsaved_.empty() && !rewriteAll_) return true;  // the file holds what memory does
    if (!exec(db_, "BEGIN IMMEDIATE")) return false;
    bool ok = false;
    try {
        const std::int64_t version = fileVersion(db_);
        if (version < 0 || version != fileVersion_) rewriteAll_ = true;
        ok = !rewriteAll_ || exec(db_, "DELETE FROM entries");
        if (ok && !insert_)
            ok = sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO entries(key, type, value) VALUES(?, ?, ?)", -1,
                                    &insert_, nullptr) == SQLITE_OK;
        if (rewriteAll_) {
            for (auto it = memory_.begin(); ok && it != memory_.end(); ++it)
                ok = writeEntry(insert_, it->first, it->second);
        } else {
            for (auto it = unsaved_.begin(); ok && it != unsaved_.end(); ++it)
                ok = writeEntry(insert_, *it, memory_.at(*it));
        }
        if (ok) ok = exec(db_, "COMMIT");
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok && !sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
    if (ok) unsaved_.clear(), rewriteAll_ = false, fileVersion_ = fileVersion(db_);
    return ok;
}

void SqliteStore::clear() {
    memory_.clear();
    unsaved_.clear();
    if (!db_) return;
    // A single statement outside BEGIN is its own transaction; if it fails,
    // the next commit writes the whole store again.
    rewriteAll_ = !exec(db_, "DELETE FROM entries");
    if (rewriteAll_)
        *report_ << "keyhole: save store " << path_ << " could not be cleared on disk (" << sqlite3_errmsg(db_)
                 << ")\n"
                 << std::flush;
}

// -------------------------------------------------------- SqliteStoreProvider

SqliteStoreProvider::SqliteStoreProvider(std::string dataDir, std::ostream& report)
    : dataDir_(std::move(dataDir)), report_(&report) {
    std::string err;
    if (!makeDirectories(dataDir_, err))
        *report_ << "keyhole: save folder " << dataDir_ << " cannot be made (" << err << "); playing on without saving\n"
                 << std::flush;
}

SqliteStoreProvider::~SqliteStoreProvider() = default;

std::string SqliteStoreProvider::pathFor(const std::string& name) const {
    return (fs::path(dataDir_) / (name + ".sqlite")).string();
}

KeyValueStore& SqliteStoreProvider::open(const std::string& name) {
    if (!isValidStoreName(name)) throw std::invalid_argument("bad store name: " + name);
    auto& slot = stores_[name];
    if (!slot) slot = load(name);
    return *slot;
}

std::unique_ptr<SqliteStore> SqliteStoreProvider::load(const std::string& name) {
    std::string path = pathFor(name);
    std::unique_ptr<SqliteStore> store(new SqliteStore(path, *report_));
    std::ostream& out = *report_;

    bool existed = pathExists(path);
    bool blank = !existed, logLeft = false;
    Check c;
    if (existed) c = checkHeader(path, blank);
    if (c.ok()) c = checkBeside(path, blank, logLeft);
    if (c.ok()) c = openConnection(path, !existed, store->db_);
    if (c.ok() && !blank && holdsNothing(store->db_)) blank = true;
    // A new store goes into the log's mode first, so its table is made in
    // the log as well and the file is set up with one transaction less.
    if (c.ok() && blank) enterWalMode(store->db_);
    if (c.ok()) c = blank ? createSchema(store->db_) : checkAndLoad(store->db_, store->memory_);
    if (c.ok()) store->fileVersion_ = fileVersion(store->db_);
    if (c.ok()) {
        if (enterWalMode(store->db_)) {
            if (logLeft) foldLeftLog(store->db_);
            if (!blank) startLog(store->db_);  // a new store's table started it
        }
        return store;
    }

    store->close(false);
    store->memory_.clear();
    if (c.verdict == Verdict::Unusable && existed && !blank && !folderIsWritable(path)) {
        Check readOnly = openReadOnly(path, logLeft, store->db_);
        if (readOnly.ok()) readOnly = checkAndLoad(store->db_, store->memory_);
        if (readOnly.ok()) return store;
        store->close(false);
        store->memory_.clear();
    }
    if (c.verdict == Verdict::Unusable) {
        out << "keyhole: save store " << path << " cannot be used (" << c.what << "); playing on without saving\n"
            << std::flush;
        return store;
    }

    std::string broken, err;
    if (!moveAside(path, broken, err)) {
        out << "keyhole: save store " << path << " is damaged (" << c.what << ") and cannot be kept aside (" << err
            << "); playing on without saving\n"
            << std::flush;
        return store;
    }
    Check fresh = openConnection(path, true, store->db_);
    if (fresh.ok()) fresh = createSchema(store->db_);
    out << "keyhole: save store " << path << " is damaged (" << c.what << "); kept aside as " << broken;
    if (!fresh.ok()) {
        store->close();
        out << ", but a new one cannot be made (" << fresh.what << "); playing on without saving";
    }
    out << '\n' << std::flush;
    return store;
}

}  // namespace kh
