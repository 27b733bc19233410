#pragma once
// A game saved as the app goes to the background, and continued by a second
// start of the app from what the first one wrote to its store.
#include <memory>
#include <string>

#include "rooms_fixture.h"

namespace kh::test {

inline std::unique_ptr<GameHarness> saveAndContinue(GameHarness& played) {
    played.game->deactivate();
    auto next = std::make_unique<GameHarness>();
    KeyValueStore& store = next->stores.open("hallkey4445");
    for (auto& [key, value] : played.saveStore().device()) store.set(key, value);
    store.commit();
    next->start();
    next->wait(7000);
    next->click("loadbtn");
    next->wait(100);
    return next;
}

// Items in the strip as if taken earlier (first = slot 0).
inline void hold(GameHarness& h, std::vector<std::int64_t> ids) {
    h.rec().array = std::move(ids);
    h.controller().loopFun();
}

inline void selectItem(GameHarness& h, std::int64_t id) {
    if (!h.controller().isSelected(id)) h.press("pannals/content/md" + std::to_string(id));
}

inline int wallFrame(const std::string& label) { return realContent().get(Game::kTopClass).frameOfLabel(label); }

inline void setZero(FlagList& l, int i) { l.set(static_cast<std::size_t>(i), std::int64_t{0}); }

}  // namespace kh::test
