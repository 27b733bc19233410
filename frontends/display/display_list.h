#pragma once
// What the scene shows now, as a list of things to draw in stage units, back
// to front: the shapes with their origin, scale and alpha, text, the glow
// mark, and the simulated adverts. Every renderer (the SDL window, the
// browser page) draws from this list; it needs no drawing library.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/clip.h"
#include "platform/content.h"
#include "platform/scene.h"

namespace kh {
class SimulatedAdService;
}

namespace kh::display {

// One thing to draw, in stage units, in drawing order.
struct DrawItem {
    enum class Kind { Shape, Glow, Outline, Banner, Interstitial };
    Kind kind = Kind::Shape;
    const Shape* shape = nullptr;  // Shape
    double ox = 0, oy = 0, s = 1;  // Shape: origin and scale of the clip on stage
    double alpha = 1;
    std::string text;  // Shape: the words of a text shape
    Rect box;          // Glow, Outline, Banner: the area on stage
};

struct DisplayOptions {
    bool outlines = false;                      // mark what reacts to a tap now
    const SimulatedAdService* ads = nullptr;    // draws its banner and interstitial
};

// Content classes that say how the simulated adverts look; without them the
// renderer draws plain stand-ins.
inline constexpr const char* kBannerClass = "SimBanner";
inline constexpr const char* kInterstitialClass = "SimInterstitial";
// Where on the stage a tap closes the showing interstitial: its "close_btn"
// when the content has one, else anywhere (nullopt).
std::optional<Rect> interstitialCloseArea(const ContentLibrary& lib);

// What the scene shows now, back to front.
std::vector<DrawItem> displayList(const Scene& scene, const DisplayOptions& options = {});
// A picture the scene may show, with the size of its box on the stage, and
// how near it is to being shown.
struct PictureUse {
    enum class Near {
        Now,          // of what is shown now
        NextWall,     // of a wall an arrow leads to, as it is built
        OtherFrames,  // of what stands hidden now, or on its other frames (the close-ups)
        Level,        // the rest of the level
    };
    const Shape* shape = nullptr;
    double w = 0, h = 0;
    Near near = Near::Level;
};
// Every picture the content places, each once per size, nearest first (the
// walls an arrow leads to come from the content's "walls" rules), so a
// renderer can rasterise them ahead of need in a sensible order.
std::vector<PictureUse> picturesAhead(const Scene& scene);

// Changes whenever the picture would change.
std::uint64_t fingerprint(const std::vector<DrawItem>& items);

// The clips a tap would reach right now: armed with a press or click handler,
// on screen, and the topmost taker of input somewhere on their area.
std::vector<const Clip*> reactiveClips(const Scene& scene);

}  // namespace kh::display
