#pragma once
// What a tap at a stage point reaches while the simulated adverts show: the
// interstitial covers the whole stage and takes every tap (its close button,
// or anywhere when it has none, closes it when the finger lifts); the banner
// takes taps on itself; everything else reaches the game. Every front-end
// that shows the simulated adverts hands its pointer events through here, so
// that a tap does the same in the window and in a headless run.
#include "platform/scene.h"

namespace kh {
class SimulatedAdService;
}

namespace kh::display {

enum class AdvertHit {
    Game,               // no advert there: the game beneath gets the tap
    Interstitial,       // swallowed by the showing interstitial
    InterstitialClose,  // the interstitial's close area
    Banner,             // swallowed by the banner
};

// What a pointer at (x, y) on the stage reaches; `ads` may be null (no adverts).
AdvertHit advertHit(const Scene& scene, const SimulatedAdService* ads, double x, double y);

// Delivers one pointer event at (x, y): to the advert it reaches, or to the
// scene. An interstitial closes when the finger lifts on its close area.
AdvertHit pointerThroughAdverts(Scene& scene, SimulatedAdService* ads, double x, double y, bool down);

}  // namespace kh::display
