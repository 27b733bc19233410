// The compiled content's CBOR reader gives back what nlohmann's own writer
// put in, value for value and number kind for number kind, and names what is
// wrong with bytes that are not one whole value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/cbor_reader.h"

namespace kh {
namespace {

using nlohmann::json;

// The value with the kind of every number spelled out: == takes 1u and 1 as equal.
std::string typed(const json& j) {
    switch (j.type()) {
        case json::value_t::number_unsigned: return "u" + j.dump();
        case json::value_t::number_integer: return "i" + j.dump();
        // dump writes NaN as null, so it is given a word of its own.
        case json::value_t::number_float: return std::isnan(j.get<double>()) ? "fNaN" : "f" + j.dump();
        case json::value_t::array: {
            std::string s = "[";
            for (const json& v : j) s += typed(v) + ",";
            return s + "]";
        }
        case json::value_t::object: {
            std::string s = "{";
            // Keys go through dump for their quotes and escapes, so a key holding a colon or a
            // comma cannot be mistaken for structure.
            for (auto& [k, v] : j.items()) s += json(k).dump() + ":" + typed(v) + ",";
            return s + "}";
        }
        default: return j.dump();
    }
}

std::string read(const std::vector<std::uint8_t>& bytes, json& out) { return readCbor(bytes.data(), bytes.size(), out); }

TEST(CborReader, ReadsBackEveryValueAsFromCborDoes) {
    json many = json::object();
    for (int i = 0; i < 300; ++i) many["k" + std::to_string(1000 + i)] = i - 150;
    // The numbers and lengths lie on both sides of the points where CBOR's head grows: 23 fits in
    // the first byte, 24 needs one more, 256 two, 65536 four and 4294967296 eight. A negative n is
    // stored as -1 - n, so -24 and -25 straddle the first step.
    const std::vector<json> cases = {
        nullptr, true, false, 0, 23, 24, 255, 256, 65535, 65536, 4294967296ull,
        std::numeric_limits<std::uint64_t>::max(), -1, -24, -25, -256, -257, -65537, -4294967297ll,
        std::numeric_limits<std::int64_t>::min(), 0.5, -2.25, 0.1, 1e300, -0.0, 3.4e38,
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), "", "é ✓", std::string(23, 'a'), std::string(24, 'b'),
        std::string(256, 'c'), std::string(70000, 'd'), json::array(), json::object(),
        json::parse(R"({"walls": {"order": [1, 2, -3.5], "names": ["a", {"b": [[], {}]}]}, "z": null})"), many,
        json(std::vector<int>(70000, 7)),
    };
    for (const json& j : cases) {
        const std::vector<std::uint8_t> bytes = json::to_cbor(j);
        json got;
        EXPECT_EQ(read(bytes, got), "") << j.dump().substr(0, 80);
        // Compared with from_cbor's result and not with j, because CBOR does not keep whether a
        // non-negative integer was signed: the case 23 is i23 in j and u23 once read back.
        EXPECT_EQ(typed(got), typed(json::from_cbor(bytes))) << j.dump().substr(0, 80);
    }
}

TEST(CborReader, NamesWhatIsWrongAndWhere) {
    // A count is held against the bytes left before any item is read: {0x82, 0x01} promises two
    // items with one byte left and is refused at byte 1, and the count of 2^64 - 1 is refused
    // right after its nine-byte head.
    const std::vector<std::pair<std::vector<std::uint8_t>, std::string>> cases = {
        {{}, "truncated at byte 0"},
        {{0x19, 0x01}, "truncated at byte 1"},
        {{0x63, 'a', 'b'}, "truncated at byte 1"},
        {{0x82, 0x01}, "truncated at byte 1"},
        {{0x9b, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, "truncated at byte 9"},
        {{0x01, 0x02}, "bytes after the value at byte 1"},
        {{0xa1, 0x01, 0x02}, "key that is not a text at byte 1"},
        {{0x81, 0xc2, 0x40}, "unexpected byte 0xc2 at byte 1"},
        {{0x1c}, "unexpected byte 0x1c at byte 0"},
        {{0xf7}, "unexpected byte 0xf7 at byte 0"},
    };
    for (auto& [bytes, said] : cases) {
        json got;
        EXPECT_EQ(read(bytes, got), said);
    }
    // 0x81 opens a list of one, so this is 600 lists around a 0: a whole value, wrong in nothing
    // but its depth.
    std::vector<std::uint8_t> deep(600, 0x81);
    deep.push_back(0x00);
    json got;
    EXPECT_EQ(read(deep, got), "nested too deep");
}

}  // namespace
}  // namespace kh
