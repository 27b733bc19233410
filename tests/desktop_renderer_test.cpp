// The window's picture: shapes, alpha, scale, order, text, glow and the
// outlines of what reacts to a tap, drawn by the software renderer.
#ifdef KEYHOLE_HAVE_DESKTOP
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "desktop/renderer.h"
#include "platform/content.h"
#include "platform/scene.h"
#include "surface_pixels.h"

namespace kh::desktop {
namespace {

// Builds small scenes from JSON text, draws them in memory and checks the result by single pixels,
// by counts of pixels near a colour, or by fingerprints of the display list. The first scene
// serves the Picture fixture, whose tests change a clip, draw again and compare with the picture
// before. The second, further down, is for the ReactiveClips tests, which give clips handlers and
// look at which of them are reported and outlined. Positions are stage coordinates on an 800 by
// 480 stage, turned into pixels only when a surface is read.
const char* kStage = R"({"classes": [
  {"name": "Stage", "art": [{"rect": [0, 0, 800, 480], "fill": "#000000", "hit": false},
                            {"line": [600, 20, 780, 20], "stroke": "#00ffff", "width": 6}],
   "children": [
     {"name": "red", "x": 100, "y": 100, "art": [{"rect": [0, 0, 100, 100], "fill": "#ff0000"}]},
     {"name": "over", "x": 150, "y": 150, "art": [{"rect": [0, 0, 100, 100], "fill": "#ffff00"}]},
     {"name": "half", "x": 300, "y": 100, "alpha": 0.5, "art": [{"rect": [0, 0, 100, 100], "fill": "#ffffff"}]},
     {"name": "big", "x": 500, "y": 100, "scale": 2, "art": [{"rect": [0, 0, 50, 50], "fill": "#00ff00"}]},
     {"name": "hidden", "x": 100, "y": 300, "visible": false, "art": [{"rect": [0, 0, 100, 100], "fill": "#ffffff"}]},
     {"name": "disc", "x": 300, "y": 300, "art": [{"ellipse": [0, 0, 100, 100], "fill": "#0000ff"}]},
     {"name": "frame", "x": 500, "y": 300, "art": [{"rect": [0, 0, 100, 100], "stroke": "#ff00ff", "width": 6}]},
     {"name": "label", "x": 650, "y": 300, "art": [{"bind": true, "box": [0, 0, 140, 60], "size": 40, "color": "#ffffff"}]}
   ]}
]})";

using test::pixel;
using test::Rgb;

// Each test gets its own fixture object, so a test may change clips freely without the next one
// seeing it.
class Picture : public ::testing::Test {
protected:
    void SetUp() override {
        content.loadText(kStage, "stage.json");
        content.validate();
        scene = std::make_unique<Scene>(content);
        scene->start("Stage");
        font = findFont();
        // A fatal failure in SetUp keeps the test body from running, so no test draws without a
        // font.
        ASSERT_FALSE(font.empty()) << "no font: install fonts-dejavu-core";
    }
    // Uses EXPECT because ASSERT cannot stand in a function that returns a value; a failed draw is
    // recorded and comes back null.
    SurfacePtr draw(int w = 800, int h = 480, DisplayOptions o = {}) {
        std::string err;
        SurfacePtr s = renderPicture(*scene, w, h, o, font, err);
        EXPECT_TRUE(s) << err;
        return s;
    }
    // Pixels of the colour inside a stage rectangle.
    int count(SDL_Surface* s, Rect stage, Rgb colour, int tol = 40) {
        // Stage units to pixels, separately for each direction: on a surface 400 wide kx is 0.5,
        // so a rectangle from x 650 and 140 wide covers columns 325 to 394.
        double kx = s->w / 800.0, ky = s->h / 480.0;
        int n = 0;
        // The far edges are left out, so a rectangle of 110 by 4 on an 800 by 480 surface looks at
        // exactly 440 pixels.
        for (int y = static_cast<int>(stage.y * ky); y < static_cast<int>((stage.y + stage.h) * ky); ++y)
            for (int x = static_cast<int>(stage.x * kx); x < static_cast<int>((stage.x + stage.w) * kx); ++x)
                if (x >= 0 && y >= 0 && x < s->w && y < s->h && pixel(s, x, y).near(colour, tol)) ++n;
        return n;
    }
    // Hands out the live clip, so a write through the reference shows in the next draw() or
    // displayList().
    Clip& at(const char* name) { return scene->root().need(name); }

    // Declared before the scene, which is built from it, so that it is destroyed after the scene.
    ContentLibrary content;
    std::unique_ptr<Scene> scene;
    std::string font;
};

// The stage is stretched over the whole picture in both directions, so every
// stage point lands on the same colour at any output size.
TEST_F(Picture, ShapesAlphaScaleOrderAndVisibilityAtAnySize) {
    struct Probe {
        double x, y;
        Rgb expect;
        const char* what;
    };
    // Each point is chosen by arithmetic on kStage. The square of 50 at x 500 reaches 600 only
    // with its scale of 2, so 590 is inside and 610 outside. The disc has its centre at 350, 350
    // and radius 50; the point 303, 303 is about 66 away, inside the box but off the ellipse.
    const Probe probes[] = {
        {120, 120, {255, 0, 0}, "filled rectangle"},
        {170, 170, {255, 255, 0}, "the later sibling is drawn over the earlier one"},
        {240, 240, {255, 255, 0}, "later sibling beyond the overlap"},
        {350, 150, {128, 128, 128}, "half alpha over black"},
        {590, 190, {0, 255, 0}, "scale 2 doubles the square"},
        {610, 150, {0, 0, 0}, "outside the scaled square"},
        {150, 350, {0, 0, 0}, "invisible clip draws nothing"},
        {350, 350, {0, 0, 255}, "ellipse centre"},
        {303, 303, {0, 0, 0}, "ellipse leaves the box corners empty"},
        {501, 350, {255, 0, 255}, "stroke on the edge"},
        {550, 350, {0, 0, 0}, "a stroked rectangle without fill is hollow"},
        {795, 5, {0, 0, 0}, "background"},
        {690, 20, {0, 255, 255}, "line"},
        {690, 28, {0, 0, 0}, "beside the line"},
    };
    // Both directions halved, then only the width doubled, then only the height, so a renderer
    // that kept the stage's proportions would miss the probes.
    for (auto [w, h] : {std::pair{800, 480}, {400, 240}, {1600, 480}, {800, 960}}) {
        SurfacePtr s = draw(w, h);
        ASSERT_TRUE(s);
        for (auto& p : probes) {
            // At 400x240 the probe 590, 190 is read at pixel 295, 95; at 1600x480 it is read at
            // 1180, 190.
            Rgb got = pixel(s.get(), static_cast<int>(p.x * w / 800), static_cast<int>(p.y * h / 480));
            EXPECT_TRUE(got.near(p.expect)) << p.what << " at " << w << "x" << h << ": got " << got.r << ","
                                            << got.g << "," << got.b;
        }
    }
}

TEST_F(Picture, SameSceneGivesTheSameBytes) {
    // Puts glyphs into the picture too, so that text drawing is held to the same repeatability as
    // the shapes.
    at("label").text = "Abc";
    SurfacePtr a = draw(), b = draw();
    ASSERT_TRUE(a && b);
    // The comparison below takes its length from the first surface's pitch, so both must have
    // equal rows before the bytes can be compared.
    ASSERT_EQ(a->pitch, b->pitch);
    EXPECT_EQ(0, std::memcmp(a->pixels, b->pixels, static_cast<size_t>(a->pitch) * a->h));
}

TEST_F(Picture, BoundTextShowsTheClipsTextInsideItsBox) {
    Rect box{650, 300, 140, 60};
    SurfacePtr empty = draw();
    // With no text set the box holds no white at all, so the white counted later can only be the
    // letters.
    EXPECT_EQ(0, count(empty.get(), box, {255, 255, 255}));
    at("label").text = "HELLO";
    SurfacePtr words = draw();
    int inside = count(words.get(), box, {255, 255, 255});
    EXPECT_GT(inside, 100) << "the words are drawn";
    EXPECT_LT(inside, 140 * 60 / 2) << "letters, not a filled box";
    // A long text shrinks to its box instead of running over its neighbours.
    at("label").text = "A MUCH LONGER LINE OF WORDS THAN FITS";
    SurfacePtr longer = draw();
    EXPECT_GT(count(longer.get(), box, {255, 255, 255}), 20);
    // Strips on either side of the box, which spans x 650 to 790: this one ends at 648 and the
    // next begins at 791, leaving a pixel or two at the edges uncounted.
    EXPECT_EQ(0, count(longer.get(), {600, 300, 48, 60}, {255, 255, 255}));
    EXPECT_EQ(0, count(longer.get(), {791, 300, 9, 60}, {255, 255, 255}));
}

TEST_F(Picture, GlowMarksTheAreaAroundTheClipOnly) {
    Rect ring{295, 295, 110, 4};  // just above the disc's box
    SurfacePtr plain = draw();
    // The tolerance is wide to take in a faint, blended glow; this count of zero shows that the
    // plain background does not pass it as well.
    EXPECT_EQ(0, count(plain.get(), ring, {255, 225, 110}, 120));
    at("disc").glow = true;
    SurfacePtr glowing = draw();
    EXPECT_GT(count(glowing.get(), ring, {255, 225, 110}, 120), 50);
    EXPECT_TRUE(pixel(glowing.get(), 350, 350).near({0, 0, 255})) << "the clip itself is unchanged";
}

TEST_F(Picture, DisplayListChangesExactlyWhenThePictureWould) {
    // Every later fingerprint is held against this one, taken before anything is changed.
    std::uint64_t base = fingerprint(displayList(*scene));
    EXPECT_EQ(base, fingerprint(displayList(*scene)));
    at("hidden").alpha = 0.3;  // still invisible
    EXPECT_EQ(base, fingerprint(displayList(*scene)));
    // The plus turns each lambda into a plain function pointer. Without it every lambda would have
    // its own type and the list could not be looped over.
    for (auto change : {+[](Clip& c) { c.x += 1; }, +[](Clip& c) { c.alpha = 0.9; }, +[](Clip& c) { c.glow = true; },
                        +[](Clip& c) { c.visible = false; }, +[](Clip& c) { c.scale = 1.5; }}) {
        Clip& red = at("red");
        double x = red.x, a = red.alpha, s = red.scale;
        change(red);
        EXPECT_NE(base, fingerprint(displayList(*scene)));
        // Puts back every field a change may have touched. The check after it shows that the
        // fingerprint depends on the present state, not on how often the clip was changed.
        red.x = x, red.alpha = a, red.scale = s, red.glow = false, red.visible = true;
        EXPECT_EQ(base, fingerprint(displayList(*scene)));
    }
    at("label").text.assign(3, 'x');
    EXPECT_NE(base, fingerprint(displayList(*scene)));
}

// What the H key outlines: only what a tap would reach now.
const char* kButtons = R"({"classes": [
  {"name": "Btn", "art": [{"rect": [0, 0, 60, 40], "fill": "#808080"}]},
  {"name": "Board", "art": [{"rect": [0, 0, 800, 480], "fill": "#102030", "hit": false}],
   "children": [
     {"name": "armed", "class": "Btn", "x": 10, "y": 10},
     {"name": "unarmed", "class": "Btn", "x": 100, "y": 10},
     {"name": "hidden", "class": "Btn", "x": 190, "y": 10, "visible": false},
     {"name": "switchedOff", "class": "Btn", "x": 280, "y": 10},
     {"name": "covered", "class": "Btn", "x": 370, "y": 10},
     {"name": "cover", "x": 360, "y": 0, "art": [{"rect": [0, 0, 80, 60], "fill": "#000000"}]},
     {"name": "halfCovered", "class": "Btn", "x": 460, "y": 10},
     {"name": "halfCover", "x": 460, "y": 10, "art": [{"rect": [0, 0, 30, 40], "fill": "#000000"}]},
     {"name": "panel", "x": 10, "y": 200, "art": [{"rect": [0, 0, 300, 100], "fill": "#203040"}],
      "children": [{"name": "inner", "class": "Btn", "x": 10, "y": 10}]},
     {"name": "knob", "x": 10, "y": 320,
      "art": [{"rect": [0, 0, 400, 150], "fill": "#303030", "hit": false}, {"rect": [7, 7, 12, 12], "fill": "#ffffff"}],
      "children": [{"name": "deco", "x": 380, "y": 130, "art": [{"rect": [0, 0, 20, 20], "fill": "#404040"}]}]},
     {"name": "lockedPanel", "x": 400, "y": 200, "art": [{"rect": [0, 0, 300, 100], "fill": "#203040"}],
      "children": [{"name": "inner", "class": "Btn", "x": 10, "y": 10}]}
   ]}
]})";

TEST(ReactiveClips, OnlyArmedReachableThingsAreOutlined) {
    ContentLibrary content;
    content.loadText(kButtons, "buttons.json");
    content.validate();
    Scene scene(content);
    Clip& top = scene.start("Board");
    // The handler does nothing when called; having one at all is what makes a clip count as
    // reacting.
    auto arm = [](Clip& c) { c.onPress = [](Clip&) {}; };
    // Five of these lie at y 10. "covered" spans x 370 to 430, wholly under the cover's 360 to
    // 440, while "halfCovered" spans 460 to 520 and stays free from 490 on. The "unarmed" clip is
    // left out on purpose.
    for (const char* n : {"armed", "hidden", "switchedOff", "covered", "halfCovered", "knob"}) arm(top.need(n));
    top.need("cover").onPress = nullptr;  // covers without reacting itself
    top.need("switchedOff").mouseEnabled = false;
    // A click handler instead of a press handler: either is enough, and the parent panel, which
    // has none, is not reported for it.
    top.need("panel").need("inner").onClick = [](Clip&) {};
    Clip& locked = top.need("lockedPanel");
    locked.mouseChildren = false;
    // Armed, yet absent from the expected set, because its parent keeps presses from its children
    // and has no handler of its own at this point.
    arm(locked.need("inner"));
    // The knob's hit area is a small square in a corner of its wide bounds.
    std::set<std::string> expected{"armed", "halfCovered", "panel/inner", "knob"};

    std::set<std::string> got;
    for (const Clip* c : reactiveClips(scene)) got.insert(c->path());
    EXPECT_EQ(expected, got);

    // A parent taking its children's presses reacts as a whole.
    arm(locked);
    // Without clearing, paths from the first call would stay in the set and could hide a clip that
    // is no longer reported.
    got.clear();
    for (const Clip* c : reactiveClips(scene)) got.insert(c->path());
    expected.insert("lockedPanel");
    EXPECT_EQ(expected, got);

    // The whole board blocked: nothing reacts, and the outlines go away.
    top.mouseChildren = false;
    EXPECT_TRUE(reactiveClips(scene).empty());
    // The first option turns the outlines on and the second, null here, is the advert source; the
    // list must hold no outline even though they are asked for.
    auto items = displayList(scene, {true, nullptr});
    EXPECT_TRUE(std::none_of(items.begin(), items.end(), [](auto& d) { return d.kind == DrawItem::Kind::Outline; }));
}

TEST(ReactiveClips, OutlinesAreDrawnAroundTheThingsAndChangeNothingElse) {
    ContentLibrary content;
    content.loadText(kButtons, "buttons.json");
    content.validate();
    Scene scene(content);
    Clip& top = scene.start("Board");
    top.need("armed").onPress = [](Clip&) {};
    std::string err, font = findFont();
    SurfacePtr plain = renderPicture(scene, 800, 480, {}, font, err);
    // Same scene, size and font as the plain picture, with only the outline option different, so a
    // difference between the two comes from the outlines.
    SurfacePtr marked = renderPicture(scene, 800, 480, {true, nullptr}, font, err);
    ASSERT_TRUE(plain && marked) << err;
    // The armed button covers x 10 to 70 and y 10 to 50, so this pixel is one to the left of its
    // edge at mid height.
    EXPECT_TRUE(pixel(marked.get(), 9, 30).near({255, 60, 220}, 10)) << "just left of the armed button";
    EXPECT_FALSE(pixel(plain.get(), 9, 30).near({255, 60, 220}, 10));
    // Tolerance 0 asks for exactly the same colour as in the plain picture.
    EXPECT_TRUE(pixel(marked.get(), 40, 30).near(pixel(plain.get(), 40, 30), 0)) << "inside stays as it was";
    EXPECT_FALSE(pixel(marked.get(), 99, 30).near({255, 60, 220}, 10)) << "unarmed button is not outlined";
    EXPECT_EQ(1, top.need("armed").currentFrame());
}

}  // namespace
}  // namespace kh::desktop
#endif
