// Banner and interstitial placement and pacing. The advertising service is
// called only on the Android build while adverts are enabled; the
// fields of Adverts change in every case.
#include "ads/adverts.h"

#include "shell/game.h"
#include "shell/shell_scripts.h"

namespace kh {
namespace {
// The show request's continuations wait this long, advert or not.
constexpr std::int64_t kContinuationMs = 800;
}  // namespace

void Adverts::start() {
    // The ads-disabled flag decides whether the service is started.
    KeyValueStore& adStore = game_.services.stores.open("adFreeKTR");
    auto stored = adStore.get("adFree");
    if (!stored || !std::holds_alternative<bool>(*stored) || !std::get<bool>(*stored)) {
        adStore.set("adFree", false);
        adStore.commit();
    }
    stored = adStore.get("adFree");
    adFree = stored && std::holds_alternative<bool>(*stored) && std::get<bool>(*stored);
    if (!adFree) {
        startService();
        preloadInterstitial();
    }
}

bool Adverts::callable() const { return game_.isAndroid() && !adFree; }

void Adverts::startService() {
    if (!callable()) return;
    game_.services.ads.initialise(game_.settings.adAppId, [this](const AdEvent& e) { onEvent(e); });
    createBanner();
}

void Adverts::createBanner() {
    if (callable()) game_.services.ads.createBanner(game_.settings.bannerUnitId);
}

void Adverts::showBanner() {
    if (!game_.lifecycle.exitDialogOpen && callable()) game_.services.ads.loadBanner();
}

void Adverts::renewBanner() {
    createBanner();
    showBanner();
}

void Adverts::disposeBanner() {
    if (callable()) game_.services.ads.disposeBanner();
}

void Adverts::preloadInterstitial() {
    if (!callable()) return;
    game_.services.ads.createInterstitial(game_.settings.interstitialUnitId);
    game_.services.ads.loadInterstitial();
}

void Adverts::disposeInterstitial() {
    interstitialAsked = false;
    if (callable()) game_.services.ads.disposeInterstitial();
}

void Adverts::showInterstitial() {
    if (!game_.isAndroid()) return;
    if (game_.lifecycle.exitDialogOpen) {
        // The dialog is already open: the request ends here, the exit request
        // with it, so that no later show opens the dialog unasked.
        disposeInterstitial();
        exitAdvertAsked = false;
        return;
    }
    interstitialAsked = true;
    if (callable()) game_.services.ads.showInterstitial();
    // Each continuation leads on whether or not an advert was on screen.
    if (loaderAdvertAsked) {
        clock().after(kContinuationMs, [this] { top().gotoAndStop(2); });
    }
    if (finalAdvertAsked) {
        clock().after(kContinuationMs, [this] {
            if (Clip* overlay = onTop("nMc")) overlay->gotoAndStop(3);
        });
    }
    if (exitAdvertAsked) {
        clock().after(kContinuationMs, [this] {
            exitAdvertAsked = false;
            if (Clip* trigger = onTop("Exitbgshow")) trigger->gotoAndStop(2);
        });
    }
}

void Adverts::resetForNewGame() {
    game_.endOfGame.levelComplete = false;
    interstitialAsked = false;
    preloadInterstitial();
}

void Adverts::onEvent(const AdEvent& e) {
    const bool banner = e.kind == AdKind::Banner;
    switch (e.type) {
        case AdEventType::Closed:
            interstitialAsked = false;
            if (!banner) preloadInterstitial();
            break;
        case AdEventType::Failed:
            if (banner) {
                disposeBanner();
                createBanner();
                showBanner();
            } else {
                preloadInterstitial();
            }
            break;
        case AdEventType::Loaded:
            if (banner && callable()) {
                AdService& service = game_.services.ads;
                service.placeBanner(0, game_.scene.height - service.bannerHeight());
            }
            break;
        case AdEventType::Opened:
        case AdEventType::LeftApp:
        case AdEventType::SizeMeasured:
            break;
    }
}

void registerAdvertScripts(Game& game) {
    // The advert decoration: only where an advert can show (on Android, with
    // adverts enabled); elsewhere it would be an empty band over the floor.
    game.defineBehaviour("advert decoration", [&game](Clip& deco, int frame) {
        if (frame == 1 && !game.adverts.callable()) deco.visible = false;
    });
}

}  // namespace kh
