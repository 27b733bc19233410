#pragma once
// The end of the game: the front door opening, the end overlay that plays
// over it, and the final page with the score, the time played, the locks
// solved and the again button. Implemented in shell/end_of_game.cpp.
#include "shell/game_part.h"

namespace kh {

class EndOfGame : public GamePart {
public:
    using GamePart::GamePart;

    bool levelComplete = false;  // (LevelCompletbg in dumps) the final page was reached

    void frontDoorFrame(Clip& door, int frame);          // the front door opening
    void overlayFrame(Clip& overlay, int frame);         // nMc
    void overlayAnimationFrame(Clip& anim, int frame);   // nMc's ins
    void stopPlay();          // the clock stops, the strip's icons go dead
    void showFinalPageOnce();  // the advert's continuation or the animation's end
    void showFinalPage();
    void playAgain();          // the again button
    // The end overlay's animation is playing (it pauses with the app).
    bool overlayAnimationRunning() const;
};

}  // namespace kh
