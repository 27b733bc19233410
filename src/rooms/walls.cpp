// The walls: entry actions of the room frames and the three arrows.
#include <array>
#include <optional>

#include "shell/game.h"

namespace kh {
namespace {

struct WallRow {
    int frame;
    std::optional<const char*> right, left, down;  // targets of the arrows the wall offers
    bool writesZoomCount;
    bool recordsFrame;  // lastFrame, and the store's lastFrame entry
    bool runsSetup;     // the first-entry steps
};

// Frame 14 has no entry action at all and is not in the table.
constexpr std::array<WallRow, 10> kWalls{{
    {4, "f1", std::nullopt, std::nullopt, true, true, true},
    {5, "f2", "main", "f5", false, true, true},
    {6, "f4", "f1", "f3", true, true, true},
    {7, "f4", "f2", std::nullopt, true, true, true},
    {8, "f5", "f2", std::nullopt, true, true, true},
    {9, "f6", "f1", std::nullopt, true, true, true},
    {10, "f7", "main", std::nullopt, true, true, true},
    {11, "f8", "main", std::nullopt, true, true, true},
    {12, "f10", "f5", std::nullopt, true, true, true},
    {13, "f9", "f8", std::nullopt, true, false, false},
}};

const WallRow* rowFor(int frame) {
    for (auto& r : kWalls)
        if (r.frame == frame) return &r;
    return nullptr;
}

}  // namespace

void Ads::wallEntry(int frame) {
    const WallRow* row = rowFor(frame);
    if (!row) return;
    top().stop();
    if (frame == 4) {
        prepareHintButton();
        coomonfunscalls();
    }
    struct Arrow {
        const char* name;
        std::optional<const char*> target;
        std::string* field;
        void (Ads::*handler)();
    };
    const Arrow arrows[] = {
        {"Right_btn", row->right, &Rstr, &Ads::Right_btnFun},
        {"Left_btn", row->left, &Tstr, &Ads::Left_btnFun},
        {"Down_btn", row->down, &Dstr, &Ads::Down_btnFun},
    };
    for (auto& a : arrows) {
        if (!a.target) continue;
        Clip* button = onTop(a.name);
        if (button) {
            // With a close-up open the room view keeps the arrows hidden.
            if (rec().TopCount == 0) button->visible = true;
            auto handler = a.handler;
            button->onPress = [this, handler](Clip&) { (this->*handler)(); };
        }
        *a.field = *a.target;
    }
    if (row->writesZoomCount) rec().ZoomCount = top().currentLabel();
    if (row->recordsFrame) {
        rec().lastFrame = frame;
        storeLastFrame(frame);
    }
    if (row->runsSetup) coomonfunscalls();
}

void Ads::Right_btnFun() {
    for (std::int64_t id = 1; id <= rec().total; ++id)
        if (Clip* i = icon(id)) i->gotoAndStop(1);
    for (int k = 0; k < static_cast<int>(rec().array.size()); ++k)
        if (Clip* m = slotMarker(k)) m->gotoAndStop(1);
    playSound("Button");
    top().gotoAndStop(Rstr);
}

void Ads::Left_btnFun() {
    playSound("Button");
    top().gotoAndStop(Tstr);
}

void Ads::Down_btnFun() {
    playSound("Button");
    top().gotoAndStop(Dstr);
}

}  // namespace kh
