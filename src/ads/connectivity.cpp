// The no-network watch: once a game has been entered it needs a connection.
#include "shell/game.h"
#include "shell/shell_scripts.h"

namespace kh {
namespace {
// A loss shows the notice only if it lasts this long.
constexpr std::int64_t kNoticeDelayMs = 2000;
}  // namespace

void Ads::isConnectionOn() {
    NetworkInfo& net = game_.services.network;
    if (net.available()) {
        for (const NetworkInterface& iface : net.interfaces()) {
            if (iface.active) {
                hasWifi = true;
                break;
            }
            hasWifi = false;
        }
    }
    const bool entered = once || rec().monopen;
    if (hasWifi) {
        if (Clip* popUp = onTop("popUp")) popUp->visible = false;
        if (entered && rec().monVal) {
            rec().monVal = false;
            if (gametimeStart) {
                if (adsCallable()) {
                    destroyAd();
                    banner_new();
                }
                soundFun_new();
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

void Ads::onNetwork_ChangeHandler() { isConnectionOn(); }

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
    // The re-check clip: each showing looks at the network once.
    game.defineBehaviour("network recheck", [&game](Clip&, int frame) {
        if (frame == 1) game.ads->isConnectionOn();
    });
}

}  // namespace kh
