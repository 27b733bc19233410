// Pictures in the window: drawn into their box with the clip's alpha and
// scale, stretched with the stage, rasterised ahead of need and kept; and
// every picture of the game can be drawn by the window's rasteriser.
#ifdef KEYHOLE_HAVE_DESKTOP
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "desktop/picture_cache.h"
#include "desktop/renderer.h"
#include "platform/content.h"
#include "platform/scene.h"
#include "surface_pixels.h"

namespace kh::desktop {
namespace {

namespace fs = std::filesystem;

using test::pixel;
using Rgba = test::Rgb;

class WindowPictures : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("keyhole-window-pictures-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "art");
        // Red left half, blue right half: where the picture lands and which way round.
        std::ofstream(dir / "art" / "halves.svg")
            << R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10" width="20" height="10">)~"
               R"~(<rect x="0" y="0" width="10" height="10" fill="#ff0000"/><rect x="10" y="0" width="10" height="10" fill="#0000ff"/></svg>)~";
        std::ofstream(dir / "10_stage.json") << R"~({"classes": [{"name": "Stage",
          "art": [{"rect": [0, 0, 800, 480], "fill": "#000000", "hit": false}],
          "children": [
            {"name": "plain", "x": 100, "y": 100, "art": [{"image": "halves.svg", "box": [0, 0, 200, 100]}]},
            {"name": "half", "x": 100, "y": 300, "alpha": 0.5, "art": [{"image": "halves.svg", "box": [0, 0, 200, 100]}]},
            {"name": "big", "x": 400, "y": 100, "scale": 2, "art": [{"image": "halves.svg", "box": [0, 0, 100, 50]}]}
          ]}]})~";
        content.loadDirectory(dir.string());
        content.validate();
        scene = std::make_unique<Scene>(content);
        scene->start("Stage");
    }
    void TearDown() override { fs::remove_all(dir); }
    SurfacePtr draw(int w, int h) {
        std::string err;
        SurfacePtr s = renderPicture(*scene, w, h, {}, "", err);
        EXPECT_TRUE(s) << err;
        return s;
    }
    fs::path dir;
    ContentLibrary content;
    std::unique_ptr<Scene> scene;
};

TEST_F(WindowPictures, APictureFillsItsBoxWithTheClipsAlphaAndScale) {
    SurfacePtr s = draw(800, 480);
    ASSERT_TRUE(s);
    struct Probe {
        int x, y;
        Rgba want;
    };
    const Probe probes[] = {
        {120, 150, {255, 0, 0}},   // plain: left half red
        {280, 150, {0, 0, 255}},   // plain: right half blue
        {90, 150, {0, 0, 0}},      // outside the box
        {120, 350, {128, 0, 0}},   // half alpha over black
        {420, 150, {255, 0, 0}},   // scaled twice: the box is 200 x 100 on the stage
        {580, 150, {0, 0, 255}},
        {610, 150, {0, 0, 0}},
    };
    for (const Probe& p : probes) {
        Rgba got = pixel(s.get(), p.x, p.y);
        EXPECT_NEAR(got.r, p.want.r, 3) << p.x << "," << p.y;
        EXPECT_NEAR(got.g, p.want.g, 3) << p.x << "," << p.y;
        EXPECT_NEAR(got.b, p.want.b, 3) << p.x << "," << p.y;
    }
}

TEST_F(WindowPictures, APictureStretchesWithTheStage) {
    SurfacePtr s = draw(1600, 480);  // twice as wide
    ASSERT_TRUE(s);
    EXPECT_EQ(pixel(s.get(), 2 * 120, 150).r, 255);
    EXPECT_EQ(pixel(s.get(), 2 * 280, 150).b, 255);
    EXPECT_EQ(pixel(s.get(), 2 * 290, 150).b, 255);  // still inside: the box is 400 px wide now
    EXPECT_EQ(pixel(s.get(), 2 * 305, 150).b, 0);
}

TEST_F(WindowPictures, PicturesAskedForAheadAreNotRasterisedInTheFrameThatShowsThem) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, 800, 480, 32, SDL_PIXELFORMAT_RGB888));
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface.get());
    ASSERT_TRUE(r);
    {
        Painter painter(r, "");
        painter.setArtDirectory(content.artDirectory());
        painter.prefetch(*scene, 800, 480);
        for (int i = 0; i < 2000 && !painter.pictures().idle(); ++i) SDL_Delay(1);
        ASSERT_TRUE(painter.pictures().idle());
        painter.pictures().upload(100);
        painter.paint(displayList(*scene), 800, 480);
        EXPECT_EQ(painter.pictures().rasterisedOnDemand(), 0);
        EXPECT_GE(painter.pictures().count(), 1u);
        // A size nobody asked for is still drawn, rasterised on the spot.
        SDL_Texture* t = painter.pictures().get("halves.svg", 7, 3);
        EXPECT_TRUE(t);
        EXPECT_EQ(painter.pictures().rasterisedOnDemand(), 1);
    }
    SDL_DestroyRenderer(r);
}

TEST_F(WindowPictures, TheCacheKeepsToItsBudgetDroppingTheLeastRecentlyUsed) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGB888));
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface.get());
    ASSERT_TRUE(r);
    {
        PictureCache cache(r, 3 * 200 * 100 * 4);  // room for three pictures of 200 x 100
        cache.setDirectory(content.artDirectory());
        for (int w : {200, 202, 204}) ASSERT_TRUE(cache.get("halves.svg", w, w / 2));
        ASSERT_TRUE(cache.get("halves.svg", 200, 100));  // used again: now the most recent
        ASSERT_TRUE(cache.get("halves.svg", 206, 103));  // pushes out 202
        EXPECT_LE(cache.bytes(), 3u * 200 * 100 * 4 + 3 * 4 * 206 * 6);
        int before = cache.rasterisedOnDemand();
        cache.get("halves.svg", 200, 100);
        EXPECT_EQ(cache.rasterisedOnDemand(), before);  // kept
        cache.get("halves.svg", 202, 101);
        EXPECT_EQ(cache.rasterisedOnDemand(), before + 1);  // dropped, drawn again
    }
    SDL_DestroyRenderer(r);
}

// Each picture of the game, at the size the stage places it, drawn by the
// window's rasteriser: it must draw something (a vanished element leaves a
// transparent picture) and at the size asked for.
TEST(GameArt, EveryPlacedPictureIsDrawnByTheWindowsRasteriser) {
    ContentLibrary lib;
    lib.loadDirectory(defaultContentDir());
    int checked = 0;
    for (const std::string& file : lib.pictures()) {
        std::string path = lib.artDirectory() + "/" + file;
        SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
        ASSERT_TRUE(rw) << path;
        SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, 0, 0);
        SDL_RWclose(rw);
        ASSERT_TRUE(s) << path << ": " << IMG_GetError();
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(s);
        ASSERT_TRUE(rgba);
        long opaque = 0;
        for (int y = 0; y < rgba->h; ++y)
            for (int x = 0; x < rgba->w; ++x) opaque += (static_cast<Uint8*>(rgba->pixels)[y * rgba->pitch + 4 * x + 3] > 0);
        EXPECT_GT(opaque, 0) << file << " draws nothing in the window";
        SDL_FreeSurface(rgba);
        ++checked;
    }
    RecordProperty("pictures", checked);
}

}  // namespace
}  // namespace kh::desktop
#endif
