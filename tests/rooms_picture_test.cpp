// What a player sees of the rooms in the window: every hotspot in play is
// drawn (a picture, or a box with its name on top), and a tap reaches it; in every close-up and on
// every inspection page, whatever reacts to a tap stands on the stage, is
// reached by a tap and shows its words.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "rooms/room_view.h"
#include "rooms_fixture.h"
#include "shell/game.h"
#include "stage_check.h"

#if defined(KEYHOLE_HAVE_DESKTOP) && __has_include("desktop/renderer.h")
#include <algorithm>

#include "desktop/renderer.h"

namespace kh::test {
namespace {

Rect onStage(const desktop::DrawItem& item) {
    const Shape& s = *item.shape;
    return {item.ox + s.x * item.s, item.oy + s.y * item.s, s.w * item.s, s.h * item.s};
}

bool inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - 0.5 && inner.y >= outer.y - 0.5 && inner.x + inner.w <= outer.x + outer.w + 0.5 &&
           inner.y + inner.h <= outer.y + outer.h + 0.5;
}

// What the clip itself draws over its area that nothing drawn later by
// another clip covers: its pictures, its painted shapes and its words.
struct Shown {
    int pictures = 0, painted = 0;
    std::string words;
};

Shown shownBy(const Scene& scene, const Clip& clip) {
    Rect area = clip.stageBounds();
    auto items = desktop::displayList(scene);
    auto drawer = drawers(scene, items);
    Shown shown;
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto& it = items[i];
        if (it.kind != desktop::DrawItem::Kind::Shape || !inSubtree(drawer[i], clip) || it.alpha < 0.05) continue;
        const Shape& sh = *it.shape;
        const bool paint = (sh.fill && sh.fill->a > 0) || (sh.stroke && sh.stroke->a > 0);
        if (sh.kind != Shape::Kind::Image && !paint) continue;  // an invisible hit area
        Rect box = onStage(it);
        if (!overlap(box, area)) continue;
        bool covered = false;
        for (std::size_t j = i + 1; j < items.size() && !covered; ++j)
            covered = !inSubtree(drawer[j], clip) && isOpaqueArt(items[j]) && inside(box, onStage(items[j]));
        if (covered) continue;
        if (sh.kind == Shape::Kind::Image) ++shown.pictures;
        else if (sh.kind == Shape::Kind::Text) shown.words += it.text + " ";
        else ++shown.painted;
    }
    return shown;
}

void checkView(GameHarness& h, const std::string& holder) {
    RoomView& view = viewAt(h, holder + "/dor");
    auto reactive = desktop::reactiveClips(h.game->scene);
    for (std::size_t i = 1; i < view.list().size(); ++i) {
        Clip* d = view.hotspot(view.list().intAt(i));
        ASSERT_NE(d, nullptr);
        SCOPED_TRACE(d->path());
        EXPECT_NE(std::find(reactive.begin(), reactive.end(), d), reactive.end()) << "a tap does not reach it";
        // A picture of the thing, or a placeholder box that names it.
        Shown shown = shownBy(h.game->scene, *d);
        EXPECT_TRUE(shown.pictures > 0 || (shown.painted > 0 && !shown.words.empty()))
            << "not drawn: " << shown.pictures << " pictures, " << shown.painted << " painted shapes, words \""
            << shown.words << "\"";
    }
}

TEST(RoomsPicture, EveryHotspotInPlayIsDrawnAndCanBeTapped) {
    for (int frame = 4; frame <= 12; ++frame) {
        GameHarness h;
        h.toMain();
        h.top().gotoAndStop(frame);
        SCOPED_TRACE("frame " + std::to_string(frame));
        checkView(h, "holder");
        if (frame == 11) {
            for (int k : {1, 7, 8}) {
                h.click("holder/dor/d" + std::to_string(k));
                checkView(h, "holder/dor/m" + std::to_string(k) + "/holder");
                h.click("holder/Down_btn");
            }
        }
    }
}

}  // namespace
}  // namespace kh::test
#endif

// Every close-up and inspection page as a player meets it: fresh, and with
// each of its fixtures on each of its later frames (what shows once the
// fixture's prerequisites are met and its items used). Whatever would react
// to a tap there must stand on the stage, be reached by a tap on it and show
// its words.
namespace kh::test {
namespace {

struct PictureRow {
    std::string name;
    int wall = 0;                   // frame of the top-level clip
    std::vector<std::string> taps;  // hotspots clicked in turn to open the close-up
    std::int64_t inspected = 0;     // item whose inspection page is open (0: none)
    std::vector<std::int64_t> held;  // the strip, when more than the inspected item
    struct Move {
        std::string path;  // a fixture, or a part of one
        int frame;
    };
    std::vector<Move> moves;  // in turn, after opening
};

void PrintTo(const PictureRow& r, std::ostream* os) { *os << r.name; }

// The inspection pages: the item inspected on each page of the panel, from page 2.
const std::vector<std::int64_t> kInspectedOnPage{10, 7, 25, 29, 26, 16, 9, 17, 46, 48};

std::string viewClassOn(const ClipClass& holderOwner, const std::string& holderName, int frame) {
    for (auto& def : holderOwner.children) {
        if (def.name != holderName || !def.existsOn(frame)) continue;
        auto o = def.overrides.find("dor");
        if (o != def.overrides.end() && o->second.className) return *o->second.className;
    }
    return "";
}

std::string rowName(std::string s) {
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

// One row per later frame of every fixture shown, and of every part of a
// fixture on each frame the part stands on (a screw of a plate, a dial of a lock).
void addLaterFrames(std::vector<PictureRow>& rows, const PictureRow& at, const ClipClass& shown, int shownFrame,
                    const std::string& path, int depth) {
    const ContentLibrary& lib = realContent();
    for (auto& def : shown.children) {
        if (!def.existsOn(shownFrame) || def.name == "holder") continue;
        const ClipClass& k = lib.get(def.className);
        for (int f = 1; f <= k.frames; ++f) {
            PictureRow r = at;
            r.name = rowName(at.name + "_" + def.name + "_f" + std::to_string(f));
            if (f > 1) {
                r.moves.push_back({path + def.name, f});
                rows.push_back(r);
            }
            if (depth > 1) addLaterFrames(rows, r, k, f, path + def.name + "/", depth - 1);
        }
    }
}

// A row for the open state, then one per later frame of every fixture in it.
void addStates(std::vector<PictureRow>& rows, const PictureRow& open, const ClipClass& shown, int shownFrame,
               const std::string& path) {
    rows.push_back(open);
    addLaterFrames(rows, open, shown, shownFrame, path, 2);
}

// Every close-up of a view, and the close-ups of the views nested in them.
void addCloseUps(std::vector<PictureRow>& rows, const PictureRow& base, const std::string& viewClass,
                 const std::string& viewPath) {
    const ContentLibrary& lib = realContent();
    for (auto& def : lib.get(viewClass).children) {
        if (def.name.size() < 2 || def.name[0] != 'm' || !std::isdigit(static_cast<unsigned char>(def.name[1])))
            continue;
        PictureRow open = base;
        open.taps.push_back(viewPath + "/d" + def.name.substr(1));
        open.name = rowName(base.name + "_" + def.name);
        const ClipClass& closeUp = lib.get(def.className);
        addStates(rows, open, closeUp, 2, viewPath + "/" + def.name + "/");
        std::string nested = viewClassOn(closeUp, "holder", 2);
        if (!nested.empty()) addCloseUps(rows, open, nested, viewPath + "/" + def.name + "/holder/dor");
    }
}

std::vector<PictureRow> pictureRows() {
    const ContentLibrary& lib = realContent();
    const ClipClass& top = topLevelClass(lib);
    std::vector<PictureRow> rows;
    for (int wall = 4; wall <= 14; ++wall) {
        PictureRow base;
        base.wall = wall;
        base.name = "wall" + std::to_string(wall);
        rows.push_back(base);
        PictureRow full = base;
        full.name += "_stripFull";
        for (std::int64_t id = 1; id <= 52; ++id) full.held.push_back(id);
        rows.push_back(full);
        std::string view = viewClassOn(top, "holder", wall);
        if (!view.empty()) addCloseUps(rows, base, view, "holder/dor");
    }
    const ClipClass& panel = lib.get("InspectionPanel");
    for (std::size_t i = 0; i < kInspectedOnPage.size(); ++i) {
        int page = static_cast<int>(i) + 2;
        PictureRow open;
        open.wall = 4;
        open.inspected = kInspectedOnPage[i];
        open.name = "page" + std::to_string(page) + "_item" + std::to_string(open.inspected);
        addStates(rows, open, panel, page, "panel/");
    }
    return rows;
}

class ClosePicture : public ::testing::TestWithParam<PictureRow> {};

TEST_P(ClosePicture, WhatReactsToATapStandsOnStageIsReachedAndShowsItsWords) {
    const PictureRow& row = GetParam();
    GameHarness h;
    h.toMain();
    h.top().gotoAndStop(row.wall);
    Clip* open = &h.top();
    for (auto& tap : row.taps) {
        Clip& hotspot = h.at(tap);
        RoomView* view = RoomView::above(hotspot);
        ASSERT_NE(view, nullptr) << tap;
        std::int64_t k = hotspot.var("num");
        // A hotspot that only enters play later is put in play first.
        if (!view->list().containsFrom1(k)) view->putInPlay(k);
        h.click(tap);
        open = view->mclip();
        ASSERT_NE(open, nullptr) << tap << " opens no close-up";
    }
    if (!row.held.empty()) {
        h.rec().array = row.held;
        h.game->strip.layOut();
    }
    if (row.inspected) {
        h.rec().array = {row.inspected};
        h.game->strip.layOut();
        h.press("pannals/content/md" + std::to_string(row.inspected));
        ASSERT_GT(h.at("panel").currentFrame(), 1) << "the page does not open";
        open = &h.at("panel");
    }
    std::vector<std::shared_ptr<Clip>> kept;  // a last frame may take a fixture off the stage
    for (auto& move : row.moves) {
        Clip* c = h.top().find(move.path);
        ASSERT_NE(c, nullptr) << move.path << " is not there";
        kept.push_back(c->shared_from_this());
        c->gotoAndStop(move.frame);
        // A fixture that fills the close-up (a lock's own close-up) is what the player looks at.
        if (c->onStage() && covers(c->stageBounds(), open->stageBounds())) open = c;
    }
    auto problems = stageProblems(h.game->scene, *open);
    std::ostringstream all;
    for (auto& p : problems) all << "\n  " << p;
    Rect b = open->stageBounds();
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems looking at " << open->path() << " frame "
                                  << open->currentFrame() << " [" << b.x << " " << b.y << " " << b.w << " " << b.h
                                  << "]:" << all.str();
}

INSTANTIATE_TEST_SUITE_P(EveryCloseUpAndPage, ClosePicture, ::testing::ValuesIn(pictureRows()),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace kh::test
