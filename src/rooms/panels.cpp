// The close-up panels: panel1 slides in from the side with a page, panel2
// slides up beneath it with the closer. ZoomClicked says a panel is shown.
#include "rooms/panels.h"

#include "shell/rule_reader.h"
#include "shell/game.h"

namespace kh {
namespace {

// Slides two panels in and out as a chain of tweens and wires the clips that open and close them.
// open() brings panel1 in, then panel2, and turns to the page last; close() runs the chain
// backwards. ZoomClicked in the record keeps a second open() out, and input is blocked from the
// start of a chain to its end.
constexpr double kPanel1Shown = 374, kPanel1Parked = 1400;
constexpr double kPanel2Shown = 370, kPanel2Parked = 800;
constexpr const char* kPanelName = "panel1";
constexpr const char* kTapTarget = "mc";
constexpr int kFirstPage = 3;  // 1 slides in, 2 is the neutral look

}  // namespace

int readOpenerPage(const ContentLibrary& content, const ClipClass& opener) {
    return readOpenerPage(content, topLevelClass(content), opener);
}

int readOpenerPage(const ContentLibrary& content, const ClipClass& topLevel, const ClipClass& opener) {
    RuleReader f(opener);
    f.onlyThese({"page"});
    checkTapTarget(opener);
    int page = f.number("page");
    // panel1 is the top clip's child of that name: its frames are the pages.
    int pages = 0;
    // Without a child of that name pages stays 0, so the check below refuses whatever page is
    // asked for. With 6 frames, pages 3 to 6 pass, while 2 and 7 fail.
    for (const auto& c : topLevel.children)
        if (c.name == kPanelName) pages = content.get(c.className).frames;
    if (page < kFirstPage || page > pages)
        f.fail("page", std::to_string(page) + " is not a page of " + kPanelName + " (pages " +
                           std::to_string(kFirstPage) + ".." + std::to_string(pages) + ")");
    return page;
}

void checkTapTarget(const ClipClass& cls) {
    const std::string where = RuleReader::placeOf(cls);
    bool tappable = false;
    for (const auto& c : cls.children) tappable = tappable || c.name == kTapTarget;
    if (!tappable) throw ContentError(where + ": no child \"" + kTapTarget + "\" to tap");
}

void Panels::open(int page) {
    if (rec().ZoomClicked) return;
    Clip* p1 = onTop(kPanelName);
    Clip* p2 = onTop("panel2");
    if (!p1 || !p2) return;
    // Set only after both panels are found; otherwise a missing panel would leave the flag up with
    // nothing shown.
    rec().ZoomClicked = true;
    game_.input.block();
    p1->gotoAndStop(1);
    p1->alpha = 0.4;
    auto s1 = p1->shared_from_this();
    auto s2 = p2->shared_from_this();
    // The callbacks hold shared pointers, so both clips last until the chain ends. The page
    // appears after 0.4 + 0.2 seconds, and input returns in the same step.
    clock().tween(s1, TweenTo{.x = kPanel1Shown, .alpha = 1.0}, 0.4, Ease::OutQuad, [this, s1, s2, page] {
        s1->gotoAndStop(2);
        clock().tween(s2, TweenTo{.y = kPanel2Shown}, 0.2, Ease::OutQuad, [this, s1, page] {
            s1->gotoAndStop(page);
            game_.input.allow();
        });
    });
}

void Panels::close() {
    Clip* p1 = onTop(kPanelName);
    Clip* p2 = onTop("panel2");
    game_.input.block();
    rec().ZoomClicked = false;
    // With a panel missing no tween will run to give input back, so it is given back here.
    if (!p1 || !p2) {
        game_.input.allow();
        return;
    }
    auto s1 = p1->shared_from_this();
    auto s2 = p2->shared_from_this();
    clock().tween(s2, TweenTo{.y = kPanel2Parked}, 0.4, Ease::InQuad, [this, s1] {
        s1->gotoAndStop(2);
        clock().tween(s1, TweenTo{.x = kPanel1Parked}, 0.4, Ease::InQuad, [this] { game_.input.allow(); });
    });
}

void Panels::openerFrame(Clip& opener, int frame, int page) {
    if (frame != 1) return;
    opener.stop();
    if (Clip* mc = opener.child(kTapTarget)) mc->onClick = [this, page](Clip&) { open(page); };
}

void Panels::closerFrame(Clip& closer, int frame) {
    if (frame != 1) return;
    closer.stop();
    if (Clip* mc = closer.child(kTapTarget)) mc->onClick = [this](Clip&) { close(); };
}

}  // namespace kh
