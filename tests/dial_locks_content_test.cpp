// The dial locks in the content: every member has its clip class with the
// parts its behaviour looks for on the frames it uses them, every position of
// every dial shows words (its number or symbol) and not only a colour, and
// each lock stands where its placement puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "content_looks.h"
#include "game_fixture.h"
#include "puzzle_rows.h"
#include "puzzles/companions.h"
#include "puzzles/dial_locks.h"
#include "rooms/room_views.h"

namespace kh::test {
namespace {

using namespace puzzle;

const ChildDef* childOf(const ClipClass& c, const std::string& name) {
    auto it = std::find_if(c.children.begin(), c.children.end(), [&](const ChildDef& d) { return d.name == name; });
    return it == c.children.end() ? nullptr : &*it;
}

// What a position shows besides its colour: its words and its pictures.
std::string looksOn(const ClipClass& c, int frame) {
    std::string out = wordsOf(c, frame);
    for (auto& layer : c.art)
        if (frame >= layer.from && frame <= layer.to)
            for (auto& s : layer.shapes)
                if (s.kind == Shape::Kind::Image) out += "[" + s.image + "] ";
    return out;
}

class DialLockContent : public ::testing::TestWithParam<int> {};

TEST_P(DialLockContent, HasItsPartsOnTheFramesThatUseThem) {
    const PuzzleRow& row = puzzleRow(GetParam());
    const ContentLibrary& lib = realContent();
    const ClipClass* c = lib.find(row.className);
    ASSERT_NE(c, nullptr) << row.className;
    EXPECT_GE(c->frames, row.lastFrame);
    auto on = [&](const char* name, int frame) {
        const ChildDef* d = childOf(*c, name);
        EXPECT_TRUE(d && d->existsOn(frame)) << row.className << " has no " << name << " on frame " << frame;
        return d;
    };
    on("rc", 1);
    on("Down_btn", 2);
    for (std::size_t i = 1; i <= row.dial.answer.size(); ++i) {
        const ChildDef* d = on(("d" + std::to_string(i)).c_str(), 2);
        if (!d) continue;
        const ClipClass& dial = lib.get(d->className);
        std::set<std::string> faces;
        for (int p = 1; p <= dial.frames; ++p) {
            std::string look = looksOn(dial, p);
            EXPECT_FALSE(look.empty()) << d->name << " position " << p << " shows only a colour";
            faces.insert(look);
        }
        EXPECT_EQ(faces.size(), static_cast<std::size_t>(dial.frames)) << d->name << ": two positions look alike";
    }
    for (const auto& r : row.rewards) {
        on(r.child.c_str(), row.number == 1 ? row.lastFrame : row.solvedFrame);
        if (row.number != 13) on(r.child.c_str(), row.lastFrame);
    }
    if (row.number == 13) on("rc1", 5);
}

TEST_P(DialLockContent, StandsWhereItsPlacementPutsIt) {
    const PuzzleRow& row = puzzleRow(GetParam());
    const ContentLibrary& lib = realContent();
    std::vector<std::string> holders;  // classes that place the lock, and as which child
    for (const auto& [name, cls] : lib.classes())
        for (const auto& d : cls.children)
            if (d.className == row.className) holders.push_back(name + "/" + d.name);
    ASSERT_EQ(holders.size(), 1u) << row.className << " is placed " << holders.size() << " times";
    const std::string owner = holders[0].substr(0, holders[0].find('/'));
    const std::string as = holders[0].substr(holders[0].find('/') + 1);
    if (row.place == Placement::CloseUpOfItsView) {
        EXPECT_NE(RoomViewCatalogue(lib).find(owner), nullptr) << "a lock that is a close-up of its room view, not of " << owner;
        EXPECT_EQ(as[0], 'm') << as;
    } else {
        EXPECT_EQ(RoomViewCatalogue(lib).find(owner), nullptr) << "a lock with its own close-up stands inside a close-up";
        const ChildDef* d = childOf(lib.get(owner), as);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->existsOn(2) && !d->existsOn(1)) << "on the open close-up only";
    }
}

INSTANTIATE_TEST_SUITE_P(DialLocks, DialLockContent, ::testing::ValuesIn(puzzlesOfKind({Kind::Dials, Kind::Cells})),
                         [](const auto& param) { return "puzzle" + std::to_string(param.param); });

// What each lock's clue shows, read left to right, as the house draws it.
struct ClueCase {
    int puzzle;
    std::vector<std::string> faces;
};
void PrintTo(const ClueCase& c, std::ostream* os) { *os << "puzzle " << c.puzzle; }

std::vector<ClueCase> clueCases() {
    std::vector<std::string> card;
    for (const char* row : {".XXX.X", "XX.X.X", ".XX.X.", ".X.X.X", "X.XXXX", "X.XXXX"})
        for (const char* c = row; *c; ++c) card.push_back(*c == 'X' ? "X" : "open");
    return {
        {1, {"0", "9", "1", "0"}},
        {2, {"triangle", "square", "blank", "circle"}},
        {3, {"8", "9", "5", "2"}},
        {4, {"9", "6", "4"}},
        {5, {"blue", "yellow", "red", "yellow", "yellow", "yellow", "blue", "yellow", "blue", "blue", "yellow", "blue"}},
        {6, {"2", "9", "7", "1"}},
        {7, {"0", "8", "1", "0"}},
        {8, {"1", "9", "4", "6"}},
        {13, {"13", "12", "2", "9", "14"}},
        {14, card},
        {15, {"5", "2", "6", "4", "3"}},  // die faces, drawn with their pips
        {17, {"9", "4", "7", "2", "3"}},
    };
}

class DialFaces : public ::testing::TestWithParam<ClueCase> {};

TEST_P(DialFaces, TheAnswerShowsWhatTheClueShows) {
    const PuzzleRow& row = puzzleRow(GetParam().puzzle);
    const auto& answer = row.dial.answer;
    const ContentLibrary& lib = realContent();
    const ClipClass& lock = lib.get(row.className);
    ASSERT_EQ(GetParam().faces.size(), answer.size());
    for (std::size_t i = 0; i < answer.size(); ++i) {
        const ChildDef* d = childOf(lock, "d" + std::to_string(i + 1));
        ASSERT_NE(d, nullptr);
        const ClipClass& dial = lib.get(d->className);
        std::string face;  // the last text drawn on the position: the symbol itself
        for (auto& layer : dial.art)
            if (answer[i] >= layer.from && answer[i] <= layer.to)
                for (auto& s : layer.shapes)
                    if (s.kind == Shape::Kind::Text) face = s.text;
        // A cell of the grid shows its state by its picture alone: pressed
        // home (the card's hole) or standing up.
        if (face.empty() && row.number == 14) face = answer[i] == 2 ? "X" : "open";
        // A face drawn as a picture: the picture that only this position
        // draws, named for its symbol (".../cu_shapes_triangle.svg"); none
        // but the wheel every position shares is the blank face.
        if (face.empty()) {
            face = "blank";
            std::map<std::string, int> drawnOn;
            for (int p = 1; p <= dial.frames; ++p)
                for (auto& layer : dial.art)
                    if (p >= layer.from && p <= layer.to)
                        for (auto& s : layer.shapes)
                            if (s.kind == Shape::Kind::Image) ++drawnOn[s.image];
            for (auto& layer : dial.art)
                if (answer[i] >= layer.from && answer[i] <= layer.to)
                    for (auto& s : layer.shapes)
                        if (s.kind == Shape::Kind::Image && drawnOn[s.image] < dial.frames) {
                            std::string stem = s.image.substr(0, s.image.size() - 4);
                            face = stem.substr(stem.find_last_of("_/") + 1);
                        }
        }
        EXPECT_EQ(face, GetParam().faces[i]) << d->name << " at position " << answer[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Clues, DialFaces, ::testing::ValuesIn(clueCases()),
                         [](const auto& param) { return "puzzle" + std::to_string(param.param.puzzle); });

TEST(DialCompanionsContent, ThePanelTheDrawerAndTheChestPictureAreInTheContent) {
    const ContentLibrary& lib = realContent();
    const ClipClass& panel = lib.get("ArmingPanel");
    const ArmingPanelRow arming = readArmingPanel(panel);
    EXPECT_EQ(arming.switches, 5);
    for (int i = 1; i <= arming.switches; ++i) {
        const ChildDef* m = childOf(panel, "m" + std::to_string(i));
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->existsOn(2));
        EXPECT_EQ(lib.get(m->className).frames, 3);
        EXPECT_EQ(m->vars.at("num"), i);
    }
    const ClipClass& drawer = lib.get("ChestDrawer");
    const DrawerRow open = readDrawer(drawer);
    EXPECT_EQ(drawer.frames, open.openFrame);
    EXPECT_TRUE(childOf(drawer, "mc1") && childOf(drawer, "mc1")->existsOn(1));
    EXPECT_TRUE(childOf(drawer, "pt2") && childOf(drawer, "pt2")->existsOn(open.openFrame));
    const ClipClass& mirror = lib.get("IronChestMirror");
    EXPECT_EQ(mirror.frames, readMirror(mirror).openFrame);
}

}  // namespace
}  // namespace kh::test
