// Clip classes of the rooms: room views, holders, panel openers and closer.
#include "rooms/room_view.h"
#include "rooms/panels.h"
#include "shell/game.h"

namespace kh {

void registerRoomScripts(Game& game) {
    game.registerRows<RoomView>(roomViewTable());
    game.registerScript(kHolderClass, [&game](Clip& holder, int frame) {
        if (frame == 1) game.ads->holderEntry(holder);
    });
    for (auto& opener : panelOpeners()) {
        int page = opener.page;
        game.registerScript(opener.className,
                            [&game, page](Clip& c, int frame) { game.ads->panelOpenerEntry(c, frame, page); });
    }
    game.registerScript(kPanelCloserClass, [&game](Clip& c, int frame) { game.ads->panelCloserEntry(c, frame); });
}

}  // namespace kh
