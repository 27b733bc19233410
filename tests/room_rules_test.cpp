// Faults in the rooms' rules (room views, walls, panel openers) stop the game
// from being built, each with one line naming the file, the class or rules
// section, and what is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game_fixture.h"

namespace kh::test {
namespace {

// Feeds the game real content with one small edit per row and expects the build to be refused.
// contentWith loads the content files into a fresh library with that edit made in memory, and the
// test then constructs a GameHarness on it, which must throw a ContentError whose text holds the
// row's file, place and complaint. Loading and validate() run before the try block, so a row
// passes only when the fault is raised by building the game, not by reading its content. The last
// test builds the harness on the unedited content.
struct RuleFault {
    const char* what;
    const char* file;     // the content file changed
    const char* before;   // its text, once in the file...
    const char* after;    // ...changed to this
    const char* place;    // the class or section the error names
    const char* complaint;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in RuleFault's namespace.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const RuleFault& f, std::ostream* os) { *os << f.what; }

// The real content with one piece of one file's text changed.
ContentLibrary contentWith(const RuleFault& f) {
    namespace fs = std::filesystem;
    const std::string dir = defaultContentDir();
    std::vector<fs::path> files;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    // Directory iteration has no specified order. Sorting the paths gives the same load order on
    // each machine, with 05_walls.json ahead of 31_room_views.json.
    std::sort(files.begin(), files.end());
    ContentLibrary lib;
    lib.setArtDirectory(dir + "/art");
    bool changed = false;
    for (auto& path : files) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        if (path.filename() == f.file) {
            // The second search starts one character after the first match, so an overlapping
            // repeat is found too. If the content is reworded and a row's text no longer matches
            // exactly once, the row stops here with the reason instead of editing the wrong place.
            auto at = text.find(f.before);
            if (at == std::string::npos || text.find(f.before, at + 1) != std::string::npos)
                throw std::logic_error(std::string(f.file) + " does not hold \"" + f.before + "\" exactly once");
            // The new text may differ in length or be empty, as in the row that cuts out m1.
            text.replace(at, std::string(f.before).size(), f.after);
            changed = true;
        }
        // The edited text is loaded under its real path, which lets the error name the file while
        // the file on disk stays as it was.
        lib.loadText(text, path.string());
    }
    // A mistyped file name would otherwise leave the content unedited, and the row would fail
    // later with only "the game was built".
    if (!changed) throw std::logic_error(std::string("no content file ") + f.file);
    lib.validate();
    return lib;
}

class RoomRuleFaults : public testing::TestWithParam<RuleFault> {};

TEST_P(RoomRuleFaults, StopTheGameWithOneLineNamingFileAndPlace) {
    const RuleFault& f = GetParam();
    ContentLibrary lib = contentWith(f);
    try {
        GameHarness h("linux", lib);
        // Reached only if the constructor returned. An exception of another type is not caught
        // below and fails the test as well.
        FAIL() << "the game was built";
    } catch (const ContentError& e) {
        const std::string msg = e.what();
        EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
        EXPECT_NE(msg.find(f.file), std::string::npos) << msg;
        EXPECT_NE(msg.find(f.place), std::string::npos) << msg;
        EXPECT_NE(msg.find(f.complaint), std::string::npos) << msg;
    }
}

// Each edit keeps enough neighbouring text to match once, which is why some stop in the middle of
// a note. The place is where the fault shows after the edit: renaming wall f7 to f6 is reported at
// wall f6, and moving MArr12 to MArr13 is reported as MArr12 missing.
const RuleFault kFaults[] = {
    {"a list number given twice", "31_room_views.json", R"("list": "MArr2")", R"("list": "MArr1")",
     "class Symbol26_412 (room view)", "MArr1 is already the list of Symbol23_56"},
    {"a gap in the list numbers", "31_room_views.json", R"("list": "MArr12")", R"("list": "MArr13")",
     "class Symbol352_801 (room view)", "no room view has the list MArr12"},
    {"a list that is no record key", "31_room_views.json", R"("list": "MArr4")", R"("list": "MArr04")",
     "class Symbol63_459 (room view)", "\"list\": must name a hotspot list"},
    {"a retire rule naming hotspot 0", "31_room_views.json", R"({"hotspot": 8, "note": "black)",
     R"({"hotspot": 0, "note": "black)", "class Symbol141_712 (room view)",
     "\"retire[1].hotspot\": 0 is not one of the view's hotspots 1..8"},
    {"a retire rule naming a hotspot above the count", "31_room_views.json", R"({"hotspot": 7, "note": "nine)",
     R"({"hotspot": 8, "note": "nine)", "class Symbol143_830 (room view)",
     "\"retire[1].hotspot\": 8 is not one of the view's hotspots 1..7"},
    {"a retire condition of no known kind", "31_room_views.json", R"("blackCleared": [2])",
     R"("redCleared": [2])", "class Symbol141_712 (room view)", "\"retire[1].when.redCleared\": unknown field"},
    {"an unknown field of a room view", "31_room_views.json", R"("list": "MArr1", )",
     R"("list": "MArr1", "colour": "red", )", "class Symbol23_56 (room view)", "\"colour\": unknown field"},
    {"a hotspot count above the hotspots placed", "31_room_views.json", R"("list": "MArr3", "hotspots": 1)",
     R"("list": "MArr3", "hotspots": 2)", "class Symbol35_444 (room view)", "places no d2"},
    {"a view without the close-up of a hotspot", "31_room_views.json", R"(,
        {"name": "m1", "class": "RoomView3_m1"})",
     "", "class Symbol35_444 (room view)", "places no m1"},
    {"a starting list naming a hotspot the view lacks", "31_room_views.json",
     R"("hotspots": 3, "inPlayAtStart": [1, 2, 3])", R"("hotspots": 3, "inPlayAtStart": [1, 2, 4])",
     "class Symbol352_801 (room view)", "\"inPlayAtStart\": names 4"},
    {"a wall arrow leading to a label the top clip lacks", "05_walls.json", R"({"wall": "f5", "right": "f4")",
     R"({"wall": "f5", "right": "f44")", "rules \"walls\": wall f5", "\"right\": names \"f44\", a frame label MainTimeline lacks"},
    {"a wall that is no label of the top clip", "05_walls.json", R"({"wall": "f10",)", R"({"wall": "f11",)",
     "rules \"walls\"", "\"wall\": names \"f11\""},
    {"a wall given twice", "05_walls.json", R"({"wall": "f7", "right": "f7")", R"({"wall": "f6", "right": "f7")",
     "rules \"walls\": wall f6", "\"wall\": is given twice"},
    {"an unknown field of a wall", "05_walls.json", R"("startWall": true)", R"("startWall": true, "up": "f1")",
     "rules \"walls\": wall main", "\"up\": unknown field"},
    {"a panel opener showing a page panel1 lacks", "32_panels.json", R"("rules": {"page": 22})",
     R"("rules": {"page": 23})", "class Symbol527copy19_765 (panel opener)", "23 is not a page of panel1"},
    {"rules on the panel closer", "32_panels.json", R"("behaviour": "panel closer",)",
     R"("behaviour": "panel closer", "rules": {"page": 3},)", "class Symbol532_187 (panel closer)",
     "takes no \"rules\""},
};

// Makes one test per row, numbered by position, so inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Rooms, RoomRuleFaults, testing::ValuesIn(kFaults));

// The real content's rules pass: every fault above is the change it makes.
TEST(RoomRules, TheRealContentBuildsTheGame) { EXPECT_NO_THROW(GameHarness h); }

}  // namespace
}  // namespace kh::test
