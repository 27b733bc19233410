#pragma once
// Items held and selected, as earlier play would have left them.
#include <memory>
#include <string>

#include "rooms_fixture.h"

namespace kh::test {


// Items in the strip as if taken earlier (first = slot 0).
inline void hold(GameHarness& h, std::vector<std::int64_t> ids) {
    h.rec().array = std::move(ids);
    h.game->strip.layOut();
}

inline void selectItem(GameHarness& h, std::int64_t id) {
    if (!h.game->strip.isSelected(id)) h.press("pannals/content/md" + std::to_string(id));
}



}  // namespace kh::test
