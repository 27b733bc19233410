// The walls: entry actions of the room frames and the three arrows. Where
// each arrow leads, and what each wall records, is the content's wall graph
// (rooms/wall_graph.h).
#include "rooms/wall_graph.h"
#include "shell/game.h"

namespace kh {

void Ads::wallEntry(int frame) {
    // Read again at each entry: a few rows, checked when the game was built.
    const WallGraph walls(game().scene.content());
    const WallRow* row = walls.atFrame(frame);
    if (!row) return;
    top().stop();
    if (row->startWall) {
        prepareHintButton();
        coomonfunscalls();
    }
    struct Arrow {
        const char* name;
        const std::optional<std::string>& target;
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
