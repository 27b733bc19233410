// The classes of a compiled content file are read when first asked for: the
// load reads its index alone, each class is read once and kept, the code that
// looks for the classes of a kind gets from the index what the JSON load
// gives, and a class that does not read is a one-line error naming the file
// and the class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/kinds.h"
#include "fixtures/pickups.h"
#include "game_fixture.h"
#include "platform/compiled_content.h"
#include "platform/content.h"
#include "platform/content_sources.h"
#include "puzzles/catalogue.h"
#include "rooms/room_views.h"
#include "shell/game.h"

namespace kh {
namespace {

constexpr const char* kShelf = R"({"classes": [
    {"name": "Shelf", "children": [{"name": "left", "class": "Label"}, {"name": "right", "class": "Box"}]},
    {"name": "Label", "behaviour": "label", "rules": {"word": "brass"}, "labels": {"shut": 1}},
    {"name": "Box", "frames": 2, "art": [{"rect": [0, 0, 4, 4]}]},
    {"name": "Spare", "behaviour": "label", "rules": {"word": "tin"}}]})";

ContentLibrary fromJsonText(const std::string& json) {
    ContentLibrary lib;
    lib.loadText(json, "shelf.json");
    lib.validate();
    return lib;
}

// name (behaviour) from source, a line each.
std::string headings(const std::vector<ClassHeading>& list) {
    std::string out;
    for (const ClassHeading& h : list)
        out += std::string(h.name) + " (" + std::string(h.behaviour) + ") from " + *h.source + "\n";
    return out;
}

TEST(CompiledClasses, TheLoadReadsTheIndexAndEachClassIsReadOnceWhenFirstAskedFor) {
    const ContentLibrary json = fromJsonText(kShelf);
    ContentLibrary lib;
    lib.loadCompiledBytes(CompiledContent::write(json, "/shelf", {}), "/shelf/content.khc", "/shelf");
    EXPECT_EQ(lib.classesRead(), 0u);
    const std::string before = headings(lib.withBehaviour());
    EXPECT_EQ(before, "Label (label) from shelf.json\nSpare (label) from shelf.json\n");
    EXPECT_EQ(headings(lib.ofBehaviour("label")), before);
    EXPECT_EQ(lib.classesRead(), 0u);

    const ClipClass* shelf = lib.find("Shelf");
    ASSERT_NE(shelf, nullptr);
    EXPECT_EQ(shelf->children.size(), 2u);
    EXPECT_EQ(lib.classesRead(), 1u) << "the children's classes wait for their own first use";
    EXPECT_EQ(lib.find("Shelf"), shelf);
    EXPECT_EQ(lib.find("Cupboard"), nullptr);
    EXPECT_EQ(lib.classesRead(), 1u);
    EXPECT_EQ(lib.get("Label").frameOfLabel("shut"), 1);
    EXPECT_EQ(lib.get("Label").behaviour, "label");
    EXPECT_EQ((*lib.get("Label").rules)["word"], "brass");
    EXPECT_EQ(lib.classesRead(), 2u);
    EXPECT_EQ(headings(lib.withBehaviour()), before) << "read or not, a class heads the same";

    EXPECT_EQ(lib.classes().size(), 4u);
    EXPECT_EQ(lib.classesRead(), 4u);
    EXPECT_EQ(lib.find("Shelf"), shelf);
    EXPECT_EQ(lib.get("Box").frames, 2);
    EXPECT_EQ(headings(lib.withBehaviour()), before);
    // A class added over an unread one replaces it, unread.
    ContentLibrary other;
    other.loadCompiledBytes(CompiledContent::write(json, "/shelf", {}), "/shelf/content.khc", "/shelf");
    ClipClass spare;
    spare.name = "Spare";
    spare.source = "added";
    other.add(spare);
    EXPECT_EQ(headings(other.withBehaviour()), "Label (label) from shelf.json\n");
    EXPECT_EQ(other.get("Spare").source, "added");
    EXPECT_EQ(other.classes().size(), 4u);
    EXPECT_EQ(other.classesRead(), 3u);
}

TEST(CompiledClasses, TheGamesStartReadsAFewOfTheClasses) {
    ContentLibrary lib;
    lib.loadDirectory(defaultContentDir());
    ASSERT_TRUE(lib.fromCompiled()) << "the build's content.khc is missing or stale";
    test::GameHarness h("linux", lib);
    h.start();
    ASSERT_EQ(h.top().currentFrame(), 1);  // the loader
    const std::size_t atStart = lib.classesRead();
    EXPECT_GT(atStart, 0u);
    lib.readAllClasses();
    EXPECT_LT(atStart * 10, lib.classesRead()) << atStart << " of " << lib.classesRead() << " classes read at start";
}

// Every piece of code that looks for the classes of a kind, on the real
// content: what it makes of them, as text.
TEST(CompiledClasses, TheClassesOfAKindAreTheSameFromTheIndexAsFromTheJson) {
    struct Consumer {
        const char* what;
        std::string (*see)(const ContentLibrary&);
    };
    const Consumer consumers[] = {
        {"the classes with a behaviour", [](const ContentLibrary& lib) { return headings(lib.withBehaviour()); }},
        {"the top level", [](const ContentLibrary& lib) { return topLevelClass(lib).name; }},
        {"the room views",
         [](const ContentLibrary& lib) {
             std::string out;
             const RoomViewCatalogue views(lib);
             for (const RoomViewRow& r : views.rows()) {
                 out += std::to_string(r.number) + " " + r.className + " " + r.source + ":";
                 for (int k : r.inPlayAtStart) out += " " + std::to_string(k);
                 out += "\n";
             }
             return out;
         }},
        {"the puzzles",
         [](const ContentLibrary& lib) {
             std::string out;
             const puzzle::PuzzleCatalogue puzzles(lib);
             for (const puzzle::PuzzleRow& r : puzzles.rows())
                 out += std::to_string(r.number) + " " + r.className + "\n";
             return out;
         }},
        {"the pickups",
         [](const ContentLibrary& lib) {
             std::string out;
             for (const auto& [cls, row] : fixture::membersOf(lib, fixture::kPickupKind, fixture::readPickup))
                 out += cls->name + " from " + cls->source + "\n";
             return out;
         }},
    };
    ContentLibrary json;
    json.loadJsonDirectory(defaultContentDir());
    json.validate();
    for (const Consumer& c : consumers) {
        SCOPED_TRACE(c.what);
        ContentLibrary compiled;  // fresh for each: what it reads is all it has read
        compiled.loadDirectory(defaultContentDir());
        ASSERT_TRUE(compiled.fromCompiled());
        const std::string fromJson = c.see(json);
        EXPECT_FALSE(fromJson.empty());
        EXPECT_EQ(c.see(compiled), fromJson);
    }
}

// The index entry of a class: its name, source, behaviour, then the length
// of its bytes (one byte each in this small content). The body's length is
// moved from one class to the next and the checksum made again, so the file
// loads and the class is cut short only when read.
std::string cutClass(std::string bytes, const std::string& name) {
    auto lengthAt = [&bytes](std::size_t entry) {
        const std::size_t behaviour = entry + 1 + static_cast<unsigned char>(bytes[entry]) + 1;
        return behaviour + 1 + static_cast<unsigned char>(bytes[behaviour]);
    };
    const std::size_t entry = bytes.find(static_cast<char>(name.size()) + name);
    const std::size_t length = lengthAt(entry);
    bytes[length] = static_cast<char>(bytes[length] - 1);
    bytes[lengthAt(length + 1)] = static_cast<char>(bytes[lengthAt(length + 1)] + 1);
    const std::uint64_t sum = contentHash(std::string_view(bytes).substr(40));
    for (int i = 0; i < 8; ++i) bytes[32 + i] = static_cast<char>((sum >> (8 * i)) & 0xFF);
    return bytes;
}

TEST(CompiledClasses, AClassThatDoesNotReadIsAOneLineErrorNamingTheFileAndTheClass) {
    ContentLibrary lib;
    lib.loadCompiledBytes(cutClass(CompiledContent::write(fromJsonText(kShelf), "/shelf", {}), "Label"),
                          "/shelf/content.khc", "/shelf");
    EXPECT_NE(lib.find("Box"), nullptr) << "the classes before it read as ever";
    try {
        lib.find("Label");
        ADD_FAILURE() << "a class cut short was read";
    } catch (const ContentError& e) {
        EXPECT_EQ(std::string(e.what()), "/shelf/content.khc: class Label: damaged (class cut short)");
    }
    EXPECT_THROW(lib.classes(), ContentError);
}

}  // namespace
}  // namespace kh
