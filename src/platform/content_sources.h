#pragma once
// What a compiled content file was made from, and whether a content folder
// still holds exactly that: every JSON file (name, size, a hash of its bytes)
// and every picture the content places (name, size, time of last change and a
// hash of its bytes).
//
// Cheap and safe: the JSON files (a few hundred KB in a score of files) are
// read and hashed on every check, so no edit of the content's text goes
// unseen. The pictures (over a megabyte in hundreds of files) are only looked
// at (one stat each) while their size and time of last change (to the second,
// as installing and packaging keep it) are the ones recorded; a picture whose
// time differs (a fresh checkout, a copy without its times) is read and
// hashed once more, so it is stale only when its bytes changed. A picture
// changed within a second or two of being fingerprinted is always read, as it
// could change again within the same second. A picture not placed by the
// content changes nothing compiled.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kh {

struct SourceFile {
    enum class Kind : std::uint8_t { Json, Picture };
    Kind kind = Kind::Json;
    std::string name;  // relative to the content folder ("60_dials.json", "art/hall/lamp.svg")
    std::uint64_t size = 0;
    std::int64_t changedNs = 0;  // time of last change, nanoseconds; -1: always read the picture
    std::uint64_t hash = 0;      // contentHash of the bytes

    bool operator==(const SourceFile&) const = default;
};
using SourceFingerprint = std::vector<SourceFile>;

// The whole file into bytes; false when it cannot be read.
bool readFileBytes(const std::string& path, std::string& bytes);

// A fast 64-bit hash of bytes, to notice changes (not against forgery).
std::uint64_t contentHash(std::string_view bytes);

// Every *.json file under the folder (as the loader finds them), relative
// names sorted as the loader loads them.
std::vector<std::string> contentJsonFiles(const std::string& dir);

// The fingerprint of the folder's JSON files and of the given pictures
// (names relative to DIR/art). Throws ContentError naming a file it cannot read.
SourceFingerprint fingerprintSources(const std::string& dir, const std::vector<std::string>& pictures);

// "" when the folder still holds what the fingerprint was made from;
// otherwise what differs, as a short phrase ("60_dials.json changed").
std::string sourcesDiffer(const std::string& dir, const SourceFingerprint& made);

}  // namespace kh
