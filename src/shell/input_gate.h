#pragma once
// Blocks and allows the player's input to the whole game: every animation
// blocks it while it runs. Implemented in shell/input_gate.cpp.
#include "shell/game_part.h"

namespace kh {

class InputGate : public GamePart {
public:
    using GamePart::GamePart;

    void block();
    void allow();
    bool allowed() const;
};

}  // namespace kh
