#pragma once
// Helpers for the tests of walls, room views and close-up panels.
#include <string>

#include "game_fixture.h"
#include "rooms/room_view.h"

namespace kh::test {

// An arrow of the top-level clip that a player can see on this frame.
inline bool arrowShown(GameHarness& h, const char* name) {
    Clip* a = h.top().child(name);
    return a && a->visible;
}

inline RoomView& viewAt(GameHarness& h, const std::string& path = "holder/dor") {
    RoomView* v = RoomView::of(&h.at(path));
    if (!v) throw std::runtime_error(path + " is not a room view");
    return *v;
}

// A game continued on a wall: the record as loaded, then the recorded frame,
// as the continue button does after loading.
template <class Setup>
void continueOn(GameHarness& h, int frame, Setup setup) {
    h.start();
    h.wait(7000);
    setup(h.rec());
    h.top().gotoAndStop(frame);
}

}  // namespace kh::test
