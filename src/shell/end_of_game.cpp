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
std::string locksSolvedText(const GameRecord& rec, const ContentLibrary& content) {
    const int locks = static_cast<int>(puzzle::puzzles(content).size());
    int solved = 0;
    for (int p = 1; p <= locks; ++p)
        if (rec.PuzzleArr.saysDone(static_cast<std::size_t>(p))) ++solved;
    return std::to_string(solved) + " / " + std::to_string(locks);
}
}  // namespace

// The front door: close-up 2 of the front-door wall, holding the exit lock.
void EndOfGame::frontDoorFrame(Clip& door, int frame) {
    if (frame == 1) {
        door.stop();
        door.vars["Hcount1"] = 52;
        if (rec().HitArr.isDone(52)) door.gotoAndStop(kLastFrame);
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
        stopPlay();
        game_.input.allow();
        top().gotoAndStop("finalpages");
    }
}

// nMc: waits idle; frame 2 holds the animation; frame 3 shows the final page
// (game_.screens.playStarted) and goes back to idle; the "adv" frame only waits.
void EndOfGame::overlayFrame(Clip& overlay, int frame) {
    overlay.stop();
    if (frame == kOverlayHandOver) {
        showFinalPageOnce();
        overlay.gotoAndStop(kOverlayIdle);
    }
}

// ins: the final advert is asked for near its end; its last frame leads on
// whether or not an advert came.
void EndOfGame::overlayAnimationFrame(Clip& anim, int frame) {
    if (frame == 1) {
        anim.stop();
    } else if (frame == kAskFinalAdvert) {
        game_.adverts.finalAdvertAsked = true;
        game_.adverts.showInterstitial();
    } else if (frame == kAnimationEnd) {
        anim.stop();
        if (Clip* overlay = anim.parent()) overlay->gotoAndStop(kOverlayHandOver);
    }
}

// The advert's continuation and the animation's end both come here; the
// first one shows the final page, the other finds nothing left to do.
void EndOfGame::showFinalPageOnce() {
    if (!game_.adverts.finalAdvertAsked) return;
    game_.adverts.finalAdvertAsked = false;
    stopPlay();
    top().gotoAndStop("finalpages");
}

void EndOfGame::stopPlay() {
    game_.gameClock.stopTicking();
    game_.gameClock.finished = true;
    for (std::int64_t id = 1; id <= 52; ++id)
        if (Clip* i = game_.strip.icon(id)) i->onPress = nullptr;
}

void EndOfGame::showFinalPage() {
    top().stop();
    game_.input.allow();
    game_.gameClock.running = false;
    levelComplete = true;
    game_.services.sound.stopAll();
    game_.adverts.disposeBanner();
    game_.gameClock.stopCountdownTick();
    if (Clip* total = onTop("total_txt")) total->text = std::to_string(game_.gameClock.score);
    if (Clip* played = onTop("played_txt")) played->text = clockText(game_.gameClock.seconds);
    if (Clip* locks = onTop("locks_txt")) locks->text = locksSolvedText(rec(), game_.scene.content());
    if (Clip* again = onTop("again_btn")) again->onPress = [this](Clip&) { playAgain(); };
}

// The again button: a fresh record and an empty save, back to the play page.
void EndOfGame::playAgain() {
    game_.gameClock.seconds = game_.gameClock.score = 0;
    game_.screens.playStarted = false;  // the next wall entry starts the game anew
    game_.gameClock.stopCountdownTick();
    rec().reset();
    game_.saveSlot.clear();
    game_.gameClock.running = false;
    game_.adverts.disposeBanner();
    // A disposed banner cannot be loaded again: the next game's first wall
    // entry needs a fresh one to load.
    game_.adverts.createBanner();
    top().gotoAndStop("playpage");
}

bool EndOfGame::overlayAnimationRunning() const {
    Clip* overlay = onTop("nMc");
    if (!overlay || overlay->currentLabel() != "a2") return false;
    Clip* anim = overlay->child("ins");
    return anim && anim->currentFrame() >= 2;
}

void registerEndGameScripts(Game& game) {
    game.defineBehaviour("front door opening", [&game](Clip& door, int frame) { game.endOfGame.frontDoorFrame(door, frame); });
    game.defineBehaviour("end overlay", [&game](Clip& overlay, int frame) { game.endOfGame.overlayFrame(overlay, frame); });
    game.defineBehaviour("end overlay animation", [&game](Clip& anim, int frame) { game.endOfGame.overlayAnimationFrame(anim, frame); });
}

}  // namespace kh
