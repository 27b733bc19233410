#pragma once
// The screens before play: the loader, the play page (new game or continue),
// the instruction page, and the first entry into play. The top-level clip's
// frames lead here (enterTopFrame). Implemented in shell/screens.cpp.
#include "platform/scheduler.h"
#include "shell/game_part.h"

namespace kh {

class Screens : public GamePart {
public:
    using GamePart::GamePart;

    // Set once play has started in this game: the clock ticks, the arrows
    // and the strip are armed ("once" in dumps).
    bool playStarted = false;

    void enterTopFrame(Clip& top, int frame);  // entry actions of the top-level frames
    void showLoader();
    void loaderFrame(Clip& loader, int frame);
    void showPlayPage();
    void startNewGame();      // the play button
    void showInstructions();
    void leaveInstructions();  // the next button: into the first wall
    void continueSavedGame();  // the continue button
    void startPlay();          // once per game, at the first wall entered
    // Back from the background: the loader goes on, and a start that came
    // due while away happens now.
    void resumeLoader();
    bool loaderRunning() const;  // the loader's animation is on screen and playing

private:
    TimerId loaderStartTimer_ = 0;
    bool loaderStartDue_ = false;  // the loader's start came due while away
};

}  // namespace kh
