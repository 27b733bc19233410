#pragma once
// Sound for the whole app (music and effects switches), the in-game menu,
// the hint button and its offer, and the links. Implemented in shell/menu.cpp.
#include <memory>
#include <string>

#include "shell/game_part.h"

namespace kh {
namespace planner {
class Planner;
}

class Menu : public GamePart {
public:
    using GamePart::GamePart;

    bool musicMuted = false;    // (bg_mut in dumps)
    bool effectsMuted = false;  // (ef_mut in dumps)

    void playEffect(const std::string& name);  // unless effects are muted
    void resumeMusic();  // the music again, if a game is on and nothing holds it
    void startMusic();
    void openMenu();
    void closeMenu();
    void openHint();           // the hint button
    void answerHintOffer();    // yes or no of the hint offer was pressed
    void armHintButton();      // hides the offer and arms the hint button

private:
    // The hint page's address for the game as it stands (opened at the
    // planner's next step).
    std::string hintPage();
    std::shared_ptr<const planner::Planner> planner_;  // read from the content at the first hint
};

}  // namespace kh
