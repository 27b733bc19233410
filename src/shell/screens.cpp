// Start-up and screen flow: loader, play page, instruction page and the
// first entry into play.
#include "shell/screens.h"

#include <nlohmann/json.hpp>

#include "shell/game.h"
#include "shell/shell_scripts.h"

namespace kh {

void Screens::enterTopFrame(Clip& topClip, int frame) {
    switch (frame) {
        case 1: showLoader(); break;
        case 2: showPlayPage(); break;
        case 3: showInstructions(); break;
        case 15: game_.endOfGame.showFinalPage(); break;
        // The walls rules say which frames are walls; any other frame has no entry action.
        default: game_.walls.enterWall(frame); break;
    }
    (void)topClip;
}

void Screens::showLoader() {
    // Connectivity first: the notice starts hidden.
    game_.connectivity.online = false;
    if (Clip* popUp = onTop("popUp")) popUp->visible = false;
    game_.connectivity.check();
    game_.services.network.onChange([this] { game_.connectivity.check(); });

    top().stop();

    playStarted = game_.gameClock.running = game_.gameClock.finished = game_.gameClock.paused = game_.gameClock.heldAway = false;
    game_.gameClock.countdown = game_.gameClock.seconds = game_.gameClock.score = 0;
    game_.menu.musicMuted = game_.menu.effectsMuted = false;
    game_.adverts.exitAdvertAsked = game_.lifecycle.exitDialogOpen = game_.endOfGame.levelComplete = false;
    game_.walls.rightTarget.clear();
    game_.walls.leftTarget.clear();
    game_.walls.downTarget.clear();
}

void Screens::loaderFrame(Clip& loader, int frame) {
    if (frame == 1) {
        loader.stop();
        game_.adverts.preloadInterstitial();
        if (!rec().onLoaderStart) {
            std::weak_ptr<Clip> weak = loader.shared_from_this();
            clock().cancel(loaderStartTimer_);
            loaderStartTimer_ = clock().after(1000, [this, weak] {
                auto l = weak.lock();
                if (!l || !l->onStage()) return;
                if (game_.lifecycle.away()) loaderStartDue_ = true;  // held until the app is back
                else l->gotoAndPlay(2);
            });
        }
    } else if (frame == 134) {
        if (!game_.gameClock.heldAway) game_.adverts.loaderAdvertAsked = true;
    } else if (frame == loader.totalFrames()) {
        loader.stop();
        top().gotoAndStop(2);
    }
}

bool Screens::loaderRunning() const {
    if (!game_.scene.started() || top().currentFrame() != 1) return false;
    Clip* loader = onTop("mainloadmc");
    return loader && loader->currentFrame() >= 2;
}

void Screens::resumeLoader() {
    if (loaderRunning()) top().need("mainloadmc").play();
    if (loaderStartDue_) {
        loaderStartDue_ = false;
        if (top().currentFrame() == 1)
            if (Clip* loader = onTop("mainloadmc"); loader && loader->currentFrame() == 1) loader->gotoAndPlay(2);
    }
}

void Screens::showPlayPage() {
    top().stop();
    game_.adverts.loaderAdvertAsked = false;
    game_.adverts.disposeInterstitial();
    game_.adverts.preloadInterstitial();
    rec().onLoaderStart = true;

    if (Clip* play = onTop("play_btn")) play->onPress = [this](Clip&) { startNewGame(); };
    if (Clip* load = onTop("loadbtn")) {
        bool offered = !game_.saveSlot.empty() && !game_.saveSlot.broken() && game_.saveSlot.storedLastFrame() >= 1;
        load->gotoAndStop(offered ? 2 : 1);
        load->onClick = offered ? Handler([this](Clip&) { continueSavedGame(); }) : Handler();
    }
}

void Screens::startNewGame() {
    game_.saveSlot.clear();
    if (Clip* play = onTop("play_btn")) play->onPress = nullptr;
    game_.input.block();
    top().gotoAndStop("instrcutionpage");
}

void Screens::showInstructions() {
    top().stop();
    game_.input.allow();
    if (Clip* next = onTop("next_btn")) next->onPress = [this](Clip&) { leaveInstructions(); };
}

void Screens::leaveInstructions() {
    game_.input.block();
    game_.gameClock.running = true;
    game_.gameClock.finished = false;
    game_.adverts.resetForNewGame();
    game_.gameClock.countdown = 0;
    game_.gameClock.restartCountdown();
    rec().monopen = true;
    top().gotoAndStop("main");
}

void Screens::continueSavedGame() {
    game_.gameClock.running = true;
    game_.gameClock.startCountdownTick();
    game_.saveSlot.load();
    rec().monopen = true;
    top().gotoAndStop(static_cast<int>(game_.saveSlot.storedLastFrame()));
}

void Screens::startPlay() {
    if (playStarted) return;
    game_.input.allow();
    for (const char* cover : {"BlackTween", "BlackTween1"})
        if (Clip* c = onTop(cover)) c->visible = false;
    playStarted = true;
    if (!game_.menu.musicMuted) game_.services.sound.playLoop("bgSound");
    game_.gameClock.startTicking();
    if (Clip* b = onTop("Right_btn")) b->onPress = [this](Clip&) { game_.walls.goRight(); };
    if (Clip* b = onTop("Left_btn")) b->onPress = [this](Clip&) { game_.walls.goLeft(); };
    if (Clip* b = onTop("Down_btn")) b->onPress = [this](Clip&) { game_.walls.goDown(); };
    if (Clip* b = onTop("menubtn")) b->onPress = [this](Clip&) { game_.menu.openMenu(); };
    if (Clip* n = onTop("ntxt")) n->gotoAndStop("end");
    game_.strip.armIcons();
    game_.strip.layOut();
    game_.adverts.showBanner();
    game_.strip.refreshCounts();
    game_.menu.armHintButton();
}

// The kinds of the start-up screens and of the overlays that switch input.
void registerShellScripts(Game& game) {
    game.defineBehaviour(kTopLevelKind, [&game](Clip& top, int frame) { game.screens.enterTopFrame(top, frame); });
    game.defineBehaviour("loader animation", [&game](Clip& c, int frame) { game.screens.loaderFrame(c, frame); });
    game.defineBehaviour("exit dialog trigger", [&game](Clip& c, int frame) { game.lifecycle.exitTriggerFrame(c, frame); });
    registerClockScripts(game);
    registerLifecycleScripts(game);
    registerMenuScripts(game);
    registerEndGameScripts(game);
    registerAdvertScripts(game);
    registerConnectivityScripts(game);

    // Presses reach what lies beneath it.
    game.defineBehaviour("pass-through overlay", [](Clip& c, int frame) {
        if (frame == 1) c.mouseEnabled = c.mouseChildren = false;
    });
    game.defineBehaviour("touchable overlay", [](Clip& c, int frame) {
        if (frame == 1) c.mouseEnabled = c.mouseChildren = true;
    });
    // Its owner plays it from frame 2: input is blocked from there to frame 9.
    game.defineBehaviour("input-blocking animation", [&game](Clip& c, int frame) {
        if (frame == 1) {
            c.mouseEnabled = false;
            c.stop();
        } else if (frame == 2) {
            game.input.block();
        } else if (frame == 9) {
            game.input.allow();
        } else if (frame == 10) {
            c.stop();
        }
    });
    // Its owner blocks input and plays it from frame 2; frame 9 releases it.
    game.defineBehaviour("input-release animation", [&game](Clip& c, int frame) {
        if (frame == 1 || frame == 10) c.stop();
        else if (frame == 9) game.input.allow();
    });
}

}  // namespace kh
