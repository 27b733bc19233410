/*
 * Decodes one CBOR value into a JSON value. readCbor drives it: value() takes an item's first
 * byte, splits it into a kind and a small number, and calls itself for the contents of arrays and
 * maps. The helpers read through one shared cursor that moves forward, so the order of the calls
 * is the order of the bytes. A fault at any depth is thrown as Bad and becomes readCbor's returned
 * message.
 */
#include "platform/cbor_reader.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <nlohmann/json.hpp>

namespace kh {
namespace {

// Carries a fault's message out of however many nested value() calls are open; readCbor catches
// it, so it does not reach the caller.
struct Bad {
    std::string what;
};

class CborReader {
public:
    CborReader(const std::uint8_t* p, std::size_t n) : start_(p), p_(p), end_(p + n) {}

    // Replaces out with the item at the cursor and leaves the cursor just past it. depth counts
    // the containers around the item, so one inside 513 of them is refused.
    void value(nlohmann::json& out, int depth) {
        // As deep as nlohmann's own reader would go before the stack does.
        if (depth > 512) fail("nested too deep");
        const std::size_t at = offset();
        const std::uint8_t initial = byte();
        const std::uint8_t minor = initial & 0x1F;
        // The top three bits are the kind and the low five the minor number: 0x83 is kind 4 with
        // minor 3, an array of three items. Byte strings (2) and tags (6) end in the default case.
        switch (initial >> 5) {
            case 0: out = argument(minor, at); return;
            case 1: {
                // Byte 0x20 holds n = 0 and gives -1; bytes 0x38 0x63 hold n = 99 and give -100.
                const std::uint64_t n = argument(minor, at);
                // from_cbor keeps -1 - n as a signed number, wrapping as it does.
                out = static_cast<std::int64_t>(-1) - static_cast<std::int64_t>(n);
                return;
            }
            case 3: {
                const std::size_t n = length(minor, at);
                out = std::string(reinterpret_cast<const char*>(take(n)), n);
                return;
            }
            case 4: {
                const std::size_t n = length(minor, at);
                out = nlohmann::json(nlohmann::json::value_t::array);
                // Made from its kind: json::array() would bring in the initializer-list machinery.
                auto& items = *out.get_ptr<nlohmann::json::array_t*>();
                // Sized once, before any item is read, so the references handed to value() stay
                // good while the nested items are built in place.
                items.resize(n);
                for (nlohmann::json& item : items) value(item, depth + 1);
                return;
            }
            case 5: {
                const std::size_t n = length(minor, at);
                out = nlohmann::json(nlohmann::json::value_t::object);
                auto& members = *out.get_ptr<nlohmann::json::object_t*>();
                for (std::size_t i = 0; i < n; ++i) {
                    const std::size_t keyAt = offset();
                    const std::uint8_t k = byte();
                    if ((k >> 5) != 3) fail("key that is not a text at byte " + std::to_string(keyAt));
                    const std::size_t kn = length(k & 0x1F, keyAt);
                    std::string key(reinterpret_cast<const char*>(take(kn)), kn);
                    // Written sorted, each member goes last; a key given twice keeps its last value.
                    auto it = members.emplace_hint(members.end(), std::move(key), nullptr);
                    // For a repeated key the iterator is that of the member already there, and
                    // value() overwrites it.
                    value(it->second, depth + 1);
                }
                return;
            }
            case 7: simple(initial, out, at); return;
            default: fail(unexpected(initial, at));
        }
    }

    std::size_t offset() const { return static_cast<std::size_t>(p_ - start_); }
    bool atEnd() const { return p_ == end_; }

private:
    [[noreturn]] static void fail(std::string what) { throw Bad{std::move(what)}; }

    static std::string unexpected(std::uint8_t b, std::size_t at) {
        static constexpr char kHex[] = "0123456789abcdef";
        return std::string("unexpected byte 0x") + kHex[b >> 4] + kHex[b & 0xF] + " at byte " + std::to_string(at);
    }

    std::uint8_t byte() { return *take(1); }

    const std::uint8_t* take(std::size_t n) {
        // Compares with what is left instead of moving the pointer first, so a huge n cannot carry
        // it past the end. The cursor stays put on failure, and the message gives its place.
        if (static_cast<std::size_t>(end_ - p_) < n) fail("truncated at byte " + std::to_string(offset()));
        const std::uint8_t* at = p_;
        p_ += n;
        return at;
    }

    // The first byte is the highest: 0x01 0x2C gives 1 * 256 + 44 = 300.
    std::uint64_t bigEndian(int n) {
        const std::uint8_t* b = take(static_cast<std::size_t>(n));
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | b[i];
        return v;
    }

    // A minor below 24 is the number itself; 24 to 27 say it follows in 1, 2, 4 or 8 bytes. The
    // rest, indefinite lengths (31) among them, are refused. at must be the offset of the item's
    // first byte, which the message quotes.
    std::uint64_t argument(std::uint8_t minor, std::size_t at) {
        if (minor < 24) return minor;
        switch (minor) {
            case 24: return bigEndian(1);
            case 25: return bigEndian(2);
            case 26: return bigEndian(4);
            case 27: return bigEndian(8);
            default: fail(unexpected(static_cast<std::uint8_t>(start_[at]), at));
        }
    }

    // A count of things to come, each at least a byte long.
    std::size_t length(std::uint8_t minor, std::size_t at) {
        const std::uint64_t n = argument(minor, at);
        // Checked before anything is allocated: a count of a million in a ten-byte input fails
        // here and not in resize(). It also means the cast below loses nothing.
        if (n > static_cast<std::uint64_t>(end_ - p_)) fail("truncated at byte " + std::to_string(offset()));
        return static_cast<std::size_t>(n);
    }

    void simple(std::uint8_t initial, nlohmann::json& out, std::size_t at) {
        switch (initial) {
            case 0xF4: out = false; return;
            case 0xF5: out = true; return;
            case 0xF6: out = nullptr; return;
            case 0xF9: out = half(static_cast<std::uint16_t>(bigEndian(2))); return;
            case 0xFA: {
                const auto bits = static_cast<std::uint32_t>(bigEndian(4));
                float f;
                std::memcpy(&f, &bits, 4);
                out = static_cast<double>(f);
                return;
            }
            case 0xFB: {
                const std::uint64_t bits = bigEndian(8);
                double d;
                std::memcpy(&d, &bits, 8);
                out = d;
                return;
            }
            default: fail(unexpected(initial, at));
        }
    }

    // IEEE half precision, as from_cbor widens it.
    static double half(std::uint16_t h) {
        // 0x3E00 has exp 15 and mant 512, so (512 + 1024) * 2^(15 - 25) = 1.5. With exp 0 there is
        // no implied 1024, and exp 31 holds infinity and NaN.
        const unsigned exp = (h >> 10) & 0x1F, mant = h & 0x3FF;
        const double v = exp == 0    ? std::ldexp(mant, -24)
                         : exp != 31 ? std::ldexp(mant + 1024, static_cast<int>(exp) - 25)
                         : mant == 0 ? std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::quiet_NaN();
        return (h & 0x8000) ? -v : v;
    }

    // The bytes are borrowed and must outlive the reader; start_ <= p_ <= end_ holds throughout.
    const std::uint8_t* start_;
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

}  // namespace

std::string readCbor(const std::uint8_t* bytes, std::size_t size, nlohmann::json& out) {
    CborReader r(bytes, size);
    try {
        // On a fault out may be left partly filled, so it counts only when the returned text is
        // empty. Empty input fails as truncated at byte 0.
        r.value(out, 0);
        if (!r.atEnd()) return "bytes after the value at byte " + std::to_string(r.offset());
    } catch (const Bad& b) {
        return b.what;
    }
    return "";
}

}  // namespace kh
