// Activation, deactivation, hardware keys and the exit dialog.
#include "shell/game.h"
#include "shell/shell_scripts.h"

namespace kh {
namespace {
constexpr double kDialogShownY = 0;
constexpr double kDialogHiddenY = -800;
}  // namespace

void Ads::handleActivate() { game_.services.host.keepScreenOn(true); }

void Ads::onResume() {
    adStatus = isBackground = timedeactive = false;
    soundFun_new();
    deactivated_ = false;
    if (loaderAnimationRunning()) top().need("mainloadmc").play();
    if (loaderStartDue_) {
        loaderStartDue_ = false;
        if (top().currentFrame() == 1)
            if (Clip* loader = onTop("mainloadmc"); loader && loader->currentFrame() == 1) loader->gotoAndPlay(2);
    }
    if (!LevelCompletbg) preloadInterstitialAd();
    if (endOverlayAnimationRunning()) top().need("nMc").need("ins").play();
}

void Ads::handleDeactivate() {
    deactivated_ = true;
    if (endOverlayAnimationRunning()) top().need("nMc").need("ins").stop();
    game_.services.sound.stopAll();
    if (gametimeStart) timedeactive = true;
    saveFun();
    if (LevelCompletbg) disposeInterstitial();
    if (top().currentFrame() == 1) {
        if (loaderAnimationRunning()) top().need("mainloadmc").stop();
        if (adStatus) disposeInterstitial();
    }
}

void Ads::handleKeys(HardwareKey key) {
    if (top().currentFrame() == 1) {
        game_.services.host.quit();
        return;
    }
    if (key == HardwareKey::Back || key == HardwareKey::Menu || key == HardwareKey::Search) ExitAdFun();
}

void Ads::ExitAdFun() {
    if (!LevelCompletbg && !FinalAdShow) {
        ExitAdShow = true;
        showPendingInterstitial();
    } else {
        disposeInterstitial();
        ETween1();
    }
}

void Ads::ETween1() {
    ExitAdShow = false;
    saveFun();
    if (LevelCompletbg) disposeInterstitial();
    if (endOverlayAnimationRunning()) top().need("nMc").need("ins").stop();
    isBackground = true;
    game_.services.sound.stopAll();
    if (Clip* dialog = onTop("ext_level")) {
        dialog->x = 0;
        dialog->y = kDialogShownY;
        // Over everything, the end overlay included, and usable while the
        // game blocks input (the end sequence keeps it blocked).
        top().bringToFront(*dialog);
        dialog->ignoresInputBlock = true;
        if (Clip* yes = dialog->child("exYes")) yes->onClick = [this](Clip&) { ETween2(); };
        if (Clip* no = dialog->child("exNo")) no->onClick = [this](Clip&) { ETween3(); };
    }
    disposeInterstitial();
}

void Ads::ETween2() {
    isBackground = false;
    Clip* dialog = onTop("ext_level");
    if (dialog) {
        if (Clip* yes = dialog->child("exYes")) yes->onClick = nullptr;
        dialog->x = 0;
        dialog->y = kDialogHiddenY;
    }
    saveFun();
    game_.services.host.quit();
}

void Ads::ETween3() {
    if (endOverlayAnimationRunning()) top().need("nMc").need("ins").play();
    if (!LevelCompletbg) preloadInterstitialAd();
    Clip* dialog = onTop("ext_level");
    if (dialog) {
        if (Clip* no = dialog->child("exNo")) no->onClick = nullptr;
    }
    isBackground = false;
    if (dialog) {
        dialog->x = 0;
        dialog->y = kDialogHiddenY;
    }
}

// Exitbgshow: frame 1 waits; frame 2 opens the dialog and goes back to wait.
void Ads::exitTriggerFrame(Clip& trigger, int frame) {
    trigger.stop();
    if (frame == 2) {
        ETween1();
        trigger.gotoAndStop(1);
    }
}

bool Ads::loaderAnimationRunning() const {
    if (!game_.scene.started() || top().currentFrame() != 1) return false;
    Clip* loader = onTop("mainloadmc");
    return loader && loader->currentFrame() >= 2;
}

bool Ads::endOverlayAnimationRunning() const {
    Clip* overlay = onTop("nMc");
    if (!overlay || overlay->currentLabel() != "a2") return false;
    Clip* anim = overlay->child("ins");
    return anim && anim->currentFrame() >= 2;
}

void registerLifecycleScripts(Game& game) {
    // The exit dialog starts hidden above the stage; its buttons are armed
    // only while it is open.
    game.defineBehaviour("exit dialog", [](Clip& dialog, int frame) {
        if (frame != 1) return;
        dialog.stop();
        dialog.ignoresInputBlock = true;
    });
}

}  // namespace kh
