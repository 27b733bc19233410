// The dial locks and the cell grid.
#include "puzzles/dial_locks.h"

#include <string>

#include "shell/game.h"

namespace kh::puzzle {

Clip* DialLock::dial(int i) const { return part(("d" + std::to_string(i)).c_str()); }

void DialLock::entry(Clip& self, int frame) {
    if (frame == 1) {
        closedLook(self);
        return;
    }
    if (frame == 2) {
        closeUp(self);
        return;
    }
    if (row().dial.inputBackOn) openingFrame(self, frame);
    else if (!row().dial.lookIn.empty()) shutAgainFrame(self, frame);
    else if (frame == row().solvedFrame) solvedFrameEntry(self);
}

void DialLock::closeUp(Clip& self) {
    closeUpEntry(self);
    // The content was checked at start: every dial is there, with a
    // position for its part of the answer.
    toOpen_ = row().dial.answer;
    touched_.assign(toOpen_.size(), false);
    for (int i = 1; i <= dials(); ++i) {
        Clip* d = dial(i);
        if (!d) continue;
        d->gotoAndStop(1);
        d->vars["num"] = i;
        armClick(d, [this, i] { turn(i); });
    }
}

void DialLock::turn(int i) {
    game().menu.playEffect("click");
    Clip* d = dial(i);
    if (!d) return;
    const int n = dials();
    if (dead()) {
        // Without its power the lock does not turn: the dials only rattle.
        rattleFace("d", n);
        return;
    }
    // A dial at its last position stays there: there is no way back to 1 but
    // to leave the close-up.
    if (d->currentFrame() < d->totalFrames()) d->gotoAndStop(d->currentFrame() + 1);
    touched_.at(static_cast<std::size_t>(i - 1)) = true;
    if (!accepts(matches() == n)) {
        if (entryComplete()) rattleFace("d", n);
        return;
    }
    if (row().dial.inputBackOn) {
        // The opening plays on from the solved frame.
        solve([this] {
            if (Clip* c = clip()) c->gotoAndPlay(row().solvedFrame);
        });
    } else {
        solve();
    }
}

bool DialLock::entryComplete() const {
    if (row().kind == Kind::Cells) {
        // The grid is complete once as many cells are marked as the answer has.
        int marked = 0, wanted = 0;
        for (std::size_t i = 0; i < toOpen_.size(); ++i) {
            Clip* d = dial(static_cast<int>(i) + 1);
            if (d && d->currentFrame() > 1) ++marked;
            if (toOpen_[i] > 1) ++wanted;
        }
        return marked >= wanted;
    }
    for (bool turned : touched_)
        if (!turned) return false;
    return true;
}

int DialLock::matches() const {
    int count = 0;
    for (std::size_t i = 0; i < toOpen_.size(); ++i) {
        Clip* d = dial(static_cast<int>(i) + 1);
        if (d && d->currentFrame() == toOpen_[i]) ++count;
    }
    return count;
}

void DialLock::disarmInputs() {
    for (int i = 1; i <= dials(); ++i) disarm(dial(i));
}

// A lock that opens in one animation from the solved frame to the last
// (the mantel safe's door); input is blocked from the solving click until
// the frame its rules give.
void DialLock::openingFrame(Clip& self, int frame) {
    if (frame == row().solvedFrame) showHolderBack(true);
    if (frame == row().dial.inputBackOn) game().input.allow();
    if (frame == row().lastFrame) solvedFrameEntry(self);
}

// A lock that shuts again on the wall (the number box): the solved frame
// open with its reward, the last frame shut, with a click area to look in
// again while the reward is still there.
void DialLock::shutAgainFrame(Clip& self, int frame) {
    const Reward& reward = row().rewards.front();
    if (frame == row().solvedFrame) {
        if (reward.taken().isDone(rec())) {
            self.gotoAndStop(row().lastFrame);
            return;
        }
        solvedFrameEntry(self);
    } else if (frame == row().lastFrame) {
        self.stop();
        Clip* rc1 = part(row().dial.lookIn.c_str());
        if (!rc1) return;
        if (reward.taken().isDone(rec())) {
            rc1->visible = false;
            disarm(rc1);
            return;
        }
        rc1->visible = true;
        armClick(rc1, [this] {
            if (Clip* c = clip()) c->gotoAndStop(row().solvedFrame);
        });
    }
}

void DialLock::afterTake(const Reward&) {
    if (!row().dial.lookIn.empty())
        if (Clip* c = clip()) c->gotoAndStop(row().lastFrame);
}

std::unique_ptr<ClipScript> makeDialLock(Game& game, const PuzzleRow& row) {
    return std::make_unique<DialLock>(game, row);
}

}  // namespace kh::puzzle
