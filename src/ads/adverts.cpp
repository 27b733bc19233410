// Banner and interstitial placement and pacing.
#include "shell/game.h"

namespace kh {

bool Ads::adsCallable() const { return game_.isAndroid() && !adFree; }
void Ads::initAdService() {}
void Ads::LOAD_BANNER() {}
void Ads::showSmartBanner() {}
void Ads::banner_new() {}
void Ads::destroyAd() {}
void Ads::preloadInterstitialAd() {}
void Ads::disposeInterstitial() { adStatus = false; }
void Ads::showPendingInterstitial() {}
void Ads::AdRecallFun() {
    LevelCompletbg = false;
    adStatus = false;
    preloadInterstitialAd();
}
void Ads::onAdEvent(const AdEvent&) {}

}  // namespace kh
