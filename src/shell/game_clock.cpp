// Game clock (7 points a second) and the five-minute countdown.
#include <string>

#include "shell/clock_text.h"
#include "shell/game.h"
#include "shell/shell_scripts.h"

namespace kh {

void GameClock::tick() {
    if (!running || heldAway || paused || rec().monVal || rec().Hint_clicked) return;
    if (Clip* end = onTop("nMc"); end && end->currentLabel() == "adv") return;
    ++seconds;
    score += 7;
    if (Clip* t = top().find("tmt/timer_txt")) t->text = clockText(seconds);
}

void GameClock::tickCountdown() {
    if (!running || heldAway || paused || rec().monVal || rec().Hint_clicked || finished) return;
    --countdown;
    if (Clip* t = onTop("txt1")) t->text = std::to_string(countdown);
    if (countdown <= 0) {
        countdown = 300;
        startCountdownTick();  // the next tick comes a full second later
    }
}

void GameClock::restartCountdown() {
    if (!finished) {
        countdown = 300;
        startCountdownTick();
    } else {
        stopCountdownTick();
    }
}

void GameClock::startTicking() {
    if (clockTimer_ && clock().pending(clockTimer_)) return;  // only one clock tick per game
    clockTimer_ = clock().every(1000, [this] { tick(); });
}

void GameClock::stopTicking() {
    clock().cancel(clockTimer_);
    clockTimer_ = 0;
}

void GameClock::startCountdownTick() {
    clock().cancel(countdownTimer_);
    countdownTimer_ = clock().every(1000, [this] { tickCountdown(); });
}

void GameClock::stopCountdownTick() {
    clock().cancel(countdownTimer_);
    countdownTimer_ = 0;
}

void registerClockScripts(Game& game) {
    // The displays show where a continued game stands from its first
    // showing. A fresh countdown stays blank until its first tick: 300 is
    // never shown.
    game.defineBehaviour("clock display", [&game](Clip& display, int frame) {
        if (frame != 1) return;
        if (Clip* t = display.child("timer_txt")) t->text = clockText(game.gameClock.seconds);
    });
    game.defineBehaviour("countdown text", [&game](Clip& text, int frame) {
        if (frame != 1) return;
        const std::int64_t left = game.gameClock.countdown;
        text.text = left > 0 && left < 300 ? std::to_string(left) : "";
    });
}

}  // namespace kh
