// The walls: entry actions of the room frames and the three arrows. Where
// each arrow leads, and what each wall records, is the content's wall graph
// (rooms/wall_graph.h).
#include "rooms/walls.h"

#include "rooms/wall_graph.h"
#include "shell/game.h"

namespace kh {

const WallGraph& Walls::graph() {
    if (!graph_) graph_.emplace(game().scene.content());
    return *graph_;
}

void Walls::enterWall(int frame) {
    const WallRow* row = graph().atFrame(frame);
    if (!row) return;
    top().stop();
    if (row->startWall) {
        game_.menu.armHintButton();
        game_.screens.startPlay();
    }
    struct Arrow {
        const char* name;
        const std::optional<std::string>& target;
        std::string* field;
        void (Walls::*handler)();
    };
    const Arrow arrows[] = {
        {"Right_btn", row->right, &rightTarget, &Walls::goRight},
        {"Left_btn", row->left, &leftTarget, &Walls::goLeft},
        {"Down_btn", row->down, &downTarget, &Walls::goDown},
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
        game_.saveSlot.storeLastFrame(frame);
    }
    if (row->runsSetup) game_.screens.startPlay();
}

void Walls::goRight() {
    game_.strip.clearSelectionOfHeld();
    game_.menu.playEffect("Button");
    top().gotoAndStop(rightTarget);
}

void Walls::goLeft() {
    game_.menu.playEffect("Button");
    top().gotoAndStop(leftTarget);
}

void Walls::goDown() {
    game_.menu.playEffect("Button");
    top().gotoAndStop(downTarget);
}

}  // namespace kh
