// Counted items: one icon per item with the number of units held on its
// label `gtxt`; the icon stays in the strip while at least one unit is held.
#include <string>

#include "inventory/strip.h"

#include "inventory/strip_parts.h"
#include "shell/game.h"
#include "state/counted_items.h"

namespace kh {

void Strip::refreshCount(std::int64_t id) {
    const CountedItem* item = countedItem(id);
    if (!item) return;
    std::int64_t count = rec().*item->counter;
    Clip* i = icon(id);
    if (count <= 0) {
        if (i) i->x = strip::kParkedX;
        rec().removeFromArray(id);
        if (!rec().array.empty()) layOut();
    }
    if (Clip* label = i ? i->child("gtxt") : nullptr) {
        label->visible = true;
        label->text = std::to_string(count);
    }
}

void Strip::refreshCounts() {
    for (const auto& item : countedItems()) refreshCount(item.item);
}

}  // namespace kh
