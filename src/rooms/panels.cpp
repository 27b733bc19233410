// The close-up panels: panel1 slides in from the side with a page, panel2
// slides up beneath it with the closer. ZoomClicked says a panel is shown.
#include "rooms/panels.h"

#include "shell/game.h"

namespace kh {
namespace {

constexpr double kPanel1Shown = 374, kPanel1Parked = 1400;
constexpr double kPanel2Shown = 370, kPanel2Parked = 800;

}  // namespace

const std::vector<PanelOpener>& panelOpeners() {
    static const std::vector<PanelOpener> table{
        {"Symbol527copy14_118", 4}, {"Symbol527copy_73", 4},     {"Symbol527_86", 5},
        {"Symbol527copy2_436", 6},  {"Symbol527copy3_429", 7},   {"Symbol527copy20_577", 8},
        {"Symbol527copy4_630", 9},  {"Symbol527copy6_671", 10},  {"Symbol527copy7_795", 11},
        {"Symbol527copy9_556", 12}, {"Symbol527copy8_546", 13},  {"Symbol527copy11_566", 14},
        {"Symbol527copy18_164", 17}, {"Symbol527copy5_693", 18}, {"Symbol527copy12_643", 19},
        {"Symbol527copy13_181", 20}, {"Symbol527copy15_467", 21}, {"Symbol527copy19_765", 22},
    };
    return table;
}

void Ads::panelOpen(int page) {
    if (rec().ZoomClicked) return;
    Clip* p1 = onTop("panel1");
    Clip* p2 = onTop("panel2");
    if (!p1 || !p2) return;
    rec().ZoomClicked = true;
    DisabledFunc();
    p1->gotoAndStop(1);
    p1->alpha = 0.4;
    auto s1 = p1->shared_from_this();
    auto s2 = p2->shared_from_this();
    clock().tween(s1, TweenTo{.x = kPanel1Shown, .alpha = 1.0}, 0.4, Ease::OutQuad, [this, s1, s2, page] {
        s1->gotoAndStop(2);
        clock().tween(s2, TweenTo{.y = kPanel2Shown}, 0.2, Ease::OutQuad, [this, s1, page] {
            s1->gotoAndStop(page);
            EnabledFunc();
        });
    });
}

void Ads::panelClose() {
    Clip* p1 = onTop("panel1");
    Clip* p2 = onTop("panel2");
    DisabledFunc();
    rec().ZoomClicked = false;
    if (!p1 || !p2) {
        EnabledFunc();
        return;
    }
    auto s1 = p1->shared_from_this();
    auto s2 = p2->shared_from_this();
    clock().tween(s2, TweenTo{.y = kPanel2Parked}, 0.4, Ease::InQuad, [this, s1] {
        s1->gotoAndStop(2);
        clock().tween(s1, TweenTo{.x = kPanel1Parked}, 0.4, Ease::InQuad, [this] { EnabledFunc(); });
    });
}

void Ads::panelOpenerEntry(Clip& opener, int frame, int page) {
    if (frame != 1) return;
    opener.stop();
    if (Clip* mc = opener.child("mc")) mc->onClick = [this, page](Clip&) { panelOpen(page); };
}

void Ads::panelCloserEntry(Clip& closer, int frame) {
    if (frame != 1) return;
    closer.stop();
    if (Clip* mc = closer.child("mc")) mc->onClick = [this](Clip&) { panelClose(); };
}

}  // namespace kh
