// The end of the game: the front door opening, the end overlay that plays
// over it, and the final page with the score, the time played, the locks
// solved and the again button.
#include <string>

#include "puzzles/catalogue.h"
#include "rooms/room_view.h"
#include "shell/clock_text.h"
#include "shell/game.h"
#include "shell/shell_scripts.h"

namespace kh {

namespace {
// The front door.
constexpr int kDoorOpen = 3;        // the exit lock hands over here
constexpr int kOverlayStarts = 38;  // the end overlay takes over
constexpr int kLastFrame = 55;      // a continued finished game ends here at once
// The end overlay nMc and its animation ins.
constexpr int kOverlayIdle = 1;
constexpr int kOverlayAnimation = 2;  // "a2"
constexpr int kOverlayHandOver = 3;
constexpr int kAskFinalAdvert = 37;
constexpr int kAnimationEnd = 48;

// "12 / 17": the locks of the house solved so far.
std::string locksSolvedText(const MyVar& rec, const ContentLibrary& content) {
    const int locks = static_cast<int>(puzzle::puzzles(content).size());
    int solved = 0;
    for (int p = 1; p <= locks; ++p)
        if (rec.PuzzleArr.done(static_cast<std::size_t>(p))) ++solved;
    return std::to_string(solved) + " / " + std::to_string(locks);
}
}  // namespace

// The front door: close-up 2 of the front-door wall, holding the exit lock.
void Ads::endSequenceEntry(Clip& door, int frame) {
    if (frame == 1) {
        door.stop();
        door.vars["Hcount1"] = 52;
        if (rec().HitArr.zero(52)) door.gotoAndStop(kLastFrame);
    } else if (frame == 2) {
        door.stop();
    } else if (frame == kDoorOpen) {
        if (RoomView* view = RoomView::of(door.parent())) view->closeKeepingFrames();
        for (const char* arrow : {"Right_btn", "Left_btn", "Down_btn"})
            if (Clip* a = onTop(arrow)) a->visible = false;
    } else if (frame == kOverlayStarts) {
        door.stop();
        Clip& overlay = top().need("nMc");
        overlay.gotoAndStop(kOverlayAnimation);
        overlay.need("ins").gotoAndPlay(2);
    } else if (frame == kLastFrame) {
        door.stop();
        allremovedfuns();
        EnabledFunc();
        top().gotoAndStop("finalpages");
    }
}

// nMc: waits idle; frame 2 holds the animation; frame 3 shows the final page
// (once) and goes back to idle; the "adv" frame only waits.
void Ads::endOverlayEntry(Clip& overlay, int frame) {
    overlay.stop();
    if (frame == kOverlayHandOver) {
        AdEndFun();
        overlay.gotoAndStop(kOverlayIdle);
    }
}

// ins: the final advert is asked for near its end; its last frame leads on
// whether or not an advert came.
void Ads::endAnimationEntry(Clip& anim, int frame) {
    if (frame == 1) {
        anim.stop();
    } else if (frame == kAskFinalAdvert) {
        FinalAdShow = true;
        showPendingInterstitial();
    } else if (frame == kAnimationEnd) {
        anim.stop();
        if (Clip* overlay = anim.parent()) overlay->gotoAndStop(kOverlayHandOver);
    }
}

// The advert's continuation and the animation's end both come here; the
// first one shows the final page, the other finds nothing left to do.
void Ads::AdEndFun() {
    if (!FinalAdShow) return;
    FinalAdShow = false;
    allremovedfuns();
    top().gotoAndStop("finalpages");
}

void Ads::allremovedfuns() {
    stopGameClock();
    gameStatus = true;
    for (std::int64_t id = 1; id <= 52; ++id)
        if (Clip* i = icon(id)) i->onPress = nullptr;
}

void Ads::finalPageEntry() {
    top().stop();
    EnabledFunc();
    gametimeStart = false;
    LevelCompletbg = true;
    game_.services.sound.stopAll();
    destroyAd();
    stopCountdownTick();
    if (Clip* total = onTop("total_txt")) total->text = std::to_string(score);
    if (Clip* played = onTop("played_txt")) played->text = clockText(timerunss);
    if (Clip* locks = onTop("locks_txt")) locks->text = locksSolvedText(rec(), game_.scene.content());
    if (Clip* again = onTop("again_btn")) again->onPress = [this](Clip&) { playNow(); };
}

// The again button: a fresh record and an empty save, back to the play page.
void Ads::playNow() {
    timerunss = score = 0;
    once = false;  // the next wall entry starts the game anew
    stopCountdownTick();
    rec().reset_fun();
    clearSave();
    gametimeStart = false;
    destroyAd();
    // A disposed banner cannot be loaded again: the next game's first wall
    // entry needs a fresh one to load.
    LOAD_BANNER();
    top().gotoAndStop("playpage");
}

void registerEndGameScripts(Game& game) {
    game.defineBehaviour("front door opening", [&game](Clip& door, int frame) { game.ads->endSequenceEntry(door, frame); });
    game.defineBehaviour("end overlay", [&game](Clip& overlay, int frame) { game.ads->endOverlayEntry(overlay, frame); });
    game.defineBehaviour("end overlay animation", [&game](Clip& anim, int frame) { game.ads->endAnimationEntry(anim, frame); });
}

}  // namespace kh
