// Start-up and screen flow: loader, play page, instruction page, the first
// entry into play, and the input guards every animation uses.
#include <nlohmann/json.hpp>

#include "shell/game.h"
#include "shell/shell_scripts.h"

namespace kh {

void Ads::DisabledFunc() {
    top().mouseEnabled = false;
    top().mouseChildren = false;
}

void Ads::EnabledFunc() {
    top().mouseEnabled = true;
    top().mouseChildren = true;
}

bool Ads::inputEnabled() const { return top().mouseChildren; }

void Ads::enterTopFrame(Clip& topClip, int frame) {
    switch (frame) {
        case 1: loaderEntry(); break;
        case 2: playPageEntry(); break;
        case 3: instructionEntry(); break;
        case 15: finalPageEntry(); break;
        default:
            if (frame >= 4 && frame <= 13) wallEntry(frame);
            break;  // frame 14 has no entry action
    }
    (void)topClip;
}

void Ads::loaderEntry() {
    // Connectivity first: the notice starts hidden.
    hasWifi = false;
    if (Clip* popUp = onTop("popUp")) popUp->visible = false;
    isConnectionOn();
    game_.services.network.onChange([this] { onNetwork_ChangeHandler(); });

    top().stop();

    once = gametimeStart = gameStatus = gametimePause = timedeactive = false;
    timeCnt = timerunss = score = 0;
    bg_mut = ef_mut = false;
    ExitAdShow = isBackground = LevelCompletbg = false;
    Rstr.clear();
    Tstr.clear();
    Dstr.clear();
}

void Ads::loaderAnimationFrame(Clip& loader, int frame) {
    if (frame == 1) {
        loader.stop();
        preloadInterstitialAd();
        if (!rec().onLoaderStart) {
            std::weak_ptr<Clip> weak = loader.shared_from_this();
            clock().cancel(loaderStartTimer_);
            loaderStartTimer_ = clock().after(1000, [this, weak] {
                auto l = weak.lock();
                if (!l || !l->onStage()) return;
                if (deactivated_) loaderStartDue_ = true;  // held until the app is back
                else l->gotoAndPlay(2);
            });
        }
    } else if (frame == 134) {
        if (!timedeactive) LoaderAdShow = true;
    } else if (frame == loader.totalFrames()) {
        loader.stop();
        top().gotoAndStop(2);
    }
}

void Ads::playPageEntry() {
    top().stop();
    LoaderAdShow = false;
    disposeInterstitial();
    preloadInterstitialAd();
    rec().onLoaderStart = true;

    if (Clip* play = onTop("play_btn")) play->onPress = [this](Clip&) { playNow1(); };
    if (Clip* load = onTop("loadbtn")) {
        bool offered = !saveEmpty() && !saveBroken() && storedLastFrame() >= 1;
        load->gotoAndStop(offered ? 2 : 1);
        load->onClick = offered ? Handler([this](Clip&) { loadbtn_fun(); }) : Handler();
    }
}

void Ads::playNow1() {
    clearSave();
    if (Clip* play = onTop("play_btn")) play->onPress = nullptr;
    DisabledFunc();
    top().gotoAndStop("instrcutionpage");
}

void Ads::instructionEntry() {
    top().stop();
    EnabledFunc();
    if (Clip* next = onTop("next_btn")) next->onPress = [this](Clip&) { nxtpage(); };
}

void Ads::nxtpage() {
    DisabledFunc();
    gametimeStart = true;
    gameStatus = false;
    AdRecallFun();
    timeCnt = 0;
    initAds();
    rec().monopen = true;
    top().gotoAndStop("main");
}

void Ads::loadbtn_fun() {
    gametimeStart = true;
    startCountdownTick();
    loadFun();
    rec().monopen = true;
    top().gotoAndStop(static_cast<int>(storedLastFrame()));
}

void Ads::coomonfunscalls() {
    if (once) return;
    EnabledFunc();
    for (const char* cover : {"BlackTween", "BlackTween1"})
        if (Clip* c = onTop(cover)) c->visible = false;
    once = true;
    if (!bg_mut) game_.services.sound.playLoop("bgSound");
    startGameClock();
    if (Clip* b = onTop("Right_btn")) b->onPress = [this](Clip&) { Right_btnFun(); };
    if (Clip* b = onTop("Left_btn")) b->onPress = [this](Clip&) { Left_btnFun(); };
    if (Clip* b = onTop("Down_btn")) b->onPress = [this](Clip&) { Down_btnFun(); };
    if (Clip* b = onTop("menubtn")) b->onPress = [this](Clip&) { menubtnFun(); };
    if (Clip* n = onTop("ntxt")) n->gotoAndStop("end");
    inventrys();
    funloop();
    showSmartBanner();
    updateCountLabels();
    prepareHintButton();
}

// The kinds of the start-up screens and of the overlays that switch input.
void registerShellScripts(Game& game) {
    game.defineBehaviour(kTopLevelKind, [&game](Clip& top, int frame) { game.ads->enterTopFrame(top, frame); });
    game.defineBehaviour("loader animation", [&game](Clip& c, int frame) { game.ads->loaderAnimationFrame(c, frame); });
    game.defineBehaviour("exit dialog trigger", [&game](Clip& c, int frame) { game.ads->exitTriggerFrame(c, frame); });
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
            game.ads->DisabledFunc();
        } else if (frame == 9) {
            game.ads->EnabledFunc();
        } else if (frame == 10) {
            c.stop();
        }
    });
    // Its owner blocks input and plays it from frame 2; frame 9 releases it.
    game.defineBehaviour("input-release animation", [&game](Clip& c, int frame) {
        if (frame == 1 || frame == 10) c.stop();
        else if (frame == 9) game.ads->EnabledFunc();
    });
}

}  // namespace kh
