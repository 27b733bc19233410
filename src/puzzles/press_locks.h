#pragma once
// Press-sequence locks: buttons m1, m2, ... pressed in one given order. Every
// press appends the button's name to the run entered so far; the lock opens
// when that run equals the expected one and the prerequisite holds. One
// behaviour for every such lock; what differs is in its rules ("press lock"),
// besides those of every puzzle (catalogue.h):
//   "buttons": 9                 m1 .. m9 take presses
//   "run": [4, 2, 3, 1]          the buttons in the order that opens it
//   "newAttemptOn": 2            the frame whose entry starts a new attempt
//   "pressed": "springs back"    the button comes back up after 200 ms, input
//                                blocked meanwhile; "stays down": it counts once
//   "opensByReward": true        the closed look leads on by the reward, not the solved state
#include <string>
#include <vector>

#include "puzzles/puzzle.h"

namespace kh::puzzle {

// How long a pressed button stays down in the locks that spring back.
inline constexpr int kSpringBackMs = 200;

class PressLock : public Puzzle {
public:
    PressLock(Game& game, const PuzzleRow& row) : Puzzle(game, row), lock_(row.press) {}

    const std::string& entered() const { return entered_; }

private:
    void entry(Clip& self, int frame) override;
    void openCloseUp() override;
    void disarmInputs() override;
    void afterTake(const Reward& taken) override;

    void firstFrame(Clip& self);
    void startAttempt();
    void armButtons();
    void press(Clip& button);
    // As many presses as the run has, and the lock still shut: it shakes.
    void refuseFullRun() const;
    Clip* button(int i) const;

    const PressFacts& lock_;
    std::string entered_;  // the names pressed since the last reset, joined
};

std::unique_ptr<ClipScript> makePressLock(Game& game, const PuzzleRow& row);

}  // namespace kh::puzzle
