// Counted items: one icon per item with the number of units held on its
// label `gtxt`; the icon stays in the strip while at least one unit is held.
#include <array>
#include <string>

#include "inventory/strip_parts.h"
#include "shell/game.h"

namespace kh {
namespace {

struct CountedItem {
    std::int64_t id;
    std::int64_t MyVar::*counter;
};

constexpr std::array<CountedItem, 5> kCountedItems{{
    {21, &MyVar::BlackCount},   // BtextFun
    {22, &MyVar::WhiteCount},   // WtextFun
    {39, &MyVar::SilverCount},  // StextFun
    {50, &MyVar::ScrewCount},   // GtextFun
    {51, &MyVar::CutCount},     // CtextFun
}};

void updateCounted(Ads& ads, const CountedItem& item) {
    std::int64_t count = ads.rec().*item.counter;
    Clip* i = ads.icon(item.id);
    if (count <= 0) {
        if (i) i->x = strip::kParkedX;
        ads.rec().removeFromArray(item.id);
        if (!ads.rec().array.empty()) ads.layOutStrip();
    }
    if (Clip* label = i ? i->child("gtxt") : nullptr) {
        label->visible = true;
        label->text = std::to_string(count);
    }
}

}  // namespace

void Ads::BtextFun() { updateCounted(*this, kCountedItems[0]); }
void Ads::WtextFun() { updateCounted(*this, kCountedItems[1]); }
void Ads::StextFun() { updateCounted(*this, kCountedItems[2]); }
void Ads::GtextFun() { updateCounted(*this, kCountedItems[3]); }
void Ads::CtextFun() { updateCounted(*this, kCountedItems[4]); }

void Ads::updateCountLabels() {
    BtextFun();
    WtextFun();
    StextFun();
    GtextFun();
    CtextFun();
}

}  // namespace kh
