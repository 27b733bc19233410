// The no-network watch: once a game has been entered it needs a connection.
#include "ads/connectivity.h"

#include "shell/game.h"
#include "shell/shell_scripts.h"

namespace kh {
namespace {
// A loss shows the notice only if it lasts this long.
constexpr std::int64_t kNoticeDelayMs = 2000;
}  // namespace

void Connectivity::check() {
    NetworkInfo& net = game_.services.network;
    if (net.available()) {
        for (const NetworkInterface& iface : net.interfaces()) {
            if (iface.active) {
                online = true;
                break;
            }
            online = false;
        }
    }
    const bool entered = game_.screens.playStarted || rec().monopen;
    if (online) {
        if (Clip* popUp = onTop("popUp")) popUp->visible = false;
        if (entered && rec().monVal) {
            rec().monVal = false;
            if (game_.gameClock.running) {
                if (game_.adverts.callable()) {
                    game_.adverts.disposeBanner();
                    game_.adverts.renewBanner();
                }
                game_.menu.resumeMusic();
            }
        }
        return;
    }
    if (!entered) return;
    rec().monVal = true;
    clock().after(kNoticeDelayMs, [this] {
        if (!rec().monVal) return;
        game_.services.sound.stopAll();
        if (Clip* popUp = onTop("popUp")) {
            popUp->gotoAndStop(1);
            popUp->visible = true;
            top().bringToFront(*popUp);
        }
    });
}

void registerConnectivityScripts(Game& game) {
    // The notice: frame 1 offers a new check, frame 2 holds the re-check clip
    // while it looks.
    game.defineBehaviour("no-network notice", [](Clip& notice, int frame) {
        notice.stop();
        if (frame != 1) return;
        if (Clip* retry = notice.child("retry_btn"))
            retry->onClick = [](Clip& btn) {
                if (Clip* n = btn.parent()) n->gotoAndStop(2);
            };
    });
    // The re-check clip: each showing looks at the network game_.screens.playStarted.
    game.defineBehaviour("network recheck", [&game](Clip&, int frame) {
        if (frame == 1) game.connectivity.check();
    });
}

}  // namespace kh
