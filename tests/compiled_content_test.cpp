// The content compiled at build time: it holds exactly what the JSON load
// gives (the whole real content compared field by field), a damaged or stale
// file is refused with one line and the JSON is loaded instead, and the game
// plays the walkthrough from it exactly as from the JSON.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/compiled_content.h"
#include "platform/content.h"
#include "platform/content_sources.h"
#include "run_binary.h"

namespace kh {

// Exact on the four channels, alpha included, so colours that differ by one step in alpha count as
// different. It stands in kh rather than in the unnamed namespace below so that templates
// comparing kh types can find it through its arguments.
bool operator==(const Colour& a, const Colour& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

namespace {

namespace fs = std::filesystem;

// Every difference between two libraries, as "class X: what" lines.
class Differences {
public:
    // One T for both sides, so the two values must have the same type. A mismatch is recorded
    // instead of asserted, which lets one run gather the differences of two whole libraries before
    // a test looks at lines.
    template <class T>
    void field(const std::string& where, const char* name, const T& a, const T& b) {
        // Asks only for ==, so a type without != will do. A double that is NaN on both sides would
        // be reported, since NaN is not equal to itself.
        if (!(a == b)) lines.push_back(where + ": " + name + " differs");
    }

    void shape(const std::string& w, const Shape& a, const Shape& b) {
        field(w, "kind", a.kind, b.kind);
        // The four numbers go in as one value, so a shape that is both moved and resized gives a
        // single line. They are compared without tolerance: a double has to come back from the
        // file exactly as it went in.
        field(w, "box", std::vector<double>{a.x, a.y, a.w, a.h}, std::vector<double>{b.x, b.y, b.w, b.h});
        field(w, "fill", a.fill, b.fill);
        field(w, "stroke", a.stroke, b.stroke);
        field(w, "stroke width", a.strokeWidth, b.strokeWidth);
        field(w, "radius", a.radius, b.radius);
        field(w, "text", a.text, b.text);
        field(w, "bind", a.bindText, b.bindText);
        field(w, "size", a.size, b.size);
        field(w, "align", a.align, b.align);
        field(w, "hit", a.hit, b.hit);
        field(w, "image", a.image, b.image);
        field(w, "picture size", std::pair{a.imageWidth, a.imageHeight}, std::pair{b.imageWidth, b.imageHeight});
    }

    // Calls overrides for its own children, which calls back here for each name both sides have,
    // so nesting of any depth is followed. The path in w grows on the way down, as in "class Room,
    // child knob, override left: x differs".
    void override(const std::string& w, const ChildOverride& a, const ChildOverride& b) {
        field(w, "class", a.className, b.className);
        field(w, "x", a.x, b.x);
        field(w, "y", a.y, b.y);
        field(w, "scale", a.scale, b.scale);
        field(w, "alpha", a.alpha, b.alpha);
        field(w, "visible", a.visible, b.visible);
        field(w, "text", a.text, b.text);
        field(w, "vars", a.vars, b.vars);
        overrides(w, a.children, b.children);
    }

    void overrides(const std::string& w, const std::map<std::string, ChildOverride>& a,
                   const std::map<std::string, ChildOverride>& b) {
        // A name found on one side alone shows up here, as both key lists come out of the maps in
        // sorted order. The loop below can then skip such names, and its count check keeps b.at
        // from throwing.
        field(w, "overridden children", keys(a), keys(b));
        for (auto& [name, o] : a)
            if (b.count(name)) override(w + ", override " + name, o, b.at(name));
    }

    void child(const std::string& w, const ChildDef& a, const ChildDef& b) {
        field(w, "name", a.name, b.name);
        field(w, "class", a.className, b.className);
        // Position, scale and alpha are one entry, so the line says that the placing differs but
        // not which of the four numbers did.
        field(w, "place", std::vector<double>{a.x, a.y, a.scale, a.alpha}, std::vector<double>{b.x, b.y, b.scale, b.alpha});
        field(w, "visible", a.visible, b.visible);
        field(w, "frames", std::pair{a.from, a.to}, std::pair{b.from, b.to});
        field(w, "text", a.text, b.text);
        field(w, "vars", a.vars, b.vars);
        overrides(w, a.overrides, b.overrides);
    }

    void clipClass(const ClipClass& a, const ClipClass& b) {
        const std::string w = "class " + a.name;
        field(w, "name", a.name, b.name);
        field(w, "source", a.source, b.source);
        field(w, "frames", a.frames, b.frames);
        field(w, "labels", a.labels, b.labels);
        field(w, "autoplay", a.autoplay, b.autoplay);
        field(w, "note", a.note, b.note);
        field(w, "behaviour", a.behaviour, b.behaviour);
        // Rules are held by pointer, and comparing the pointers would compare addresses. Presence
        // is compared first and the values only when both sides have them, so nothing null is
        // dereferenced.
        field(w, "has rules", a.rules != nullptr, b.rules != nullptr);
        if (a.rules && b.rules) field(w, "rules", *a.rules, *b.rules);
        field(w, "art layers", a.art.size(), b.art.size());
        // Goes only as far as the shorter list, as the size line above has already reported a
        // difference in length. With 3 layers against 2 there is one "art layers" line, and layers
        // 0 and 1 are still compared.
        for (std::size_t i = 0; i < std::min(a.art.size(), b.art.size()); ++i) {
            const std::string lw = w + ", layer " + std::to_string(i);
            field(lw, "frames", std::pair{a.art[i].from, a.art[i].to}, std::pair{b.art[i].from, b.art[i].to});
            field(lw, "shapes", a.art[i].shapes.size(), b.art[i].shapes.size());
            for (std::size_t s = 0; s < std::min(a.art[i].shapes.size(), b.art[i].shapes.size()); ++s)
                shape(lw + ", shape " + std::to_string(s), a.art[i].shapes[s], b.art[i].shapes[s]);
        }
        field(w, "children", a.children.size(), b.children.size());
        // Children are paired by position and not by name, so two that swapped places are reported
        // even though the same names are present. The path carries the name from side a.
        for (std::size_t i = 0; i < std::min(a.children.size(), b.children.size()); ++i)
            child(w + ", child " + a.children[i].name, a.children[i], b.children[i]);
    }

    // The top-level rules compared: the library lists none, the test names them.
    std::vector<std::string> sections;

    // Side a leads: paths are named after it and its classes drive the loop. Rules are compared
    // only for the names put into sections beforehand; with that list empty, a difference in
    // top-level rules goes unseen.
    void library(const ContentLibrary& a, const ContentLibrary& b) {
        field("content", "class names", keys(a.classes()), keys(b.classes()));
        // A class that b lacks gives null here and is passed over, the line for the class names
        // having reported it. Going through find and classes also makes a compiled library read
        // its class bodies, so the bodies are compared and not the index alone.
        for (auto& [name, c] : a.classes())
            if (const ClipClass* other = b.find(name)) clipClass(c, *other);
        field("content", "hints", a.hints().size(), b.hints().size());
        for (std::size_t i = 0; i < std::min(a.hints().size(), b.hints().size()); ++i) {
            const PuzzleHint &x = a.hints()[i], &y = b.hints()[i];
            field("hint " + std::to_string(i), "texts", std::vector{x.room, x.title, x.nudge, x.hint, x.answer},
                  std::vector{y.room, y.title, y.nudge, y.hint, y.answer});
            field("hint " + std::to_string(i), "puzzle", x.puzzle, y.puzzle);
        }
        for (const std::string& section : sections) {
            field(std::string("rules ") + section, "presence", a.rules(section) != nullptr, b.rules(section) != nullptr);
            // Both pointers are tested before either is followed; a section on one side alone is
            // already down as a "presence" difference.
            if (a.rules(section) && b.rules(section)) field(std::string("rules ") + section, "value", *a.rules(section), *b.rules(section));
            field(std::string("rules ") + section, "source", a.rulesSource(section), b.rulesSource(section));
        }
        field("content", "pictures", a.pictures(), b.pictures());
        field("content", "art directory", a.artDirectory(), b.artDirectory());
    }

    // Stops after 20 lines to keep a failure message readable when two libraries have little in
    // common. The full count is still lines.size().
    std::string text() const {
        std::string out;
        for (std::size_t i = 0; i < lines.size() && i < 20; ++i) out += lines[i] + "\n";
        return out;
    }
    std::vector<std::string> lines;

private:
    template <class M>
    static std::vector<std::string> keys(const M& m) {
        std::vector<std::string> out;
        for (auto& [k, v] : m) out.push_back(k);
        return out;
    }
};

// The yardstick of these tests: what the compiled file gives is compared with this, and the small
// folder's compiled file is written from it.
ContentLibrary fromJson(const std::string& dir) {
    ContentLibrary lib;
    lib.loadJsonDirectory(dir);
    lib.validate();
    return lib;
}

// The fingerprint takes in the folder's sources and the pictures that lib places, not whatever
// lies in the art folder. That is why a change to lamp.svg makes the small folder's file stale and
// one to unused.svg does not.
std::string compiled(const ContentLibrary& lib, const std::string& dir) {
    return CompiledContent::write(lib, dir, fingerprintSources(dir, lib.pictures()));
}

TEST(CompiledContent, TheWholeRealContentReadsBackAsTheJsonLoadsIt) {
    const std::string dir = defaultContentDir();
    const ContentLibrary json = fromJson(dir);
    ASSERT_GT(json.classes().size(), 100u);
    // Written and read in memory, and as the build made it for the game.
    ContentLibrary back;
    SourceFingerprint sources;
    // read hands back its error as text, so an empty string means success, and on failure the
    // assertion prints the reason.
    ASSERT_EQ(CompiledContent::read(compiled(json, dir), dir, back, sources), "");
    // The art directory is set by hand after the read from memory, because library() compares it
    // as well and would otherwise report a difference that has nothing to do with the bytes.
    back.setArtDirectory(dir + "/art");
    ContentLibrary built;
    std::ostringstream notes;
    built.loadDirectory(dir, &notes);
    EXPECT_TRUE(built.fromCompiled()) << "the build's content.khc was not used: " << notes.str();
    EXPECT_EQ(notes.str(), "");
    // The sections of top-level rules the files give.
    std::vector<std::string> sections;
    // The names come straight from the JSON documents, so a section lost on the way into a library
    // is still asked for. A section given in two files is listed twice and merely compared twice.
    for (const std::string& name : contentJsonFiles(dir)) {
        std::ifstream file(dir + "/" + name);
        const nlohmann::json doc = nlohmann::json::parse(file);
        if (doc.contains("rules"))
            for (auto& [section, value] : doc["rules"].items()) sections.push_back(section);
    }
    ASSERT_FALSE(sections.empty());
    for (const ContentLibrary* lib : {&back, &built}) {
        Differences d;
        d.sections = sections;
        d.library(json, *lib);
        EXPECT_TRUE(d.lines.empty()) << d.lines.size() << " differences, the first:\n" << d.text();
    }
    // The comparison itself sees a change.
    ContentLibrary changed = fromJson(dir);
    // A copy of the first class with one frame more is added over the original. Exactly one line
    // must come of it: none would mean that the comparison is blind, more that one change is
    // counted several times. This d has no sections, so rules stay out of it.
    ClipClass c = changed.get(json.classes().begin()->first);
    c.frames += 1;
    changed.add(c);
    Differences d;
    d.library(json, changed);
    EXPECT_EQ(d.lines.size(), 1u) << d.text();
}

// A small content folder with one picture, compiled into its own content.khc.
class CompiledFolder : public ::testing::Test {
public:
    // The order matters: the JSON, the pictures and the lamp's time must be in place before the
    // last step fingerprints them, or the compiled file would be stale from the start. Tests also
    // call this themselves to get an unspoilt folder again.
    void SetUp() override {
        dir = test::freshDir("compiled_content");
        fs::create_directories(dir + "/art/hall");
        write("10_room.json", R"({"classes": [{"name": "Room", "frames": 2, "labels": {"open": 2},
            "art": [{"image": "hall/lamp.svg", "box": [0, 0, 40, 20]}, {"rect": [1, 2, 3, 4], "fill": "#102030"}],
            "children": [{"name": "knob", "class": "Knob", "x": 5}]}]})");
        // The walls rule mixes whole numbers with a negative fraction, and this file is the source
        // that rulesSource is expected to name.
        write("20_knob.json", R"({"classes": [{"name": "Knob", "art": [{"ellipse": [0, 0, 4, 4]}]}],
            "rules": {"walls": {"order": [1, 2, -3.5]}}})");
        write("30_extra.json", R"({"classes": [{"name": "Extra"}]})");
        write("art/hall/lamp.svg", kLamp);
        // No class places this picture, which lets a test change it and expect the compiled file
        // to stay valid.
        write("art/hall/unused.svg", kLamp);
        // Drawn a while ago: the compiled file trusts its time of last change.
        fs::last_write_time(dir + "/art/hall/lamp.svg", fs::file_time_type::clock::now() - std::chrono::hours(1));
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test opens it. Binary mode keeps the bytes free of newline
        // translation.
        std::ofstream(file(), std::ios::binary) << compiled(fromJson(dir), dir);
    }

    // Replaces the whole file, so writing back a shortened string really shortens it; the cut
    // cases depend on that.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir + "/" + name, std::ios::binary | std::ios::trunc) << text;
    }
    std::string read(const std::string& name) {
        std::string bytes;
        readFileBytes(dir + "/" + name, bytes);
        return bytes;
    }
    std::string file() const { return dir + "/" + kCompiledContentName; }

    static constexpr const char* kLamp =
        R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 20" width="40" height="20"><rect width="4" height="4" fill="#2a1c10"/></svg>)~";
    std::string dir;
};

TEST_F(CompiledFolder, AFreshFileIsLoadedSilently) {
    ContentLibrary lib;
    std::ostringstream notes;
    lib.loadDirectory(dir, &notes);
    EXPECT_TRUE(lib.fromCompiled());
    EXPECT_EQ(notes.str(), "");
    // The width comes from the picture's own 40 by 20, which equals its box here, and it is there
    // after a load from the compiled file.
    EXPECT_EQ(lib.get("Room").art[0].shapes[0].imageWidth, 40);
    EXPECT_EQ(lib.get("Room").source, (fs::path(dir) / "10_room.json").string());
    EXPECT_EQ(lib.rulesSource("walls"), (fs::path(dir) / "20_knob.json").string());
    // A picture touched but unchanged (a copy, a checkout) is read again and found the same.
    fs::last_write_time(dir + "/art/hall/lamp.svg", fs::file_time_type::clock::now() - std::chrono::hours(2));
    // The lamp's time now differs from the one recorded when the file was compiled, so time alone
    // cannot settle the matter. The contents do, and the file is still used without a note.
    ContentLibrary touched;
    touched.loadDirectory(dir, &notes);
    EXPECT_TRUE(touched.fromCompiled());
    EXPECT_EQ(notes.str(), "");
}

TEST_F(CompiledFolder, ADamagedOrStaleFileIsOneLineAndTheJsonIsLoaded) {
    struct Case {
        const char* what;
        std::function<void(CompiledFolder&)> spoil;
        const char* says;  // part of the one line
    };
    // A byte of the compiled file flipped, or the file cut: at or after
    // that many bytes from its start, or from its end when negative.
    auto place = [](long at, std::size_t size) { return static_cast<std::size_t>(at < 0 ? static_cast<long>(size) + at : at); };
    // XOR with a non-zero value is certain to change the byte, whatever it held. The returned
    // function is run later from the table, so place, at and bits are captured by value.
    auto patch = [place](long at, char bits) {
        return [place, at, bits](CompiledFolder& f) {
            std::string b = f.read(kCompiledContentName);
            b[place(at, b.size())] ^= bits;
            f.write(kCompiledContentName, b);
        };
    };
    // Keeps the bytes before the place: cut(20) leaves 20 bytes, cut(-7) drops the last seven and
    // cut(0) leaves an empty file.
    auto cut = [place](long at) {
        return [place, at](CompiledFolder& f) {
            std::string b = f.read(kCompiledContentName);
            f.write(kCompiledContentName, b.substr(0, place(at, b.size())));
        };
    };
    // The expected words also pin the order of the checks. A changed version byte or a shortened
    // body would upset the checksum too, yet each must be reported by its own name, so magic,
    // version and length are looked at before the checksum.
    const Case cases[] = {
        {"bad magic", patch(0, 0x20), "not a compiled content file"},
        {"other format version", patch(8, 0x07), "format version"},
        {"a flipped byte in the body", patch(-5, 0x01), "checksum"},
        {"a flipped byte in the fingerprint", patch(50, 0x01), "checksum"},
        {"cut in the header", cut(20), "truncated"},
        {"cut in the body", cut(-7), "truncated"},
        {"empty", cut(0), "not a compiled content file"},
        {"a JSON file edited, same size",
         [](CompiledFolder& f) {
             // Six characters give way to six, so the file's size cannot reveal the edit and the
             // contents have to.
             std::string j = f.read("10_room.json");
             j.replace(j.find("\"x\": 5"), 6, "\"x\": 7");
             f.write("10_room.json", j);
         },
         "stale, made from other content (10_room.json changed)"},
        {"a JSON file added", [](CompiledFolder& f) { f.write("40_more.json", R"({"classes": [{"name": "More"}]})"); },
         "40_more.json is new"},
        {"a JSON file in a subfolder added",
         [](CompiledFolder& f) { f.write("art/hall/extra.json", R"({"classes": [{"name": "More"}]})"); },
         "art/hall/extra.json is new"},
        {"a JSON file gone", [](CompiledFolder& f) { fs::remove(f.dir + "/30_extra.json"); }, "30_extra.json is gone"},
        {"a placed picture redrawn, same size",
         [](CompiledFolder& f) {
             // The colour keeps its seven characters, so the size stays the same. Writing the file
             // gives it a new time of change, which leads to the picture being read again and
             // found different.
             std::string s = f.read("art/hall/lamp.svg");
             s.replace(s.find("#2a1c10"), 7, "#3b2d21");
             f.write("art/hall/lamp.svg", s);
         },
         "art/hall/lamp.svg changed"},
        {"a placed picture resized",
         [](CompiledFolder& f) {
             // Again the same length, 20 characters for 20, but now the picture's width is 80. The
             // JSON load must give the new width, where the compiled file still holds 40.
             std::string s = f.read("art/hall/lamp.svg");
             s.replace(s.find("0 0 40 20\" width=\"40"), 20, "0 0 80 20\" width=\"80");
             f.write("art/hall/lamp.svg", s);
         },
         "art/hall/lamp.svg changed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();  // a fresh folder for each case
        c.spoil(*this);
        ContentLibrary lib;
        std::ostringstream notes;
        // A file that cannot be used is no error as long as the JSON loads: the fault goes to
        // notes and the load carries on.
        ASSERT_NO_THROW(lib.loadDirectory(dir, &notes));
        EXPECT_FALSE(lib.fromCompiled());
        const std::string line = notes.str();
        // Counting newlines proves that there is one line and that it is finished; the three
        // searches after it look for the file's path, the reason and what is done about it.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        EXPECT_NE(line.find(file() + ": "), std::string::npos) << line;
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
        EXPECT_NE(line.find("loading the JSON content instead"), std::string::npos) << line;
        // What the JSON gives now, as a JSON load of the folder gives it.
        Differences d;
        // The folder is loaded afresh after the spoiling, so an edited x of 7 or an added class
        // More is expected in lib too. Leftovers from the compiled file would show as differences.
        d.library(fromJson(dir), lib);
        EXPECT_TRUE(d.lines.empty()) << d.text();
    }
    // A picture placed once and unused pictures changing make no difference.
    SetUp();
    write("art/hall/unused.svg", "not even a picture");
    ContentLibrary lib;
    std::ostringstream notes;
    lib.loadDirectory(dir, &notes);
    EXPECT_TRUE(lib.fromCompiled());
    EXPECT_EQ(notes.str(), "");
}

// Here the fallback fails as well. The load must throw the JSON's own error, which names the file
// to mend, and leave out the line about the stale compiled file.
TEST_F(CompiledFolder, StaleWithBrokenContentGivesTheJsonErrorAlone) {
    struct Case {
        const char* what;
        std::function<void(CompiledFolder&)> spoil;
        const char* error;
    };
    const Case cases[] = {
        {"broken JSON", [](CompiledFolder& f) { f.write("10_room.json", R"({"classes": [)"); },
         "10_room.json: not valid JSON"},
        {"a placed picture gone", [](CompiledFolder& f) { fs::remove(f.dir + "/art/hall/lamp.svg"); },
         "art/hall/lamp.svg: missing or unreadable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.spoil(*this);
        ContentLibrary lib;
        std::ostringstream notes;
        try {
            lib.loadDirectory(dir, &notes);
            ADD_FAILURE() << "broken content loaded";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        // Nothing may be noted even though the compiled file was stale: "loading the JSON content
        // instead" would be untrue when that load has failed.
        EXPECT_EQ(notes.str(), "");
    }
}

TEST_F(CompiledFolder, TheBrowsersLoadTrustsTheFileAndNamesItWhenBroken) {
    // The browser ships no JSON to compare with: the file alone is the content.
    fs::remove(dir + "/10_room.json");
    // loadCompiledFile does not compare with the sources, so Room is found although its JSON was
    // removed above. loadDirectory would call the same folder stale.
    ContentLibrary lib;
    lib.loadCompiledFile(file(), dir);
    EXPECT_TRUE(lib.find("Room"));
    std::string b = read(kCompiledContentName);
    write(kCompiledContentName, b.substr(0, b.size() / 2));
    ContentLibrary broken;
    try {
        broken.loadCompiledFile(file(), dir);
        ADD_FAILURE() << "a cut file loaded";
    } catch (const ContentError& e) {
        // With no JSON to fall back on, a broken file is an exception here and not a note, and the
        // message opens with the file's path.
        EXPECT_NE(std::string(e.what()).find(file() + ": truncated"), std::string::npos) << e.what();
    }
}

TEST(CompiledContent, TheWalkthroughPlaysTheSameFromTheCompiledFileAndFromTheJson) {
    std::ifstream in(std::string(KEYHOLE_TEST_DATA) + "/walkthrough.keyhole");
    std::stringstream script;
    // The two commands added at the end print the state the walkthrough arrives at, so the
    // comparison covers the final picture and not only what the script prints on its way.
    script << in.rdbuf() << "display\ntree\n";
    ContentLibrary lib;
    lib.loadDirectory(defaultContentDir());
    // Guards the meaning of the test: if the default folder fell back to its JSON, both runs would
    // play from JSON and agree without proving anything.
    ASSERT_TRUE(lib.fromCompiled()) << "the build's content.khc is missing or stale";
    // A copy of the folder without a compiled file is loaded from its JSON.
    const std::string copy = test::freshDir("walkthrough_json") + "/content";
    fs::copy(defaultContentDir(), copy, fs::copy_options::recursive);
    // Makes sure the copy brought no compiled file along, as the second run could then play from
    // that. Apart from --content the two runs get the same arguments and the same script.
    ASSERT_FALSE(fs::exists(copy + "/" + kCompiledContentName));
    const test::RunResult compiledRun =
        test::runKeyhole({"--headless", "--script", "-", "--data-dir", ":memory:"}, script.str());
    const test::RunResult jsonRun =
        test::runKeyhole({"--headless", "--script", "-", "--data-dir", ":memory:", "--content", copy}, script.str());
    ASSERT_EQ(compiledRun.exitCode, 0) << compiledRun.err;
    ASSERT_EQ(jsonRun.exitCode, 0) << jsonRun.err;
    EXPECT_EQ(compiledRun.err, "");
    EXPECT_EQ(jsonRun.err, "");
    // Two empty outputs would be equal as well, so the first run has to have printed something of
    // substance.
    EXPECT_GT(test::printedLines(compiledRun.out).size(), 6u);
    // A plain == inside EXPECT_TRUE keeps a failure to one line, where EXPECT_EQ would print both
    // outputs in full.
    EXPECT_TRUE(compiledRun.out == jsonRun.out) << "the runs print differently";
}

}  // namespace
}  // namespace kh
