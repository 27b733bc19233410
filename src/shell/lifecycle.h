#pragma once
// The app's life: activation, going to the background and back, hardware
// keys, and the exit dialog. Implemented in shell/lifecycle.cpp.
#include "platform/services.h"
#include "shell/game_part.h"

namespace kh {

class Lifecycle : public GamePart {
public:
    using GamePart::GamePart;

    bool exitDialogOpen = false;  // (isBackground in dumps)

    void activate();
    void resume();
    void deactivate();
    void key(HardwareKey key);
    void askToExit();        // back, menu or search: an advert first, then the dialog
    void openExitDialog();
    void confirmExit();      // yes: save and quit
    void cancelExit();       // no: back to the game
    void exitTriggerFrame(Clip& trigger, int frame);  // Exitbgshow
    bool away() const { return away_; }  // behind another app

private:
    bool away_ = false;
};

}  // namespace kh
