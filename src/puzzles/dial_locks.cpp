// The eleven dial locks and the cell grid of the house.
#include "puzzles/dial_locks.h"

#include <iostream>
#include <stdexcept>
#include <string>

#include "shell/game.h"

namespace kh::puzzle {

const std::vector<DialRow>& dialTable() {
    static const std::vector<DialRow> table{
        {1, {1, 10, 2, 1}},                             // mantel safe: 0-9-1-0
        {2, {3, 4, 1, 2}},                              // shape box: triangle, square, blank, circle
        {3, {9, 10, 6, 3}},                             // tool chest: 8-9-5-2
        {4, {10, 7, 5}},                                // grip box: 9-6-4
        {5, {4, 3, 2, 3, 3, 3, 4, 3, 4, 4, 3, 4}},      // colour-lock chest: the twelve bands
        {6, {3, 10, 8, 2}},                             // iron chest: 2-9-7-1
        {7, {1, 9, 2, 1}},                              // left brass box: 0-8-1-0
        {8, {2, 10, 5, 7}},                             // right brass box: 1-9-4-6
        {13, {13, 12, 2, 9, 14}},                       // number box: the five joined switches
        {14, {1, 2, 2, 2, 1, 2, /**/ 2, 2, 1, 2, 1, 2, /**/ 1, 2, 2, 1, 2, 1,  // grid box: the punched card,
              1, 2, 1, 2, 1, 2, /**/ 2, 1, 2, 2, 2, 2, /**/ 2, 1, 2, 2, 2, 2}},  // six cells to a row
        {15, {5, 2, 6, 4, 3}},                          // dice box: moon, star, sun, leaf, drop
        {17, {10, 5, 8, 3, 4}},                         // wheel safe: 9-4-7-2-3
    };
    return table;
}

const DialRow& dialRow(int puzzle) {
    for (const auto& r : dialTable())
        if (r.puzzle == puzzle) return r;
    throw std::out_of_range("puzzle " + std::to_string(puzzle) + " is not a dial lock");
}

namespace {
constexpr int kMantelSafe = 1;
constexpr int kNumberBox = 13;
constexpr int kMantelSafeInputBack = 10;  // its opening gives input back here
}  // namespace

DialLock::DialLock(Game& game, const PuzzleRow& row) : Puzzle(game, row), member_(dialRow(row.number)) {}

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
    if (row().number == kMantelSafe) openingFrame(self, frame);
    else if (row().number == kNumberBox) numberBoxFrame(self, frame);
    else if (frame == row().solvedFrame) solvedFrameEntry(self);
}

void DialLock::closeUp(Clip& self) {
    closeUpEntry(self);
    crctArr_.assign(1, 0);
    touched_.assign(member_.answer.size() + 1, false);
    crctArr_.insert(crctArr_.end(), member_.answer.begin(), member_.answer.end());
    for (int i = 1; i <= static_cast<int>(member_.answer.size()); ++i) {
        Clip* d = dial(i);
        if (!d || d->totalFrames() < member_.answer[static_cast<std::size_t>(i - 1)]) {
            // The lock could never open: say where the content is at fault.
            std::cerr << self.path() << " (" << self.className() << "): "
                      << (d ? "d" + std::to_string(i) + " has too few positions for its answer"
                            : "no d" + std::to_string(i) + " in the content")
                      << "; the lock cannot be opened\n";
            if (!d) continue;
        }
        d->gotoAndStop(1);
        d->vars["num"] = i;
        armClick(d, [this, i] { turn(i); });
    }
}

void DialLock::turn(int i) {
    ads().playSound("click");
    Clip* d = dial(i);
    if (!d) return;
    const int n = static_cast<int>(member_.answer.size());
    if (dead()) {
        // Without its power the lock does not turn: the dials only rattle.
        rattleFace("d", n);
        return;
    }
    // A dial at its last position stays there: there is no way back to 1 but
    // to leave the close-up.
    if (d->currentFrame() < d->totalFrames()) d->gotoAndStop(d->currentFrame() + 1);
    touched_.at(static_cast<std::size_t>(i)) = true;
    if (!accepts(matches() == n)) {
        if (entryComplete()) rattleFace("d", n);
        return;
    }
    if (row().number == kMantelSafe) {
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
        for (std::size_t i = 1; i < crctArr_.size(); ++i) {
            Clip* d = dial(static_cast<int>(i));
            if (d && d->currentFrame() > 1) ++marked;
            if (crctArr_[i] > 1) ++wanted;
        }
        return marked >= wanted;
    }
    for (std::size_t i = 1; i < touched_.size(); ++i)
        if (!touched_[i]) return false;
    return true;
}

int DialLock::matches() const {
    int count = 0;
    for (std::size_t i = 1; i < crctArr_.size(); ++i) {
        Clip* d = dial(static_cast<int>(i));
        if (d && d->currentFrame() == crctArr_[i]) ++count;
    }
    return count;
}

void DialLock::disarmInputs() {
    for (int i = 1; i <= static_cast<int>(member_.answer.size()); ++i) disarm(dial(i));
}

// The mantel safe opens in one animation from frame 4 to frame 11; input is
// blocked from the solving click until frame 10.
void DialLock::openingFrame(Clip& self, int frame) {
    if (frame == row().solvedFrame) showHolderBack(true);
    if (frame == kMantelSafeInputBack) ads().EnabledFunc();
    if (frame == row().lastFrame) solvedFrameEntry(self);
}

// The number box: frame 4 open with the gold crest piece, frame 5 shut on the
// wall, with rc1 to look in again while the piece is still there.
void DialLock::numberBoxFrame(Clip& self, int frame) {
    const Reward& piece = row().rewards.front();
    if (frame == 4) {
        if (piece.taken().zero(rec())) {
            self.gotoAndStop(5);
            return;
        }
        solvedFrameEntry(self);
    } else if (frame == 5) {
        self.stop();
        Clip* rc1 = part("rc1");
        if (!rc1) return;
        if (piece.taken().zero(rec())) {
            rc1->visible = false;
            disarm(rc1);
            return;
        }
        rc1->visible = true;
        armClick(rc1, [this] {
            if (Clip* c = clip()) c->gotoAndStop(4);
        });
    }
}

void DialLock::afterTake(const Reward&) {
    if (row().number == kNumberBox)
        if (Clip* c = clip()) c->gotoAndStop(5);
}

std::unique_ptr<ClipScript> makeDialLock(Game& game, const PuzzleRow& row) {
    return std::make_unique<DialLock>(game, row);
}

}  // namespace kh::puzzle
