#pragma once
// Draws the scene tree's placeholder art with an SDL renderer: filled and
// outlined shapes, text, alpha, scale, the glow mark and drawing order, with
// the stage stretched over the whole output in both directions.
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/clip.h"
#include "platform/content.h"
#include "platform/scene.h"
#include "display/display_list.h"
#include "desktop/picture_cache.h"

namespace kh::desktop {

// The display list is shared with the browser page.
using display::DisplayOptions;
using display::displayList;
using display::DrawItem;
using display::fingerprint;
using display::interstitialCloseArea;
using display::kBannerClass;
using display::kInterstitialClass;
using display::reactiveClips;

// The font for text: $KEYHOLE_FONT, else DejaVu Sans where Debian puts it.
// Empty when none is found.
std::string findFont();

class Painter {
public:
    // An empty font path draws no text (said once on stderr by the caller).
    // The renderer may be given later, before the first paint: pictures can
    // be asked for ahead while the window is still being opened.
    Painter(SDL_Renderer* renderer, std::string fontPath);
    void setRenderer(SDL_Renderer* renderer) {
        r_ = renderer;
        pictures_.setRenderer(renderer);
    }
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    bool hasFont() const { return !fontPath_.empty(); }
    // Where the content's pictures are read from (the content's art directory).
    void setArtDirectory(const std::string& dir) { pictures_.setDirectory(dir); }
    // Rasterises, off the frame loop, the pictures the scene may show soon
    // (the wall shown first), at the output size of the next paint.
    void prefetch(const Scene& scene, int outputWidth, int outputHeight);
    PictureCache& pictures() { return pictures_; }
    // Clears the output and draws the items over it, the stage stretched to
    // the renderer's output size.
    void paint(const std::vector<DrawItem>& items, double stageWidth, double stageHeight);

private:
    struct TextImage {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        std::list<std::string>::iterator use;
    };
    void shape(const DrawItem& item);
    void text(const DrawItem& item);
    void picture(const DrawItem& item);
    void glow(const Rect& box);
    void outline(const Rect& box);
    void banner(const Rect& box, bool fullScreen);
    void label(const std::string& words, double x, double y, double w, double h, double size, SDL_Color c);
    TTF_Font* font(int px);
    const TextImage* image(const std::string& words, int px);
    void polygon(const std::vector<SDL_FPoint>& pts, SDL_Color c);
    void ring(const std::vector<SDL_FPoint>& outer, const std::vector<SDL_FPoint>& inner, SDL_Color c);
    void line(double x1, double y1, double x2, double y2, double width, SDL_Color c);

    SDL_Renderer* r_;
    std::string fontPath_;
    TTF_Font* font_ = nullptr;
    int fontPx_ = 0;  // the size font_ is set to
    std::unordered_map<std::string, TextImage> images_;
    std::list<std::string> recent_;  // most recently used first
    double sx_ = 1, sy_ = 1;
    PictureCache pictures_;
};

// A picture of the scene as the window would show it, drawn by the software
// renderer (the same bytes on every run). Returns nullptr with err set when
// the surface cannot be made.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
SurfacePtr renderPicture(const Scene& scene, int width, int height, const DisplayOptions& options,
                         const std::string& fontPath, std::string& err);

// Writes the surface as a PNG file; false with err set on failure.
bool writePng(SDL_Surface* surface, const std::string& path, std::string& err);

}  // namespace kh::desktop
