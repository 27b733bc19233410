// Banner and interstitial placement and pacing. The advertising service is
// called only on the Android build while adverts are enabled; the
// controller's own fields change in every case.
#include "shell/game.h"
#include "shell/shell_scripts.h"

namespace kh {
namespace {
// The show request's continuations wait this long, advert or not.
constexpr std::int64_t kContinuationMs = 800;
}  // namespace

bool Ads::adsCallable() const { return game_.isAndroid() && !adFree; }

void Ads::initAdService() {
    if (!adsCallable()) return;
    game_.services.ads.initialise(game_.settings.adAppId, [this](const AdEvent& e) { onAdEvent(e); });
    LOAD_BANNER();
}

void Ads::LOAD_BANNER() {
    if (adsCallable()) game_.services.ads.createBanner(game_.settings.bannerUnitId);
}

void Ads::showSmartBanner() {
    if (!isBackground && adsCallable()) game_.services.ads.loadBanner();
}

void Ads::banner_new() {
    LOAD_BANNER();
    showSmartBanner();
}

void Ads::destroyAd() {
    if (adsCallable()) game_.services.ads.disposeBanner();
}

void Ads::preloadInterstitialAd() {
    if (!adsCallable()) return;
    game_.services.ads.createInterstitial(game_.settings.interstitialUnitId);
    game_.services.ads.loadInterstitial();
}

void Ads::disposeInterstitial() {
    adStatus = false;
    if (adsCallable()) game_.services.ads.disposeInterstitial();
}

void Ads::showPendingInterstitial() {
    if (!game_.isAndroid()) return;
    if (isBackground) {
        // The dialog is already open: the request ends here, the exit request
        // with it, so that no later show opens the dialog unasked.
        disposeInterstitial();
        ExitAdShow = false;
        return;
    }
    adStatus = true;
    if (adsCallable()) game_.services.ads.showInterstitial();
    // Each continuation leads on whether or not an advert was on screen.
    if (LoaderAdShow) {
        clock().after(kContinuationMs, [this] { top().gotoAndStop(2); });
    }
    if (FinalAdShow) {
        clock().after(kContinuationMs, [this] {
            if (Clip* overlay = onTop("nMc")) overlay->gotoAndStop(3);
        });
    }
    if (ExitAdShow) {
        clock().after(kContinuationMs, [this] {
            ExitAdShow = false;
            if (Clip* trigger = onTop("Exitbgshow")) trigger->gotoAndStop(2);
        });
    }
}

void Ads::AdRecallFun() {
    LevelCompletbg = false;
    adStatus = false;
    preloadInterstitialAd();
}

void Ads::onAdEvent(const AdEvent& e) {
    const bool banner = e.kind == AdKind::Banner;
    switch (e.type) {
        case AdEventType::Closed:
            adStatus = false;
            if (!banner) preloadInterstitialAd();
            break;
        case AdEventType::Failed:
            if (banner) {
                destroyAd();
                LOAD_BANNER();
                showSmartBanner();
            } else {
                preloadInterstitialAd();
            }
            break;
        case AdEventType::Loaded:
            if (banner && adsCallable()) {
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
        if (frame == 1 && !game.ads->adsCallable()) deco.visible = false;
    });
}

}  // namespace kh
