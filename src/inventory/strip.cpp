// The inventory strip: taking items with the fly animation, the layout of the
// icons on their slots, and the two page arrows.
#include <string>

#include "inventory/strip.h"

#include "inventory/strip_parts.h"
#include "shell/game.h"

namespace kh {

// Both lookups can come back empty, and a null result means there is no strip to work on, which
// the callers here test for or pass on.
Clip* Strip::content() const {
    Clip* strip = onTop("pannals");
    return strip ? strip->child("content") : nullptr;
}

// Null content is passed through as null, so a loop can look the content up once and leave the
// test to each icon.
Clip* Strip::iconIn(const Clip* content, std::int64_t id) const {
    return content ? icons_.in(*content, id) : nullptr;
}

Clip* Strip::markerIn(const Clip* content, int index) const {
    return content ? markers_.in(*content, index) : nullptr;
}

Clip* Strip::icon(std::int64_t id) const { return iconIn(content(), id); }
Clip* Strip::slotMarker(int index) const { return markerIn(content(), index); }

// Puts entry k of the list on marker k: with the list {7, 3}, icon 7 goes to nn0 and icon 3 to
// nn1. An entry without an icon or marker is skipped but still uses up its slot. Icons outside the
// list are not touched, so whoever removes an item must park its icon.
void Strip::layOut() {
    const auto& list = rec().array;
    const Clip* on = content();
    for (std::size_t k = 0; k < list.size(); ++k) {
        Clip* i = iconIn(on, list[k]);
        Clip* slot = markerIn(on, static_cast<int>(k));
        if (!i || !slot) continue;
        i->x = slot->x;
        i->y = slot->y;
    }
}

void Strip::armIcons() {
    const Clip* on = content();
    for (std::int64_t id = 1; id <= rec().total; ++id) {
        Clip* i = iconIn(on, id);
        if (!i) continue;
        // pressIcon reads this variable back to learn which item was pressed, so it has to be set
        // before a press can arrive.
        i->vars["id"] = id;
        i->onPress = [this](Clip& pressed) { pressIcon(pressed); };
    }
}

void Strip::takeInto(Clip& object, std::int64_t id) {
    object.visible = false;
    game_.input.block();
    game_.menu.playEffect("object");
    // The newest item goes in front and takes nn0, so every held item moves one slot on and the
    // layout must be redone.
    rec().array.insert(rec().array.begin(), id);
    clearSelection();
    layOut();

    Clip* fly = onTop("called");
    if (fly) {
        // The pointer is in stage units; the fly icon lives on the top-level clip.
        double lx = 0, ly = 0;
        top().toLocal(game_.scene.pointerX(), game_.scene.pointerY(), lx, ly);
        fly->x = lx;
        fly->y = ly;
        fly->gotoAndStop(static_cast<int>(id));
    }
    // Has to follow layOut, which has just put this icon on its slot; the layOut in `landed`
    // brings it back there.
    if (Clip* i = icon(id)) i->x = strip::kFlyingIconX;
    if (Clip* strip = onTop("pannals"))
        if (Clip* content = strip->child("content"))
            clock().tween(content->shared_from_this(), TweenTo{.y = 0.0}, strip::kBackToFirstPageSeconds);

    // Runs after a delay, so it looks the fly icon up again instead of holding on to the pointer
    // found above.
    auto landed = [this] {
        game_.input.allow();
        Clip* flyNow = onTop("called");
        if (flyNow) flyNow->scale = 1;
        refreshCounts();
        layOut();
        game_.input.allow();
        if (flyNow) flyNow->x = strip::kParkedX;
        refreshCounts();
    };
    if (fly) {
        clock().tween(fly->shared_from_this(), TweenTo{.x = strip::kFlyTargetX, .y = strip::kFlyTargetY},
                      strip::kFlySeconds, Ease::OutQuad, landed);
    } else {
        // Without a fly icon the same 0.4 s, here 400 ms, still pass before `landed` runs, so the
        // input block is lifted on this path too.
        clock().after(static_cast<std::int64_t>(strip::kFlySeconds * 1000), landed);
    }
}

void Strip::armPageArrows(Clip& strip) {
    Clip* content = strip.child("content");
    if (!content) return;
    if (Clip* up = strip.child("Up_Arr"); up && content->y > strip::kLastPageOffset)
        up->onPress = [this](Clip&) { turnPage(+1); };
    if (Clip* down = strip.child("Down_Arr"); down && content->y <= 0)
        down->onClick = [this](Clip&) { turnPage(-1); };
}

// Moves the content by one page height: from 0, +1 leads to -390, and the fifth page lies at
// -1560, where a further +1 is refused. The limits are tested here as well because an arrow armed
// on an earlier page keeps its handler.
void Strip::turnPage(int pages) {
    Clip* strip = onTop("pannals");
    Clip* content = strip ? strip->child("content") : nullptr;
    if (!content) return;
    if (pages > 0 && !(content->y > strip::kLastPageOffset)) return;
    if (pages < 0 && !(content->y < 0)) return;
    // The target is worked out from the present offset, so a second turn started in mid-tween
    // would stop between two pages.
    game_.input.block();
    clearSelection();
    double target = content->y - pages * strip::kPageHeight;
    // Held weakly so that a running tween does not keep the strip alive; if it is gone, only the
    // arming is skipped.
    std::weak_ptr<Clip> weakStrip = strip->shared_from_this();
    clock().tween(content->shared_from_this(), TweenTo{.y = target}, strip::kPageSeconds, Ease::InOutQuad,
                  [this, weakStrip] {
                      game_.input.allow();
                      if (auto s = weakStrip.lock()) armPageArrows(*s);
                  });
}

}  // namespace kh
