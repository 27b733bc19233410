#pragma once
// The game clock (seconds played, 7 points a second) and the five-minute
// countdown. Implemented in shell/game_clock.cpp.
#include <cstdint>

#include "platform/scheduler.h"
#include "shell/game_part.h"

namespace kh {

class GameClock : public GamePart {
public:
    using GamePart::GamePart;

    // The names in dumps and saves are in brackets.
    bool running = false;        // (gametimeStart) a game is being played
    bool finished = false;       // (gameStatus) the end of the game was reached
    bool paused = false;         // (gametimePause) the menu is open
    bool heldAway = false;       // (timedeactive) the app went away during play
    std::int64_t countdown = 0;  // (timeCnt) seconds left on the countdown
    std::int64_t seconds = 0;    // (timerunss) seconds played
    std::int64_t score = 0;      // (score)

    void tick();           // one second of the game clock
    void tickCountdown();  // one second of the countdown
    void restartCountdown();  // 300 s again, unless the game is finished
    void startTicking();   // the one 1 s clock tick
    void stopTicking();
    void startCountdownTick();  // (re)starts the 1 s countdown tick
    void stopCountdownTick();

private:
    TimerId clockTimer_ = 0;
    TimerId countdownTimer_ = 0;
};

}  // namespace kh
