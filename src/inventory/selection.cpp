// Selecting items in the strip, the inspection pages, and the operations that
// consume or remove an item.
#include <string>

#include "inventory/strip_parts.h"
#include "shell/game.h"

namespace kh {
namespace {

// Frame of the inspection panel that shows the item's page, 0 if it has none.
int inspectionPageOf(const FlagList& inwArr, std::int64_t id) {
    for (std::size_t i = 1; i < inwArr.size(); ++i)
        if (inwArr.intAt(i) == id) return static_cast<int>(i) + 1;
    return 0;
}

}  // namespace

// Every marker goes back to frame 1, not only those of the list's current
// length: a removal that shortens the list must not leave the old last slot
// highlighted.
void Ads::clearSelection() {
    for (std::int64_t id = 1; id <= rec().total; ++id)
        if (Clip* i = icon(id)) i->gotoAndStop(1);
    for (int k = 0;; ++k) {
        Clip* marker = slotMarker(k);
        if (!marker) break;
        marker->gotoAndStop(1);
    }
}

void Ads::pannalscontentclicks(Clip& pressed) {
    playSound("Button");
    anothermov = pressed.weak_from_this();
    pressed.alpha = 1;
    std::int64_t id = pressed.var("id");
    const auto& list = rec().array;
    if (pressed.currentFrame() == 2) {
        pressed.gotoAndStop(1);
        for (std::size_t k = 0; k < list.size(); ++k)
            if (list[k] == id)
                if (Clip* m = slotMarker(static_cast<int>(k))) m->gotoAndStop(1);
        for (std::int64_t other = 1; other <= rec().total; ++other)
            if (Clip* i = icon(other)) i->gotoAndStop(1);
    } else {
        clearSelection();
        pressed.gotoAndStop(2);
        if (int k = rec().indexInArray(id); k >= 0)
            if (Clip* m = slotMarker(k)) m->gotoAndStop(2);
    }
    if (int page = inspectionPageOf(rec().InwArr, id); page > 0) {
        Clip* panel = onTop("panel");
        if (panel && panel->currentFrame() == 1 && !rec().ZoomClicked) panel->gotoAndStop(page);
    }
}

void Ads::coomonremo() {
    auto current = anothermov.lock();
    if (!current) return;  // nothing pressed yet in this run
    std::int64_t id = current->var("id");
    // The icon of the strip now on the wall, should the strip have been
    // rebuilt since the press.
    Clip* consumed = icon(id);
    if (!consumed) consumed = current.get();
    playSound("Button");
    consumed->gotoAndStop(1);
    if (Clip* fly = onTop("called")) fly->x = strip::kParkedX;
    clearSelection();
    rec().removeFromArray(id);
    consumed->x = strip::kParkedX;
    layOutStrip();
    clearSelection();
}

void Ads::PanelSpliceFun(std::int64_t id) {
    if (Clip* i = icon(id)) i->x = strip::kParkedX;
    rec().removeFromArray(id);
    clearSelection();
}

void Ads::panMdFun() { clearSelection(); }

void Ads::MarrSpliceFun40(std::int64_t hotspot, int listNumber) {
    if (listNumber < 1 || listNumber > static_cast<int>(rec().MArr.size())) return;
    rec().MArrN(listNumber).removeFrom1(hotspot);
}

void Ads::closeInspection() {
    panMdFun();
    if (Clip* n = onTop("ntxt")) n->gotoAndStop("end");
    if (Clip* panel = onTop("panel")) panel->gotoAndStop(1);
}

}  // namespace kh
