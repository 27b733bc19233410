#pragma once
// Helpers for the tests of the press-sequence locks and the jewel board: a
// game put on a wall with the record prepared, and a continue through a real
// save of it.
#include <functional>
#include <memory>
#include <string>

#include "game_fixture.h"

namespace kh::test {

inline int wallFrame(const std::string& label) { return realContent().get(Game::kTopClass).frameOfLabel(label); }
inline void zeroFlag(FlagList& l, int i) { l.set(static_cast<std::size_t>(i), std::int64_t{0}); }
inline void markSolved(MyVar& v, int p) { v.PuzzleArr.set(static_cast<std::size_t>(p), std::string("Done")); }

// The first wall reached, the record prepared, the strip laid out, then the wall.
inline void playOn(GameHarness& h, const std::string& wall, const std::function<void(MyVar&)>& setup) {
    h.toMain();
    setup(h.rec());
    h.controller().loopFun();
    h.controller().updateCountLabels();
    h.top().gotoAndStop(wall);
}

// The app sent to the background (which saves), then started again and
// continued from that save, as a player does from the play page.
inline std::unique_ptr<GameHarness> continueFromSave(GameHarness& played) {
    played.game->deactivate();
    auto next = std::make_unique<GameHarness>();
    KeyValueStore& store = next->stores.open("hallkey4445");
    for (auto& [k, v] : played.saveStore().device()) store.set(k, v);
    store.commit();
    next->start();
    next->wait(7000);
    next->click("loadbtn");
    next->wait(100);
    return next;
}

}  // namespace kh::test
