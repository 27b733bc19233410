#pragma once
// The content compiled by the build (keyhole_make_content) into one binary
// file the game loads without parsing JSON or reading pictures: everything a
// ContentLibrary holds, checked when it was made.
//
// The file: a header of 40 bytes (magic "KHCONTNT", format version, length
// of the fingerprint, length of the body, checksum of fingerprint and body),
// the fingerprint of the sources it was made from (platform/content_sources.h),
// then the body: the table of sources, the index of the classes (name,
// source, behaviour and length of each, in name order), the classes
// themselves, hints, top-level rules (CBOR) and picture sizes. A library reads
// the index at load and a class when it is first asked for.
// Numbers are little-endian; sources of classes and rules are kept relative
// to the content folder, so they read as a JSON load of that folder would.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/content.h"
#include "platform/content_sources.h"

namespace kh {

inline constexpr const char* kCompiledContentName = "content.khc";
inline constexpr std::uint32_t kCompiledContentVersion = 2;

struct CompiledContent {
    // What is wrong with the bytes as a compiled file ("not a compiled
    // content file", "truncated", "damaged (checksum)", "format version 3,
    // this game reads 1"); "" when they are whole. On success, sources is
    // the fingerprint and the body is read into lib (which must be empty),
    // with sources of classes and rules made relative to DIR again; the
    // classes stay unread in BYTES, which the library keeps.
    static std::string read(CompiledBytes bytes, const std::string& dir, ContentLibrary& lib,
                            SourceFingerprint& sources);
    // Reads the body of one class (all but its name, source and behaviour)
    // into c; what is wrong with it, or "".
    static std::string readClass(std::string_view body, ClipClass& c);
    // The bytes of the compiled file for a library loaded from DIR.
    static std::string write(const ContentLibrary& lib, const std::string& dir, const SourceFingerprint& sources);
};

}  // namespace kh
