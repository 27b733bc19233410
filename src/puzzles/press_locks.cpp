// The four press-sequence locks: the bird-call box in the strong room, the
// planet panel in the study and the two animal boxes of the cabinets.
#include "puzzles/press_locks.h"

#include <stdexcept>

#include "shell/game.h"

namespace kh::puzzle {

const std::vector<PressLockRow>& pressLockTable() {
    static const std::vector<PressLockRow> table{
        // puzzle, buttons, expected run, reset at frame, springs back, opens by its reward
        {9, 4, "m4m2m3m1", 1, true, false},             // dove, crow, swallow, owl
        {10, 5, "m1m2m3m4m5", 2, false, false},         // Mercury to Jupiter, nearest the Sun first
        {11, 9, "m1m2m3m4m5", 2, true, false},          // the first five doors of the cabinet
        {12, 9, "m1m2m3m4m5m6m7m8m9", 2, true, true},  // all nine doors
    };
    return table;
}

const PressLockRow* pressLockRow(int puzzle) {
    for (auto& r : pressLockTable())
        if (r.puzzle == puzzle) return &r;
    return nullptr;
}

std::unique_ptr<ClipScript> makePressLock(Game& game, const PuzzleRow& row) {
    const PressLockRow* lock = pressLockRow(row.number);
    if (!lock)
        throw std::out_of_range("puzzle " + std::to_string(row.number) + " (" + row.className +
                                ") has no row among the press-sequence locks");
    return std::make_unique<PressLock>(game, row, *lock);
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
    } else if (frame == lock_.resetFrame) {
        closeUpEntry(self);
        startAttempt();
        if (!solved()) armButtons();
    }
}

void PressLock::firstFrame(Clip& self) {
    if (lock_.resetFrame == 1) {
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

void PressLock::startAttempt() {
    str_.clear();
    str1_ = lock_.run;
}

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
        str_ += b.name();
        b.gotoAndStop(2);
        ads().DisabledFunc();
        if (accepts(str_ == str1_)) {
            solve();
            return;
        }
        refuseFullRun();
        // str_ only grows: a press off the run spoils the attempt until the next reset.
        std::weak_ptr<Clip> pressed = b.shared_from_this();
        Ads* controller = &ads();
        later(
            kSpringBackMs,
            [controller, pressed] {
                controller->EnabledFunc();
                if (auto up = pressed.lock()) up->gotoAndStop(1);
            },
            [controller] { controller->EnabledFunc(); });
        return;
    }
    // A button already down adds nothing, but the run is tested again.
    if (b.currentFrame() == 1) str_ += b.name();
    b.gotoAndStop(2);
    if (accepts(str_ == str1_)) {
        solve();
        return;
    }
    refuseFullRun();
}

void PressLock::refuseFullRun() const {
    if (str_.size() >= str1_.size()) rattleFace("m", lock_.buttons);
}

void PressLock::afterTake(const Reward&) {
    if (lock_.opensByReward && allRewardsTaken())
        if (Clip* c = clip()) c->gotoAndStop(row().lastFrame);
}

void BirdBoxMirror::entry(Clip& self, int frame) {
    self.stop();
    if (frame == 1 && rec().PuzzleArr.done(9)) self.gotoAndStop(3);
}

}  // namespace kh::puzzle
