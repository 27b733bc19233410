#pragma once
// Helpers for the tests of the press-sequence locks and the jewel board: a
// game put on a wall with the record prepared.
#include <functional>
#include <memory>
#include <string>

#include "game_fixture.h"

namespace kh::test {

inline void markSolved(MyVar& v, int p) { v.PuzzleArr.set(static_cast<std::size_t>(p), std::string("Done")); }

// The first wall reached, the record prepared, the strip laid out, then the wall.
inline void playOn(GameHarness& h, const std::string& wall, const std::function<void(MyVar&)>& setup) {
    h.toMain();
    setup(h.rec());
    h.controller().loopFun();
    h.controller().updateCountLabels();
    h.top().gotoAndStop(wall);
}

}  // namespace kh::test
