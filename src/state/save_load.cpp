// Saving the game record to the "hallkey4445" store and continuing from it.
#include "platform/store.h"
#include "shell/game.h"

namespace kh {

void Ads::saveFun() {}
void Ads::loadFun() {}

void Ads::clearSave() { saveStore_->clear(); }

bool Ads::saveEmpty() const { return saveStore_->empty(); }

std::int64_t Ads::storedLastFrame() const {
    auto v = saveStore_->get("lastFrame");
    if (!v) return 0;
    if (auto* i = std::get_if<std::int64_t>(&*v)) return *i;
    return 0;
}

void Ads::storeLastFrame(std::int64_t frame) { saveStore_->set("lastFrame", frame); }

}  // namespace kh
