#pragma once
// Clips that belong to puzzles without being one, each a kind of its own:
//   "arming panel"   the switches a lock needs joined before it works
//                    {"switches": 5, "arms": 13}: m1..m5, for puzzle 13
//   "drawer"         a drawer that opens on a reward and shares a hotspot with a lock
//                    {"clueSeen": {"opened": 5}, "opened": {"opened": 6}, "inputBlocked": [2, 7],
//                     "openFrame": 8, "reward": {"object": 5, "on": "pt2"},
//                     "retireWhenTaken": 3, "ifSolved": 3}
//   "puzzle mirror"  a puzzle as drawn elsewhere: shut, or open once it is solved
//                    {"mirrors": 6, "openFrame": 3}; children named as the puzzle's
//                    rewards picture them while they lie inside. It takes no input.
#include <memory>
#include <vector>

#include "puzzles/catalogue.h"

namespace kh::puzzle {

class GameCatalogue;

struct ArmingPanelRow {
    int switches = 0;  // m1 .. m<switches>
    int arms = 0;      // the puzzle whose needs they are; once it is solved they rest
};

struct DrawerRow {
    Flag clueSeen;              // cleared on every showing: its front shows a clue
    Flag opened;                // 0 once opened
    int blockFrom = 0, blockTo = 0;  // input is blocked while it slides out
    int openFrame = 0;          // the last frame: open, the reward offered
    int item = 0;               // the object inside
    std::string child;          // ... and the child that hands it out
    int retireWhenTaken = 0;    // the hotspot it shares with a lock
    int ifSolved = 0;           // ... retired on taking only once that lock is solved
};

struct MirrorRow {
    int mirrors = 0;    // the puzzle
    int openFrame = 0;  // shown once it is solved
};

inline constexpr const char* kArmingPanelKind = "arming panel";
inline constexpr const char* kDrawerKind = "drawer";
inline constexpr const char* kPuzzleMirrorKind = "puzzle mirror";

ArmingPanelRow readArmingPanel(const ClipClass& cls);
DrawerRow readDrawer(const ClipClass& cls);
MirrorRow readMirror(const ClipClass& cls);

// A first click marks a switch (KNArr), a second click joins it (JoinArr);
// the lock it arms opens only with all of them joined. Once that lock is
// solved the switches rest.
class ArmingPanel : public fixture::Fixture {
public:
    ArmingPanel(Game& game, const ArmingPanelRow& row) : Fixture(game), row_(row) {}

private:
    void entry(Clip& self, int frame) override;
    void press(int n);
    Clip* switchPart(int i) const;

    const ArmingPanelRow& row_;
};

// The drawer beside the tool chest: its front carries half of the chest's
// code (seeing it is the clue), its knob mc1 opens it, and inside lies its
// reward. Shares a hotspot with the lock: whichever of "lock solved" and
// "reward taken" comes last takes it out of play.
class ChestDrawer : public fixture::Fixture {
public:
    ChestDrawer(Game& game, const DrawerRow& row) : Fixture(game), row_(row) {}

private:
    void entry(Clip& self, int frame) override;
    void take();

    const DrawerRow& row_;
};

// A puzzle as drawn elsewhere (the iron chest on the strong-room wall):
// shut until it is solved, then open with pictures of what is still inside.
class PuzzleMirror : public fixture::Fixture {
public:
    PuzzleMirror(Game& game, const MirrorRow& row, const PuzzleRow& puzzle)
        : Fixture(game), row_(row), puzzle_(puzzle) {}

private:
    void entry(Clip& self, int frame) override;

    const MirrorRow& row_;
    const PuzzleRow& puzzle_;
};

void defineCompanionKinds(Game& game, std::shared_ptr<GameCatalogue> catalogue);

}  // namespace kh::puzzle
