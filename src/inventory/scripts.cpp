// Clip classes of the inventory: the strip arms its page arrows when it is
// built, the inspection panel's close button closes the page.
#include "shell/game.h"

namespace kh {

void registerInventoryScripts(Game& game) {
    game.registerScript("InventoryStrip", [&game](Clip& strip, int frame) {
        if (frame == 1) game.ads->armStripArrows(strip);
    });
    game.registerScript("InspectionCloseButton", [&game](Clip& button, int frame) {
        if (frame == 1) button.onClick = [&game](Clip&) { game.ads->closeInspection(); };
    });
    game.registerScript("InspectionPanel", [](Clip& panel, int) { panel.stop(); });
}

}  // namespace kh
