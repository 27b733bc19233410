#pragma once
// The no-network watch: once a game has been entered it needs a connection.
// Implemented in ads/connectivity.cpp.
#include "shell/game_part.h"

namespace kh {

class Connectivity : public GamePart {
public:
    using GamePart::GamePart;

    bool online = false;  // (hasWifi in dumps)

    void check();  // looks at the network now; a loss shows the notice after a while
};

}  // namespace kh
