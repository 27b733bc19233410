// Game clock (7 points a second) and the five-minute countdown.
#include <string>

#include "shell/clock_text.h"
#include "shell/game.h"
#include "shell/shell_scripts.h"

namespace kh {

void Ads::gametimer() {
    if (!gametimeStart || timedeactive || gametimePause || rec().monVal || rec().Hint_clicked) return;
    if (Clip* end = onTop("nMc"); end && end->currentLabel() == "adv") return;
    ++timerunss;
    score += 7;
    if (Clip* t = top().find("tmt/timer_txt")) t->text = clockText(timerunss);
}

void Ads::timerFun() {
    if (!gametimeStart || timedeactive || gametimePause || rec().monVal || rec().Hint_clicked || gameStatus) return;
    --timeCnt;
    if (Clip* t = onTop("txt1")) t->text = std::to_string(timeCnt);
    if (timeCnt <= 0) {
        timeCnt = 300;
        startCountdownTick();  // the next tick comes a full second later
    }
}

void Ads::initAds() {
    if (!gameStatus) {
        timeCnt = 300;
        startCountdownTick();
    } else {
        stopCountdownTick();
    }
}

void Ads::startGameClock() {
    if (clockTimer_ && clock().pending(clockTimer_)) return;  // only one clock tick per game
    clockTimer_ = clock().every(1000, [this] { gametimer(); });
}

void Ads::stopGameClock() {
    clock().cancel(clockTimer_);
    clockTimer_ = 0;
}

void Ads::startCountdownTick() {
    clock().cancel(countdownTimer_);
    countdownTimer_ = clock().every(1000, [this] { timerFun(); });
}

void Ads::stopCountdownTick() {
    clock().cancel(countdownTimer_);
    countdownTimer_ = 0;
}

void registerClockScripts(Game& game) {
    // The displays show where a continued game stands from its first
    // showing. A fresh countdown stays blank until its first tick: 300 is
    // never shown.
    game.defineBehaviour("clock display", [&game](Clip& display, int frame) {
        if (frame != 1) return;
        if (Clip* t = display.child("timer_txt")) t->text = clockText(game.ads->timerunss);
    });
    game.defineBehaviour("countdown text", [&game](Clip& text, int frame) {
        if (frame != 1) return;
        const std::int64_t left = game.ads->timeCnt;
        text.text = left > 0 && left < 300 ? std::to_string(left) : "";
    });
}

}  // namespace kh
