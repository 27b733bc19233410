/*
 * Turns a loaded ContentLibrary into one string of bytes and back. Writer and Reader mirror each
 * other: each write function has a read counterpart that must take the same fields in the same
 * order, since the stream carries no field names. CompiledContent::write joins header, fingerprint
 * and body; read checks magic, version, lengths and checksum before it decodes content, then fills
 * the library but leaves class bodies as views into the bytes, which readClass decodes one at a
 * time. Inside the readers bad bytes are exceptions; readingPart turns them into one line of text,
 * where "" means success.
 */
#include "platform/compiled_content.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/cbor_reader.h"

namespace kh {
namespace {

// Eight characters without a closing zero, so it is copied and compared by sizeof and memcmp, not
// as a C string.
constexpr char kMagic[8] = {'K', 'H', 'C', 'O', 'N', 'T', 'N', 'T'};
// 8 bytes of magic, two u32 (version, flags) and three u64 (two lengths, checksum): 8 + 8 + 24. A
// change to the header in write() must change this too.
constexpr std::size_t kHeaderSize = 40;

// Little-endian numbers, texts as length and bytes.
class Writer {
public:
    void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void u32(std::uint32_t v) { fixed(v, 4); }
    void u64(std::uint64_t v) { fixed(v, 8); }
    // Small numbers in few bytes: seven bits a byte, the high bit saying more follow.
    void varint(std::uint64_t v) {
        // The cast keeps the low eight bits, of which the top one is forced on. 300 gives 0xAC
        // (its low seven bits, 44, plus 0x80), then 300 >> 7 = 2 as the last byte.
        for (; v >= 0x80; v >>= 7) u8(static_cast<std::uint8_t>(v | 0x80));
        u8(static_cast<std::uint8_t>(v));
    }
    void i32(std::int32_t v) { i64(v); }
    // Folds the sign into the lowest bit so that small negatives stay short: 0, -1, 1, -2 become
    // 0, 1, 2, 3. Written plainly as unsigned, -1 would take ten bytes.
    void i64(std::int64_t v) { varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63)); }
    // A whole number (most coordinates) as a varint with its low bit clear;
    // anything else as a set bit and the eight bytes of the double.
    void f64(double v) {
        // The range test comes first because converting a NaN, an infinity or a huge double to
        // int64 is undefined; a NaN fails both comparisons. Minus zero equals 0 but would lose its
        // sign as an integer, so it takes the eight-byte form.
        if (v >= -1e9 && v <= 1e9 && v == static_cast<double>(static_cast<std::int64_t>(v)) && !(v == 0 && std::signbit(v))) {
            const auto i = static_cast<std::int64_t>(v);
            // The sign is folded in as in i64, then one more shift clears the low bit: 3 becomes
            // 6, then 12; -1 becomes 1, then 2.
            varint(((static_cast<std::uint64_t>(i) << 1) ^ static_cast<std::uint64_t>(i >> 63)) << 1);
            return;
        }
        // Whole numbers come out even, so a leading 1 cannot be mistaken for one of them.
        u8(1);
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        u64(bits);
    }
    void text(const std::string& s) {
        varint(s.size());
        out_ += s;
    }
    void count(std::size_t n) { varint(n); }
    // Gives the buffer itself, so that callers can append raw bytes, ask for the length or move
    // the result out.
    std::string& bytes() { return out_; }

private:
    void fixed(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    std::string out_;
};

// Thrown when bytes run out, and also when a number read from them cannot be right, such as a
// source id beyond the table.
struct Truncated {};

// Walks over bytes it does not own; what view() and take() return points into them and lives no
// longer than they do. Reads move forward through take(), which holds the bounds check.
class Reader {
public:
    Reader(const char* p, std::size_t n) : p_(p), end_(p + n) {}
    std::uint8_t u8() { return static_cast<std::uint8_t>(*take(1)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(fixed(4)); }
    std::uint64_t u64() { return fixed(8); }
    std::uint64_t varint() {
        std::uint64_t v = 0;
        // Ten rounds at most, with shifts 0 to 63, which is enough for 64 bits. A tenth byte that
        // still says more follow is refused below.
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = u8();
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        throw Truncated{};
    }
    std::int32_t i32() { return static_cast<std::int32_t>(i64()); }
    std::int64_t i64() {
        const std::uint64_t z = varint();
        // Undoes the folding in Writer::i64: 3 gives 1 ^ -1 = -2, and 4 gives 2 ^ 0 = 2.
        return static_cast<std::int64_t>(z >> 1) ^ -static_cast<std::int64_t>(z & 1);
    }
    double f64() {
        const std::uint64_t z = varint();
        if (z == 1) {
            std::uint64_t bits = u64();
            double v;
            std::memcpy(&v, &bits, 8);
            return v;
        }
        // The first shift drops the marker bit, the next line undoes the sign folding: 12 gives 6,
        // then 3.
        const std::uint64_t zig = z >> 1;
        return static_cast<double>(static_cast<std::int64_t>(zig >> 1) ^ -static_cast<std::int64_t>(zig & 1));
    }
    std::string text() { return std::string(view()); }
    // A text left where it is.
    std::string_view view() {
        const std::size_t n = count();
        const char* s = take(n);
        return {s, n};
    }
    // A number of things (or bytes) to come, each at least a byte long.
    std::size_t count() {
        const std::uint64_t n = varint();
        // Checked before the number is used to size a vector, so a damaged count cannot ask for
        // more elements than there are bytes left.
        if (n > static_cast<std::uint64_t>(end_ - p_)) throw Truncated{};
        return static_cast<std::size_t>(n);
    }
    const char* take(std::size_t n) {
        // Compares n with what is left instead of moving the pointer first, since p_ + n could
        // already lie outside the buffer.
        if (static_cast<std::size_t>(end_ - p_) < n) throw Truncated{};
        const char* at = p_;
        p_ += n;
        return at;
    }
    bool atEnd() const { return p_ == end_; }

private:
    std::uint64_t fixed(int n) {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(take(static_cast<std::size_t>(n)));
        std::uint64_t v = 0;
        // Built by shifts, so the result does not depend on the byte order of the machine. The
        // bytes are read as unsigned because a negative char would smear ones over the higher
        // bits.
        for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(b[i]) << (8 * i);
        return v;
    }
    const char* p_;
    const char* end_;
};

// --- writing -------------------------------------------------------------

void writeColour(Writer& w, const std::optional<Colour>& c) {
    w.u8(c ? 1 : 0);
    if (!c) return;
    w.u8(c->r), w.u8(c->g), w.u8(c->b), w.u8(c->a);
}

void writeShape(Writer& w, const Shape& s) {
    // The number of the enumerator is part of the format: reordering Shape::Kind changes what
    // existing files mean unless kCompiledContentVersion goes up as well.
    w.u8(static_cast<std::uint8_t>(s.kind));
    w.f64(s.x), w.f64(s.y), w.f64(s.w), w.f64(s.h);
    writeColour(w, s.fill);
    writeColour(w, s.stroke);
    w.f64(s.strokeWidth), w.f64(s.radius);
    w.text(s.text);
    w.u8(s.bindText);
    w.f64(s.size);
    w.text(s.align);
    w.u8(s.hit);
    w.text(s.image);
    w.f64(s.imageWidth), w.f64(s.imageHeight);
}

// A std::map is walked in key order, and readVars counts on that order for its insertion hint.
void writeVars(Writer& w, const std::map<std::string, std::int64_t>& vars) {
    w.count(vars.size());
    for (auto& [k, v] : vars) w.text(k), w.i64(v);
}

void writeOverride(Writer& w, const ChildOverride& o) {
    // One bit for each optional field that is set: x and alpha alone give 2 | 16 = 18. Vars and
    // children need no bit, as a count of 0 says there are none.
    std::uint8_t has = (o.className ? 1 : 0) | (o.x ? 2 : 0) | (o.y ? 4 : 0) | (o.scale ? 8 : 0) |
                       (o.alpha ? 16 : 0) | (o.visible ? 32 : 0) | (o.text ? 64 : 0);
    w.u8(has);
    if (o.className) w.text(*o.className);
    if (o.x) w.f64(*o.x);
    if (o.y) w.f64(*o.y);
    if (o.scale) w.f64(*o.scale);
    if (o.alpha) w.f64(*o.alpha);
    if (o.visible) w.u8(*o.visible);
    if (o.text) w.text(*o.text);
    writeVars(w, o.vars);
    w.count(o.children.size());
    // Each nested override is written whole, its own children included, before the next name, so
    // the reader can recurse the same way.
    for (auto& [name, sub] : o.children) w.text(name), writeOverride(w, sub);
}

void writeChild(Writer& w, const ChildDef& d) {
    w.text(d.name);
    w.text(d.className);
    w.f64(d.x), w.f64(d.y), w.f64(d.scale), w.f64(d.alpha);
    w.u8(d.visible);
    w.i32(d.from), w.i32(d.to);
    w.text(d.text);
    writeVars(w, d.vars);
    w.count(d.overrides.size());
    for (auto& [name, o] : d.overrides) w.text(name), writeOverride(w, o);
}

// The leading byte tells a missing value (0) from a JSON null, which is a value like others and is
// written as CBOR.
void writeJson(Writer& w, const nlohmann::json* j) {
    w.u8(j ? 1 : 0);
    if (!j) return;
    std::vector<std::uint8_t> cbor = nlohmann::json::to_cbor(*j);
    w.count(cbor.size());
    w.bytes().append(reinterpret_cast<const char*>(cbor.data()), cbor.size());
}

// Where classes and rules came from, each once: a JSON file of the folder by
// its relative name, anything else as it was given.
class SourceTable {
public:
    SourceTable(const std::string& dir, const SourceFingerprint& sources) {
        // The key must be spelled just as ContentLibrary::loadJsonDirectory spells a source,
        // folder joined with name; otherwise the source is stored as given instead of relative.
        for (const SourceFile& f : sources)
            if (f.kind == SourceFile::Kind::Json) relative_[(std::filesystem::path(dir) / f.name).string()] = f.name;
    }
    std::uint32_t id(const std::string& source) {
        // The next free id is the number of sources so far; emplace ignores it when the source is
        // known. Sources a, b, a get 0, 1, 0.
        auto [it, added] = ids_.emplace(source, static_cast<std::uint32_t>(order_.size()));
        if (added) order_.push_back(source);
        return it->second;
    }
    // To be called after the last id(), since a source first seen later would be missing from the
    // written table.
    void write(Writer& w) const {
        w.count(order_.size());
        for (const std::string& s : order_) {
            auto rel = relative_.find(s);
            w.u8(rel != relative_.end());
            w.text(rel != relative_.end() ? rel->second : s);
        }
    }

private:
    std::map<std::string, std::string> relative_;
    std::map<std::string, std::uint32_t> ids_;
    // The place in this list is the id, so order_[ids_[s]] is s.
    std::vector<std::string> order_;
};

void writeFingerprint(Writer& w, const SourceFingerprint& sources) {
    w.count(sources.size());
    for (const SourceFile& f : sources) {
        w.u8(static_cast<std::uint8_t>(f.kind));
        w.text(f.name);
        w.u64(f.size), w.i64(f.changedNs), w.u64(f.hash);
    }
}

// --- reading -------------------------------------------------------------

std::optional<Colour> readColour(Reader& r) {
    if (!r.u8()) return std::nullopt;
    Colour c;
    c.r = r.u8(), c.g = r.u8(), c.b = r.u8(), c.a = r.u8();
    return c;
}

Shape readShape(Reader& r) {
    Shape s;
    s.kind = static_cast<Shape::Kind>(r.u8());
    s.x = r.f64(), s.y = r.f64(), s.w = r.f64(), s.h = r.f64();
    s.fill = readColour(r);
    s.stroke = readColour(r);
    s.strokeWidth = r.f64(), s.radius = r.f64();
    s.text = r.text();
    s.bindText = r.u8();
    s.size = r.f64();
    s.align = r.text();
    s.hit = r.u8();
    s.image = r.text();
    s.imageWidth = r.f64(), s.imageHeight = r.f64();
    return s;
}

void readVars(Reader& r, std::map<std::string, std::int64_t>& vars) {
    for (std::size_t n = r.count(); n > 0; --n) {
        std::string k = r.text();
        // The key is read in a statement of its own because the order in which arguments are
        // evaluated is not fixed. Keys arrive sorted, so the hint at the end makes each insertion
        // cheap; a wrong hint would cost only time.
        vars.emplace_hint(vars.end(), std::move(k), r.i64());
    }
}

ChildOverride readOverride(Reader& r) {
    ChildOverride o;
    const std::uint8_t has = r.u8();
    if (has & 1) o.className = r.text();
    if (has & 2) o.x = r.f64();
    if (has & 4) o.y = r.f64();
    if (has & 8) o.scale = r.f64();
    if (has & 16) o.alpha = r.f64();
    if (has & 32) o.visible = r.u8() != 0;
    if (has & 64) o.text = r.text();
    readVars(r, o.vars);
    for (std::size_t n = r.count(); n > 0; --n) {
        // Read before the call below, which consumes the override that follows the name.
        std::string name = r.text();
        o.children.emplace_hint(o.children.end(), std::move(name), readOverride(r));
    }
    return o;
}

ChildDef readChild(Reader& r) {
    ChildDef d;
    d.name = r.text();
    d.className = r.text();
    d.x = r.f64(), d.y = r.f64(), d.scale = r.f64(), d.alpha = r.f64();
    d.visible = r.u8();
    d.from = r.i32(), d.to = r.i32();
    d.text = r.text();
    readVars(r, d.vars);
    for (std::size_t n = r.count(); n > 0; --n) {
        std::string name = r.text();
        d.overrides.emplace_hint(d.overrides.end(), std::move(name), readOverride(r));
    }
    return d;
}

struct BadRules {
    std::string what;
};

// Returns null when the value was absent. A value that does not parse throws BadRules with the
// parser's own words, so the message differs from that for missing bytes.
std::shared_ptr<const nlohmann::json> readJson(Reader& r) {
    if (!r.u8()) return nullptr;
    const std::size_t n = r.count();
    const auto* p = reinterpret_cast<const std::uint8_t*>(r.take(n));
    auto value = std::make_shared<nlohmann::json>();
    std::string problem = readCbor(p, n, *value);
    if (!problem.empty()) throw BadRules{std::move(problem)};
    return value;
}

SourceFingerprint readFingerprint(Reader& r) {
    SourceFingerprint out(r.count());
    for (SourceFile& f : out) {
        f.kind = static_cast<SourceFile::Kind>(r.u8());
        f.name = r.text();
        f.size = r.u64(), f.changedNs = r.i64(), f.hash = r.u64();
    }
    return out;
}

// Runs a read of PART ("class", "body"): bytes that end too soon or rules
// that do not parse are what is wrong with it, in one line.
template <class Read>
std::string readingPart(const char* part, Read&& read) {
    // Gives "damaged (class cut short)", for instance. Exceptions of other types pass through.
    try {
        return read();
    } catch (const Truncated&) {
        return std::string("damaged (") + part + " cut short)";
    } catch (const BadRules& e) {
        return "damaged (rules: " + e.what + ")";
    }
}

}  // namespace

std::string CompiledContent::write(const ContentLibrary& lib, const std::string& dir, const SourceFingerprint& sources) {
    SourceTable table(dir, sources);
    Writer body;
    // The index, then the classes it points to one after the other.
    const auto& classes = lib.classes();
    body.count(classes.size());
    std::vector<std::string> bodies;
    // Bodies wait here because the index, with the length of each, has to come before the first of
    // them.
    bodies.reserve(classes.size());
    // Name order is part of the format: read() refuses other orders, and the library finds classes
    // by binary search.
    for (auto& [name, c] : classes) {
        Writer one;
        one.i32(c.frames);
        one.count(c.labels.size());
        for (auto& [label, frame] : c.labels) one.text(label), one.i32(frame);
        one.count(c.art.size());
        for (const ArtLayer& layer : c.art) {
            one.i32(layer.from), one.i32(layer.to);
            one.count(layer.shapes.size());
            for (const Shape& s : layer.shapes) writeShape(one, s);
        }
        one.count(c.children.size());
        for (const ChildDef& d : c.children) writeChild(one, d);
        one.u8(c.autoplay);
        one.text(c.note);
        writeJson(one, c.rules.get());
        // Name, source and behaviour go into the index rather than the body, so a library can list
        // classes by behaviour without decoding them.
        body.text(c.name);
        body.count(table.id(c.source));
        body.text(c.behaviour);
        body.count(one.bytes().size());
        bodies.push_back(std::move(one.bytes()));
    }
    // Must follow the order of the index, as only the lengths there say where each body starts.
    for (const std::string& b : bodies) body.bytes() += b;
    body.count(lib.hints_.size());
    for (const PuzzleHint& h : lib.hints_) {
        body.i32(h.puzzle);
        for (const std::string* s : {&h.room, &h.title, &h.nudge, &h.hint, &h.answer}) body.text(*s);
    }
    body.count(lib.rules_.size());
    for (auto& [section, value] : lib.rules_) {
        body.text(section);
        body.count(table.id(lib.rulesSource(section)));
        writeJson(body, value.get());
    }
    body.count(lib.checkedPictures_.size());
    for (auto& [picture, size] : lib.checkedPictures_) body.text(picture), body.f64(size.first), body.f64(size.second);
    // The table of sources goes first, though it is filled while the rest is written.
    Writer tail;
    table.write(tail);
    tail.bytes() += body.bytes();

    Writer print;
    writeFingerprint(print, sources);
    // Exactly the bytes the checksum covers; the header is outside it.
    std::string covered = print.bytes() + tail.bytes();

    Writer out;
    out.bytes().append(kMagic, sizeof kMagic);
    out.u32(kCompiledContentVersion);
    out.u32(0);  // no flags yet
    out.u64(print.bytes().size());
    out.u64(tail.bytes().size());
    out.u64(contentHash(covered));
    out.bytes() += covered;
    // bytes() returns a reference, so without the move the whole file would be copied.
    return std::move(out.bytes());
}

// Expects c with name, source and behaviour filled in from the index. After an error c may be half
// filled and should be dropped.
std::string CompiledContent::readClass(std::string_view body, ClipClass& c) {
    return readingPart("class", [&]() -> std::string {
        Reader r(body.data(), body.size());
        c.frames = r.i32();
        for (std::size_t l = r.count(); l > 0; --l) {
            std::string label = r.text();
            c.labels.emplace_hint(c.labels.end(), std::move(label), r.i32());
        }
        c.art.resize(r.count());
        for (ArtLayer& layer : c.art) {
            layer.from = r.i32(), layer.to = r.i32();
            const std::size_t shapes = r.count();
            layer.shapes.reserve(shapes);
            for (std::size_t s = 0; s < shapes; ++s) layer.shapes.push_back(readShape(r));
        }
        const std::size_t children = r.count();
        c.children.reserve(children);
        for (std::size_t s = 0; s < children; ++s) c.children.push_back(readChild(r));
        c.autoplay = r.u8();
        c.note = r.text();
        c.rules = readJson(r);
        // Bytes left over mean that the writer and this reader disagree about the layout, even if
        // each field seemed to read well.
        if (!r.atEnd()) return "damaged (class longer than its content)";
        return "";
    });
}

std::string CompiledContent::read(CompiledBytes compiled, const std::string& dir, ContentLibrary& lib,
                                  SourceFingerprint& sources) {
    const std::string_view bytes = compiled.view;
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return "not a compiled content file (no KHCONTNT at its start)";
    if (bytes.size() < kHeaderSize) return "truncated (header cut short)";
    // Covers exactly the 32 bytes read below, so it cannot throw here, where readingPart is not
    // yet around to catch it.
    Reader header(bytes.data() + sizeof kMagic, kHeaderSize - sizeof kMagic);
    const std::uint32_t version = header.u32();
    header.u32();
    const std::uint64_t printSize = header.u64(), bodySize = header.u64(), checksum = header.u64();
    // Tested before the lengths, since another version may give the rest of the file a different
    // meaning.
    if (version != kCompiledContentVersion)
        return "format version " + std::to_string(version) + ", this game reads version " +
               std::to_string(kCompiledContentVersion);
    const std::uint64_t have = bytes.size() - kHeaderSize;
    // Each length is held against what is left before the sum counts, so a sum that wraps around
    // cannot pass. With 100 bytes, a fingerprint of 30 and a body of 80 it says "100 of 110"; with
    // a body of 60 the last 10 are "bytes after its end".
    if (printSize > have || bodySize > have - printSize || printSize + bodySize != have)
        return printSize + bodySize > have ? "truncated (" + std::to_string(have) + " of " +
                                                 std::to_string(printSize + bodySize) + " bytes after the header)"
                                           : "damaged (bytes after its end)";
    const std::string_view covered(bytes.data() + kHeaderSize, have);
    if (contentHash(covered) != checksum) return "damaged (checksum does not match)";
    if (!lib.holdsNothing()) return "not loaded into a library that has content already";
    // From here on a failure can leave lib partly filled, so a caller should pass a library it can
    // throw away.
    return readingPart("body", [&]() -> std::string {
        Reader print(covered.data(), printSize);
        sources = readFingerprint(print);
        if (!print.atEnd()) return "damaged (fingerprint longer than said)";
        Reader r(covered.data() + printSize, bodySize);
        std::vector<std::string> table(r.count());
        for (std::string& s : table) {
            const bool relative = r.u8();
            s = r.text();
            if (relative) s = (std::filesystem::path(dir) / s).string();
        }
        auto source = [&](std::uint32_t id) -> const std::string& {
            // An id outside the table is reported like missing bytes.
            if (id >= table.size()) throw Truncated{};
            return table[id];
        };
        // The index alone: each class is read from its bytes when first asked for.
        std::vector<ContentLibrary::PackedClass> packed(r.count());
        std::vector<std::size_t> lengths(packed.size());
        for (std::size_t i = 0; i < packed.size(); ++i) {
            ContentLibrary::PackedClass& p = packed[i];
            p.name = r.view();
            // Strictly ascending, so two classes of the same name are refused too.
            if (i > 0 && !(packed[i - 1].name < p.name)) return "damaged (classes out of order)";
            // Read with varint() because an id is not a number of things to come, so the limit in
            // count() has no meaning for it.
            p.source = static_cast<std::uint32_t>(r.varint());
            if (p.source >= table.size()) throw Truncated{};
            p.behaviour = r.view();
            lengths[i] = r.count();
        }
        // Each length was only compared with the bytes left at its place in the index; take() now
        // checks them one after the other, and so their sum.
        for (std::size_t i = 0; i < packed.size(); ++i) packed[i].body = std::string_view(r.take(lengths[i]), lengths[i]);
        lib.packed_ = std::move(packed);
        // Copied, not moved: the rules further down still look up their sources in table.
        lib.packedSources_ = table;
        // Names, behaviours and bodies in packed_ are views, so the library must hold on to the
        // bytes behind them.
        lib.packedBytes_ = std::move(compiled.kept);
        lib.packedFile_ = (std::filesystem::path(dir) / kCompiledContentName).string();
        lib.hints_.resize(r.count());
        for (PuzzleHint& h : lib.hints_) {
            h.puzzle = r.i32();
            for (std::string* s : {&h.room, &h.title, &h.nudge, &h.hint, &h.answer}) *s = r.text();
        }
        for (std::size_t n = r.count(); n > 0; --n) {
            std::string section = r.text();
            lib.rulesSources_[section] = source(static_cast<std::uint32_t>(r.varint()));
            lib.rules_[section] = readJson(r);
        }
        for (std::size_t n = r.count(); n > 0; --n) {
            std::string picture = r.text();
            const double w = r.f64(), h = r.f64();
            // Inserted first, because the next line moves the name away.
            lib.placedPictures_.insert(picture);
            lib.checkedPictures_[std::move(picture)] = {w, h};
        }
        if (!r.atEnd()) return "damaged (body longer than its content)";
        return "";
    });
}

}  // namespace kh
