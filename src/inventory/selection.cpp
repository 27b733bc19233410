// Selecting items in the strip (the selection is kept as a value; the icons
// show it), the inspection pages, and the removal of an item.
#include <string>

#include "inventory/strip.h"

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

void Strip::stripBuilt(Clip& strip) {
    shown_ = strip.weak_from_this();
    selected_.reset();
    lastPressed_.reset();
    armPageArrows(strip);
}

std::optional<std::int64_t> Strip::selected() const {
    return stripShown() ? selected_ : std::nullopt;
}

std::optional<std::int64_t> Strip::lastPressed() const {
    return stripShown() ? lastPressed_ : std::nullopt;
}

// Every marker goes back to frame 1, not only those of the list's current
// length: a removal that shortens the list must not leave the old last slot
// highlighted.
void Strip::clearSelection() {
    selected_.reset();
    Clip* on = content();
    if (!on) return;
    auto keep = on->shared_from_this();  // the icons' entry actions cannot take it away
    iconsToFrameOne(on);
    for (int k = 0;; ++k) {
        Clip* marker = markerIn(on, k);
        if (!marker) break;
        marker->gotoAndStop(1);
    }
}

void Strip::iconsToFrameOne(const Clip* on) {
    for (std::int64_t id = 1; id <= rec().total; ++id)
        if (Clip* i = iconIn(on, id)) i->gotoAndStop(1);
}

void Strip::pressIcon(Clip& pressed) {
    game_.menu.playEffect("Button");
    pressed.alpha = 1;
    std::int64_t id = pressed.var("id");
    lastPressed_ = id;
    const auto& list = rec().array;
    if (isSelected(id)) {
        selected_.reset();
        pressed.gotoAndStop(1);
        Clip* on = content();
        std::shared_ptr<Clip> keep = on ? on->shared_from_this() : nullptr;
        for (std::size_t k = 0; k < list.size(); ++k)
            if (list[k] == id)
                if (Clip* m = markerIn(on, static_cast<int>(k))) m->gotoAndStop(1);
        iconsToFrameOne(on);
    } else {
        clearSelection();
        selected_ = id;
        pressed.gotoAndStop(2);
        if (int k = rec().indexInArray(id); k >= 0)
            if (Clip* m = slotMarker(k)) m->gotoAndStop(2);
    }
    if (int page = inspectionPageOf(rec().InwArr, id); page > 0) {
        Clip* panel = onTop("panel");
        if (panel && panel->currentFrame() == 1 && !rec().ZoomClicked) panel->gotoAndStop(page);
    }
}

void Strip::useUp(std::int64_t item) {
    if (!icon(item)) return;
    game_.menu.playEffect("Button");
    // A picture still flying to the strip lands nowhere.
    if (Clip* fly = onTop("called")) fly->x = strip::kParkedX;
    removeItem(item);  // its icon parked, out of the list, nothing selected
    layOut();          // the later items move up
}

void Strip::removeItem(std::int64_t id) {
    if (Clip* i = icon(id)) i->x = strip::kParkedX;
    rec().removeFromArray(id);
    clearSelection();
}

void Strip::deselect(std::int64_t id) {
    if (selected_ == id) selected_.reset();
    if (Clip* i = icon(id)) i->gotoAndStop(1);
}

void Strip::clearSelectionOfHeld() {
    selected_.reset();
    Clip* on = content();
    if (!on) return;
    auto keep = on->shared_from_this();
    iconsToFrameOne(on);
    for (int k = 0; k < static_cast<int>(rec().array.size()); ++k)
        if (Clip* m = markerIn(on, k)) m->gotoAndStop(1);
}

void Strip::closeInspection() {
    clearSelection();
    if (Clip* n = onTop("ntxt")) n->gotoAndStop("end");
    if (Clip* panel = onTop("panel")) panel->gotoAndStop(1);
}

}  // namespace kh
