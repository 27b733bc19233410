// The inventory strip: taking items with the fly animation, and the layout.
#include <string>

#include "shell/game.h"

namespace kh {

Clip* Ads::icon(std::int64_t id) const {
    Clip* strip = onTop("pannals");
    return strip ? strip->find("content/md" + std::to_string(id)) : nullptr;
}

Clip* Ads::slotMarker(int index) const {
    Clip* strip = onTop("pannals");
    return strip ? strip->find("content/nn" + std::to_string(index)) : nullptr;
}

bool Ads::isSelected(std::int64_t id) const {
    Clip* i = icon(id);
    return i && i->currentFrame() == 2;
}

void Ads::subtakeInv(Clip& object, std::int64_t id) {}
void Ads::loopFun() {}
void Ads::funloop() {}
void Ads::inventrys() {}
void Ads::pannalscontentclicks(Clip& iconClip) {}
void Ads::coomonremo() {}
void Ads::PanelSpliceFun(std::int64_t id) {}
void Ads::panMdFun() {}
void Ads::MarrSpliceFun40(std::int64_t hotspot, int listNumber) {}
void Ads::BtextFun() {}
void Ads::WtextFun() {}
void Ads::StextFun() {}
void Ads::GtextFun() {}
void Ads::CtextFun() {}
void Ads::updateCountLabels() {
    BtextFun();
    WtextFun();
    StextFun();
    GtextFun();
    CtextFun();
}

void registerInventoryScripts(Game&) {}

}  // namespace kh
