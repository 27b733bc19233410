// The holder of a room view: the view "dor" and its back button "Down_btn".
#include "rooms/room_view.h"
#include "shell/game.h"

namespace kh {

void RoomViewHolder::enterFrame(Clip& self, int frame) {
    if (frame == 1) armBack(self);
}

void RoomViewHolder::armBack(Clip& holder) {
    Clip* back = holder.child("Down_btn");
    if (!back) return;
    back->visible = false;
    std::weak_ptr<Clip> weak = holder.shared_from_this();
    back->onClick = [this, weak](Clip&) {
        if (auto h = weak.lock()) goBack(*h);
    };
}

void RoomViewHolder::goBack(Clip& holder) {
    game_.menu.playEffect("Button");
    if (Clip* back = holder.child("Down_btn")) back->visible = false;
    if (RoomView* view = RoomView::of(holder.child("dor"))) view->closeAndReset();
}

}  // namespace kh
