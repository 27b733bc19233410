// The end of the game and the final page.
#include "rooms/room_view.h"
#include "shell/game.h"
#include "shell/shell_scripts.h"

namespace kh {

namespace {
constexpr int kDoorOpen = 3;        // the exit lock hands over here
constexpr int kOverlayStarts = 38;  // the end overlay takes over
constexpr int kLastFrame = 55;
}  // namespace

// The front door: close-up 2 of the front-door wall, holding the exit lock.
void Ads::endSequenceEntry(Clip& door, int frame) {
    if (frame == 1) {
        door.stop();
        door.vars["Hcount1"] = 52;
        if (rec().HitArr.zero(52)) door.gotoAndStop(kLastFrame);
    } else if (frame == 2) {
        door.stop();
    } else if (frame == kDoorOpen) {
        if (RoomView* view = RoomView::of(door.parent())) view->endFun1();
        for (const char* arrow : {"Right_btn", "Left_btn", "Down_btn"})
            if (Clip* a = onTop(arrow)) a->visible = false;
    } else if (frame == kOverlayStarts) {
        Clip* overlay = onTop("nMc");
        if (!overlay) return;  // no end overlay drawn: the door plays on to the final page
        door.stop();
        overlay->gotoAndStop(2);
        if (Clip* anim = overlay->child("ins")) anim->gotoAndPlay(2);
    } else if (frame == kLastFrame) {
        door.stop();
        allremovedfuns();
        EnabledFunc();
        top().gotoAndStop("finalpages");
    }
}

void Ads::allremovedfuns() {
    stopGameClock();
    gameStatus = true;
    for (std::int64_t id = 1; id <= 52; ++id)
        if (Clip* i = icon(id)) i->onPress = nullptr;
}

void Ads::AdEndFun() {}
void Ads::finalPageEntry() { top().stop(); }
void Ads::playNow() {}

void registerEndGameScripts(Game& game) {
    game.registerScript("EndSequenceClip", [&game](Clip& door, int frame) { game.ads->endSequenceEntry(door, frame); });
}

}  // namespace kh
