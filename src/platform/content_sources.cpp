/*
 * Fingerprints the files a content folder is compiled from and later tells whether they still
 * match. fingerprintSources lists the JSON files, reads each file and records its size, time and
 * contentHash; sourcesDiffer lists the folder again and compares it with that record. Both take
 * their JSON names from listJsonFiles, so the two lists can be compared in order. A failure while
 * making a fingerprint throws ContentError, while a failed check comes back as a phrase.
 */
#include "platform/content_sources.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/content.h"

namespace kh {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;

// n must stay between 1 and 63: at 0 the right shift would be by 64, which is undefined for a
// 64-bit value.
std::uint64_t rotl(std::uint64_t v, int n) { return (v << n) | (v >> (64 - n)); }

std::uint64_t round(std::uint64_t acc, std::uint64_t word) {
    acc += word * kPrime2;
    return rotl(acc, 31) * kPrime1;
}

// Copies instead of casting the pointer, as p need not be aligned for a 64-bit read. The word has
// the machine's byte order, so the same bytes hash differently on little- and big-endian machines.
std::uint64_t word64(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Size and time of last change of a file; false when it is not there.
bool look(const std::string& path, std::uint64_t& size, std::int64_t& changedNs) {
    // stat follows links, so a link to a regular file counts as one. On false, size and changedNs
    // stay untouched.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = static_cast<std::uint64_t>(st.st_size);
    changedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}

// Installing and packaging keep the time of last change to the second only.
std::int64_t seconds(std::int64_t ns) { return ns / 1000000000LL; }
constexpr std::int64_t kAlwaysRead = -1;
// With the clock at second 102, a file changed in second 100 or later is marked kAlwaysRead; one
// changed in second 99 keeps its time.
constexpr std::int64_t kRecentSeconds = 2;

std::string join(const std::string& dir, const std::string& name) {
    return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace

// Reads at most the size the file had when opened, so bytes appended meanwhile are left out. After
// false, bytes may hold part of the file.
bool readFileBytes(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (got < 0) ok = false;
            else if (got == 0) bytes.resize(done);  // cut short meanwhile
            else done += static_cast<std::size_t>(got);
        }
    }
    ::close(fd);
    return ok;
}

// Four lanes of multiply-rotate rounds over 32-byte blocks, then the tail and
// a final mix: about a byte per cycle, plenty to tell changed files apart.
std::uint64_t contentHash(std::string_view bytes) {
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    std::uint64_t h;
    if (n >= 32) {
        std::uint64_t a = kPrime1 + kPrime2, b = kPrime2, c = 0, d = 0 - kPrime1;
        // 45 bytes, for example, make one block here, then one 8-byte word at 32 and five single
        // bytes from 40 to 44.
        for (; i + 32 <= n; i += 32) {
            a = round(a, word64(p + i));
            b = round(b, word64(p + i + 8));
            c = round(c, word64(p + i + 16));
            d = round(d, word64(p + i + 24));
        }
        h = rotl(a, 1) + rotl(b, 7) + rotl(c, 12) + rotl(d, 18);
        for (std::uint64_t lane : {a, b, c, d}) h = (h ^ round(0, lane)) * kPrime1 + kPrime3;
    } else {
        h = kPrime3;
    }
    // Empty input comes straight here without reading through p, and hashes to a fixed value.
    h += n;
    for (; i + 8 <= n; i += 8) h = rotl(h ^ round(0, word64(p + i)), 27) * kPrime1 + kPrime3;
    // The cast gives bytes above 127 the same value whether char is signed or not.
    for (; i < n; ++i) h = rotl(h ^ (static_cast<unsigned char>(p[i]) * kPrime3), 11) * kPrime1;
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    h ^= h >> 32;
    return h;
}

namespace {

// A file named just ".json" has no stem and is passed over, and the ending must be lower case.
bool isJsonName(const char* name) {
    const std::size_t n = std::strlen(name);
    return n > 5 && std::strcmp(name + n - 5, ".json") == 0;
}

// The *.json files under an open folder (which it closes), as "sub/name.json"
// after the prefix; folders are walked, links to folders not followed, as
// the loader has always done. False when a folder cannot be read.
bool listJson(int fd, const std::string& prefix, std::vector<std::string>& out) {
    // From here the stream owns fd and closedir closes it; only when this fails is fd still closed
    // by hand.
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    while (const dirent* e = ::readdir(d)) {
        const char* name = e->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        bool folder = e->d_type == DT_DIR, file = e->d_type == DT_REG;
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st {};
            // Flag 0 follows a link, so a link to a JSON file counts as a file. A broken link
            // fails here and is skipped without an error.
            if (::fstatat(::dirfd(d), name, &st, 0) == 0) {
                file = S_ISREG(st.st_mode);
                folder = e->d_type == DT_UNKNOWN && S_ISDIR(st.st_mode);
            }
        }
        if (folder) {
            // Each level of the recursion keeps its folder open while it walks the one below. A
            // folder that fails turns the result false, but the walk goes on.
            const int sub = ::openat(::dirfd(d), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (sub < 0 || !listJson(sub, prefix + name + "/", out)) ok = false;
        } else if (file && isJsonName(name)) {
            out.push_back(prefix + name);
        }
    }
    ::closedir(d);
    return ok;
}

// Comparing as paths differs from comparing as text: "a/b.json" comes before "a-b.json" because
// part "a" is less than "a-b.json", though '-' sorts before '/'. After false, names may hold an
// unsorted part of the list.
bool listJsonFiles(const std::string& dir, std::vector<std::string>& names) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || !listJson(fd, "", names)) return false;
    // In the loader's order: by path, part by part.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return fs::path(a) < fs::path(b); });
    return true;
}

// Looks at files folder by folder, each folder opened once.
class FolderLook {
public:
    explicit FolderLook(std::string dir) : dir_(std::move(dir)) {}
    ~FolderLook() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    FolderLook(const FolderLook&) = delete;
    FolderLook& operator=(const FolderLook&) = delete;

    bool look(const std::string& name, std::uint64_t& size, std::int64_t& changedNs) {
        const std::size_t slash = name.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash);
        // "art/hall/lamp.svg" splits into folder "art/hall" and base "lamp.svg". Only the last
        // folder is kept open, so names from one folder share an open only while they come in a
        // row. After a failed open fd_ is negative and the next call tries again.
        if (fd_ < 0 || folder != folder_) {
            if (fd_ >= 0) ::close(fd_);
            folder_ = folder;
            fd_ = ::open(join(dir_, folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        struct stat st {};
        const char* base = name.c_str() + (slash == std::string::npos ? 0 : slash + 1);
        if (fd_ < 0 || ::fstatat(fd_, base, &st, 0) != 0 || !S_ISREG(st.st_mode)) return false;
        size = static_cast<std::uint64_t>(st.st_size);
        changedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        return true;
    }

private:
    std::string dir_, folder_;
    int fd_ = -1;
};

}  // namespace

std::vector<std::string> contentJsonFiles(const std::string& dir) {
    std::vector<std::string> names;
    if (!listJsonFiles(dir, names)) throw ContentError(dir + ": a folder of the content cannot be read");
    return names;
}

SourceFingerprint fingerprintSources(const std::string& dir, const std::vector<std::string>& pictures) {
    SourceFingerprint out;
    auto add = [&](SourceFile::Kind kind, const std::string& name) {
        SourceFile f;
        f.kind = kind;
        f.name = name;
        const std::string path = join(dir, name);
        std::string bytes;
        // The time is taken before the bytes are read. A write between the two then leaves an
        // older time on record, which makes a later check read the picture; the other order could
        // pair a new time with old bytes.
        if (!look(path, f.size, f.changedNs) || !readFileBytes(path, bytes)) throw ContentError(path + ": cannot read");
        // Replaces the size from look, so that size and hash describe the same bytes even if the
        // file changed in between.
        f.size = bytes.size();
        f.hash = contentHash(bytes);
        // A picture changed in the last moments could change again within the
        // same second unseen: it is always read back.
        if (seconds(f.changedNs) + kRecentSeconds >= std::time(nullptr)) f.changedNs = kAlwaysRead;
        out.push_back(std::move(f));
    };
    for (const std::string& name : contentJsonFiles(dir)) add(SourceFile::Kind::Json, name);
    for (const std::string& picture : pictures) add(SourceFile::Kind::Picture, "art/" + picture);
    return out;
}

std::string sourcesDiffer(const std::string& dir, const SourceFingerprint& made) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return "the content folder " + dir + " is not there";
    // The JSON files: exactly the same names, each with the same bytes.
    std::vector<std::string> jsonNow;
    if (!listJsonFiles(dir, jsonNow)) return "a folder of " + dir + " cannot be read";
    std::vector<std::string> jsonMade;
    for (const SourceFile& f : made)
        if (f.kind == SourceFile::Kind::Json) jsonMade.push_back(f.name);
    // If only the order differs, neither loop below finds a name to report and the check goes on
    // to the bytes.
    if (jsonNow != jsonMade) {
        // binary_search needs the plain text order, which is not the path order the lists arrive
        // in.
        std::sort(jsonNow.begin(), jsonNow.end());
        std::sort(jsonMade.begin(), jsonMade.end());
        for (const std::string& name : jsonNow)
            if (!std::binary_search(jsonMade.begin(), jsonMade.end(), name)) return name + " is new";
        for (const std::string& name : jsonMade)
            if (!std::binary_search(jsonNow.begin(), jsonNow.end(), name)) return name + " is gone";
    }
    std::string bytes;
    FolderLook folders(dir);
    for (const SourceFile& f : made) {
        const std::string path = join(dir, f.name);
        std::uint64_t size = 0;
        std::int64_t changedNs = 0;
        if (!folders.look(f.name, size, changedNs)) return f.name + " is gone";
        if (size != f.size) return f.name + " changed";
        // The kAlwaysRead test must stand by itself: seconds(-1) is 0, so a picture dated at
        // second 0 would otherwise match the mark and be skipped.
        if (f.kind == SourceFile::Kind::Picture && f.changedNs != kAlwaysRead &&
            seconds(changedNs) == seconds(f.changedNs))
            continue;
        if (!readFileBytes(path, bytes)) return f.name + " cannot be read";
        // The size is tested again because the file may have changed since it was looked at.
        if (bytes.size() != f.size || contentHash(bytes) != f.hash) return f.name + " changed";
    }
    return "";
}

}  // namespace kh
