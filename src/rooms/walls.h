#pragma once
// The walls: entry actions of the room frames and the three arrows. Where
// each arrow leads, and what each wall records, is the content's wall graph
// (rooms/wall_graph.h). Implemented in rooms/walls.cpp.
#include <optional>
#include <string>

#include "rooms/wall_graph.h"
#include "shell/game_part.h"

namespace kh {

class Walls : public GamePart {
public:
    using GamePart::GamePart;

    // Frame labels the arrows lead to from the wall shown (Rstr, Tstr, Dstr in dumps).
    std::string rightTarget, leftTarget, downTarget;

    void enterWall(int frame);
    void goRight();
    void goLeft();
    void goDown();

private:
    // The content's wall graph, read once (on the first wall) for the game's life.
    const WallGraph& graph();
    std::optional<WallGraph> graph_;
};

}  // namespace kh
