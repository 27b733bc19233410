#pragma once
// Reads back the CBOR that nlohmann::json::to_cbor writes (the compiled
// content keeps rules so) into the same JSON value from_cbor would give,
// numbers of the same kinds included, built in place: no parser objects, no
// copies of the tree, and object members taken in the sorted order they
// were written in.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace kh {

// Fills out (which should be null) with the one value of the bytes; what is
// wrong with them ("truncated at byte 12", "unexpected byte 0xc2 at byte 3"),
// or "" when they are one whole value.
std::string readCbor(const std::uint8_t* bytes, std::size_t size, nlohmann::json& out);

}  // namespace kh
