// The input guard every animation uses: the top-level clip takes presses or not.
#include "shell/input_gate.h"

#include "shell/game.h"

namespace kh {

void InputGate::block() {
    top().mouseEnabled = false;
    top().mouseChildren = false;
}

void InputGate::allow() {
    top().mouseEnabled = true;
    top().mouseChildren = true;
}

bool InputGate::allowed() const { return top().mouseChildren; }

}  // namespace kh
