// Activation, deactivation, hardware keys and the exit dialog.
#include "shell/game.h"

namespace kh {

void Ads::handleActivate() { game_.services.host.keepScreenOn(true); }

void Ads::onResume() {
    adStatus = isBackground = timedeactive = false;
    soundFun_new();
    if (!LevelCompletbg) preloadInterstitialAd();
}

void Ads::handleDeactivate() {
    game_.services.sound.stopAll();
    if (gametimeStart) timedeactive = true;
    saveFun();
    if (LevelCompletbg) disposeInterstitial();
}

void Ads::handleKeys(HardwareKey key) {
    if (top().currentFrame() == 1) {
        game_.services.host.quit();
        return;
    }
    if (key == HardwareKey::Back || key == HardwareKey::Menu || key == HardwareKey::Search) ExitAdFun();
}

void Ads::ExitAdFun() {}
void Ads::ETween1() {}
void Ads::ETween2() {}
void Ads::ETween3() {}
void Ads::exitTriggerFrame(Clip& trigger, int frame) { trigger.stop(); }
bool Ads::loaderAnimationRunning() const { return false; }
bool Ads::endOverlayAnimationRunning() const { return false; }

}  // namespace kh
