// The kinds of the inventory: the strip takes over the selection and arms
// its page arrows when it is built, the inspection panel's close button closes the page.
#include "shell/game.h"

namespace kh {

void registerInventoryScripts(Game& game) {
    game.defineBehaviour("inventory strip", [&game](Clip& strip, int frame) {
        if (frame == 1) game.strip.stripBuilt(strip);
    });
    game.defineBehaviour("inspection close button", [&game](Clip& button, int frame) {
        if (frame == 1) button.onClick = [&game](Clip&) { game.strip.closeInspection(); };
    });
    game.defineBehaviour("inspection panel", [](Clip& panel, int) { panel.stop(); });
}

}  // namespace kh
