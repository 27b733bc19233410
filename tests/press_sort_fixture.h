#pragma once
// Helpers for the tests of the press-sequence locks and the jewel board: a
// game put on a wall with the record prepared.
#include <functional>
#include <memory>
#include <string>

#include "game_fixture.h"

namespace kh::test {

inline void markSolved(GameRecord& v, int p) { v.PuzzleArr.set(static_cast<std::size_t>(p), std::string("Done")); }

// The first wall reached, the record prepared, the strip laid out, then the wall.
inline void playOn(GameHarness& h, const std::string& wall, const std::function<void(GameRecord&)>& setup) {
    h.toMain();
    setup(h.rec());
    h.game->strip.layOut();
    h.game->strip.refreshCounts();
    h.top().gotoAndStop(wall);
}

}  // namespace kh::test
