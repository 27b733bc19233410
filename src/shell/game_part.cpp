/*
 * Looks everything up through the game on each call, out of line because the header only
 * forward-declares these classes.
 */
#include "shell/game_part.h"

#include "shell/game.h"

namespace kh {

GameRecord& GamePart::rec() const { return game_.record; }
Clip& GamePart::top() const { return game_.scene.root(); }
Clip* GamePart::onTop(const std::string& name) const {
    return game_.scene.started() ? top().child(name) : nullptr;
}
Scheduler& GamePart::clock() const { return game_.scheduler; }

}  // namespace kh
