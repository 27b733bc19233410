// Activation, deactivation, hardware keys and the exit dialog.
#include "shell/lifecycle.h"

#include "shell/game.h"
#include "shell/shell_scripts.h"

namespace kh {
namespace {
constexpr double kDialogShownY = 0;
// The dialog is hidden by moving it above the stage; its visible flag is not touched.
constexpr double kDialogHiddenY = -800;
}  // namespace

void Lifecycle::activate() { game_.services.host.keepScreenOn(true); }

// Takes back what deactivate() did: with heldAway cleared the clock and countdown count again, and
// the loader and end animation go on.
void Lifecycle::resume() {
    game_.adverts.interstitialAsked = exitDialogOpen = game_.gameClock.heldAway = false;
    game_.menu.resumeMusic();
    away_ = false;
    game_.screens.resumeLoader();
    if (!game_.endOfGame.levelComplete) game_.adverts.preloadInterstitial();
    // overlayAnimationRunning() goes by the overlay's label and the animation's frame, not by
    // whether it is moving, so it still holds for an animation that deactivate() stopped.
    if (game_.endOfGame.overlayAnimationRunning()) top().need("nMc").need("ins").play();
}

void Lifecycle::deactivate() {
    away_ = true;
    if (game_.endOfGame.overlayAnimationRunning()) top().need("nMc").need("ins").stop();
    game_.services.sound.stopAll();
    // The timers keep firing while the app is away, but both ticks return early on this flag, so
    // no seconds or points are added. It is set only during play.
    if (game_.gameClock.running) game_.gameClock.heldAway = true;
    game_.saveSlot.save();
    if (game_.endOfGame.levelComplete) game_.adverts.disposeInterstitial();
    // Frame 1 is the loader: its animation is stopped here and resumeLoader() picks it up again.
    if (top().currentFrame() == 1) {
        if (game_.screens.loaderRunning()) top().need("mainloadmc").stop();
        if (game_.adverts.interstitialAsked) game_.adverts.disposeInterstitial();
    }
}

void Lifecycle::key(HardwareKey key) {
    // On the loader any key quits at once, without the dialog or a save.
    if (top().currentFrame() == 1) {
        game_.services.host.quit();
        return;
    }
    if (key == HardwareKey::Back || key == HardwareKey::Menu || key == HardwareKey::Search) askToExit();
}

void Lifecycle::askToExit() {
    // During play an exit advert is asked for first. Once the final page was reached, or while the
    // final advert is still pending, the dialog opens straight away instead.
    if (!game_.endOfGame.levelComplete && !game_.adverts.finalAdvertAsked) {
        game_.adverts.exitAdvertAsked = true;
        game_.adverts.showInterstitial();
    } else {
        game_.adverts.disposeInterstitial();
        openExitDialog();
    }
}

void Lifecycle::openExitDialog() {
    game_.adverts.exitAdvertAsked = false;
    game_.saveSlot.save();
    if (game_.endOfGame.levelComplete) game_.adverts.disposeInterstitial();
    // Stopped, not rewound: cancelExit() plays on from the same frame, so the end sequence cannot
    // reach its final page behind the dialog.
    if (game_.endOfGame.overlayAnimationRunning()) top().need("nMc").need("ins").stop();
    exitDialogOpen = true;
    game_.services.sound.stopAll();
    if (Clip* dialog = onTop("ext_level")) {
        dialog->x = 0;
        dialog->y = kDialogShownY;
        // Over everything, the end overlay included, and usable while the
        // game blocks input (the end sequence keeps it blocked).
        top().bringToFront(*dialog);
        dialog->ignoresInputBlock = true;
        // Both buttons are armed anew on each opening, since closing the dialog disarms the one
        // that was pressed.
        if (Clip* yes = dialog->child("exYes")) yes->onClick = [this](Clip&) { confirmExit(); };
        if (Clip* no = dialog->child("exNo")) no->onClick = [this](Clip&) { cancelExit(); };
    }
    game_.adverts.disposeInterstitial();
}

void Lifecycle::confirmExit() {
    exitDialogOpen = false;
    Clip* dialog = onTop("ext_level");
    if (dialog) {
        if (Clip* yes = dialog->child("exYes")) yes->onClick = nullptr;
        dialog->x = 0;
        dialog->y = kDialogHiddenY;
    }
    // Saved before quit(), as nothing after that call can be relied on to run.
    game_.saveSlot.save();
    game_.services.host.quit();
}

void Lifecycle::cancelExit() {
    if (game_.endOfGame.overlayAnimationRunning()) top().need("nMc").need("ins").play();
    // openExitDialog() disposed of the interstitial, so a game that goes on needs a new one
    // loaded. After the final page none is wanted.
    if (!game_.endOfGame.levelComplete) game_.adverts.preloadInterstitial();
    Clip* dialog = onTop("ext_level");
    if (dialog) {
        if (Clip* no = dialog->child("exNo")) no->onClick = nullptr;
    }
    exitDialogOpen = false;
    if (dialog) {
        dialog->x = 0;
        dialog->y = kDialogHiddenY;
    }
}

// Exitbgshow: frame 1 waits; frame 2 opens the dialog and goes back to wait.
void Lifecycle::exitTriggerFrame(Clip& trigger, int frame) {
    trigger.stop();
    if (frame == 2) {
        openExitDialog();
        // Back on frame 1, so that sending the clip to frame 2 again opens the dialog another
        // time.
        trigger.gotoAndStop(1);
    }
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
