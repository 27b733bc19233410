// The press-sequence locks.
#include "puzzles/press_locks.h"

#include "shell/game.h"

namespace kh::puzzle {

std::unique_ptr<ClipScript> makePressLock(Game& game, const PuzzleRow& row) {
    return std::make_unique<PressLock>(game, row);
}

Clip* PressLock::button(int i) const { return part(("m" + std::to_string(i)).c_str()); }

void PressLock::entry(Clip& self, int frame) {
    if (frame == 1) {
        firstFrame(self);
    } else if (frame == row().solvedFrame) {
        solvedFrameEntry(self);
        // The container stays on the wall without its reward.
        if (lock_.opensByReward && allRewardsTaken()) self.gotoAndStop(row().lastFrame);
    } else if (frame == row().lastFrame) {
        self.stop();
    } else if (frame == lock_.newAttemptOn) {
        closeUpEntry(self);
        startAttempt();
        if (!solved()) armButtons();
    }
}

void PressLock::firstFrame(Clip& self) {
    if (lock_.newAttemptOn == 1) {
        // No closed look: the buttons are on this frame.
        self.stop();
        startAttempt();
        if (solved()) self.gotoAndStop(row().solvedFrame);
        else armButtons();
        return;
    }
    if (lock_.opensByReward) {
        self.stop();
        if (allRewardsTaken()) {
            self.gotoAndStop(row().lastFrame);
            return;
        }
        if (solved()) {
            // Solved, the reward still inside: the closed box on the wall opens to it.
            if (Clip* rc = part("rc")) {
                rc->visible = true;
                armClick(rc, [this] { openCloseUp(); });
            }
            return;
        }
    }
    Puzzle::closedLook(self);
}

void PressLock::openCloseUp() {
    if (lock_.opensByReward && solved()) {
        if (Clip* c = clip()) c->gotoAndStop(row().solvedFrame);
        return;
    }
    Puzzle::openCloseUp();
}

void PressLock::startAttempt() { entered_.clear(); }

void PressLock::armButtons() {
    for (int i = 1; i <= lock_.buttons; ++i)
        if (Clip* b = button(i)) armPress(b, [this, b] { press(*b); });
}

void PressLock::disarmInputs() {
    for (int i = 1; i <= lock_.buttons; ++i) disarm(button(i));
}

void PressLock::press(Clip& b) {
    if (dead()) {
        // The buttons do not go down: the panel only rattles.
        rattleFace("m", lock_.buttons);
        return;
    }
    if (lock_.springsBack) {
        entered_ += b.name();
        b.gotoAndStop(2);
        game().input.block();
        if (accepts(entered_ == lock_.run)) {
            solve();
            return;
        }
        refuseFullRun();
        // The run entered only grows: a press off the run spoils the attempt until the next reset.
        std::weak_ptr<Clip> pressed = b.shared_from_this();
        InputGate* input = &game().input;
        later(
            kSpringBackMs,
            [input, pressed] {
                input->allow();
                if (auto up = pressed.lock()) up->gotoAndStop(1);
            },
            [input] { input->allow(); });
        return;
    }
    // A button already down adds nothing, but the run is tested again.
    if (b.currentFrame() == 1) entered_ += b.name();
    b.gotoAndStop(2);
    if (accepts(entered_ == lock_.run)) {
        solve();
        return;
    }
    refuseFullRun();
}

void PressLock::refuseFullRun() const {
    if (entered_.size() >= lock_.run.size()) rattleFace("m", lock_.buttons);
}

void PressLock::afterTake(const Reward&) {
    if (lock_.opensByReward && allRewardsTaken())
        if (Clip* c = clip()) c->gotoAndStop(row().lastFrame);
}

}  // namespace kh::puzzle
