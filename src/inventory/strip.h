#pragma once
// The inventory strip: taking items into it, the layout of the icons on their
// slots, the selection, the counted items' labels, the page arrows and the
// inspection pages. Implemented in inventory/strip.cpp (taking, layout,
// pages), inventory/selection.cpp (selection, removal) and
// inventory/counters.cpp (counted items).
#include <cstdint>
#include <memory>
#include <optional>

#include "inventory/numbered_children.h"
#include "shell/game_part.h"

namespace kh {

class Strip : public GamePart {
public:
    using GamePart::GamePart;

    Clip* icon(std::int64_t id) const;   // pannals/content/md<id>
    Clip* slotMarker(int index) const;   // pannals/content/nn<index>

    // A strip was built (its icons all unselected): the strip shown from now.
    void stripBuilt(Clip& strip);

    // The selected item, kept here; the icons show it (frame 2). The
    // selection goes with the strip that showed it.
    std::optional<std::int64_t> selected() const;
    bool isSelected(std::int64_t id) const { return selected() == id; }
    void pressIcon(Clip& icon);  // selects its item, or deselects it if it was selected
    void clearSelection();       // nothing selected: every icon and slot marker to frame 1
    void clearSelectionOfHeld();  // nothing selected: every icon and the held items' markers to frame 1
    void deselect(std::int64_t id);  // that item's icon to frame 1; it is no longer selected
    // The item pressed last, selected or not; reported in dumps (anothermov)
    // and read by nothing in the game.
    std::optional<std::int64_t> lastPressed() const;

    void armIcons();  // each icon knows its id and selects on a press
    void layOut();    // the icon of entry k of the record's array onto nn<k>
    void takeInto(Clip& object, std::int64_t id);  // the object flies into the strip
    void removeItem(std::int64_t id);  // its icon parked, out of the list, nothing selected
    // Uses the item up: it leaves the strip (its icon parked, the later items
    // moving up) and nothing stays selected. The item given is the one that
    // goes, whichever icon was pressed last.
    void useUp(std::int64_t item);
    void refreshCount(std::int64_t id);  // a counted item's label; its icon goes at 0
    void refreshCounts();  // every counted item's
    void armPageArrows(Clip& strip);
    void turnPage(int pages);  // +1 = Up_Arr (further down the list), -1 = Down_Arr
    void closeInspection();    // the inspection panel's close button

private:
    bool stripShown() const { return !shown_.expired(); }
    // The clip the icons and slot markers are on (pannals/content), looked
    // up once by the operations that visit every icon; nullptr without a strip.
    Clip* content() const;
    Clip* iconIn(const Clip* content, std::int64_t id) const;
    Clip* markerIn(const Clip* content, int index) const;
    void iconsToFrameOne(const Clip* content);

    NumberedChildren icons_{"md"};
    NumberedChildren markers_{"nn"};
    std::weak_ptr<Clip> shown_;
    std::optional<std::int64_t> selected_;
    std::optional<std::int64_t> lastPressed_;
};

}  // namespace kh
