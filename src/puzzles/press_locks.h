#pragma once
// Press-sequence locks: buttons m1, m2, ... pressed in one given order. Every
// press appends the button's name to the run entered so far (str); the lock
// opens when that run equals the expected one (str1) and the prerequisite
// holds. One behaviour for the four locks; what differs is a row of the table.
#include <string>
#include <vector>

#include "puzzles/puzzle.h"

namespace kh::puzzle {

struct PressLockRow {
    int puzzle;         // its row of the catalogue
    int buttons;        // m1 .. m<buttons> take presses
    const char* run;    // str1: the button names in the order that opens the lock
    int resetFrame;     // the frame whose entry starts a new attempt
    bool springsBack;   // the button comes back up after 200 ms, input blocked meanwhile;
                        // otherwise it stays down and counts once
    bool opensByReward; // the closed look leads on by the reward, not the solved state
};

const std::vector<PressLockRow>& pressLockTable();
// The row of a puzzle, or nullptr when it is not a press-sequence lock.
const PressLockRow* pressLockRow(int puzzle);

// How long a pressed button stays down in the locks that spring back.
inline constexpr int kSpringBackMs = 200;

class PressLock : public Puzzle {
public:
    PressLock(Game& game, const PuzzleRow& row, const PressLockRow& lock) : Puzzle(game, row), lock_(lock) {}

    const std::string& entered() const { return str_; }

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

    const PressLockRow& lock_;
    std::string str_;   // the names pressed since the last reset, joined
    std::string str1_;  // the expected run
};

std::unique_ptr<ClipScript> makePressLock(Game& game, const PuzzleRow& row);

// The bird-call box as drawn on the strong-room wall: shut, or open (frame 3)
// once puzzle 9 is solved. It takes no input.
class BirdBoxMirror : public fixture::Fixture {
public:
    using Fixture::Fixture;

private:
    void entry(Clip& self, int frame) override;
};

inline constexpr const char* kBirdBoxMirrorClass = "BirdBoxMirror";

}  // namespace kh::puzzle
