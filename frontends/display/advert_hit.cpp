/*
 * Decides whether a pointer event belongs to a simulated advert or to the scene beneath, and
 * delivers it there. Delivery asks for the decision first and then acts on that one answer.
 */
#include "display/advert_hit.h"

#include "display/display_list.h"
#include "platform/sim_ads.h"

namespace kh::display {

AdvertHit advertHit(const Scene& scene, const SimulatedAdService* ads, double x, double y) {
    if (!ads) return AdvertHit::Game;
    // Tested before the banner, because a showing interstitial covers the banner too.
    if (ads->interstitialShowing()) {
        auto close = interstitialCloseArea(scene.content());
        return !close || close->contains(x, y) ? AdvertHit::InterstitialClose : AdvertHit::Interstitial;
    }
    // The banner spans from its left edge to the right of the stage, as it is drawn.
    if (ads->bannerShown() && y >= ads->bannerY() && y < ads->bannerY() + SimulatedAdService::kBannerHeight &&
        x >= ads->bannerX())
        return AdvertHit::Banner;
    return AdvertHit::Game;
}

AdvertHit pointerThroughAdverts(Scene& scene, SimulatedAdService* ads, double x, double y, bool down) {
    AdvertHit hit = advertHit(scene, ads, x, y);
    switch (hit) {
        case AdvertHit::Game:
            if (down) scene.pointerDown(x, y);
            else scene.pointerUp(x, y);
            break;
        case AdvertHit::InterstitialClose:
            if (!down) ads->closeInterstitial();
            break;
        case AdvertHit::Interstitial:
        case AdvertHit::Banner: break;
    }
    // The hit was worked out before any closing, so the lift that closes the interstitial still
    // reports InterstitialClose.
    return hit;
}

}  // namespace kh::display
