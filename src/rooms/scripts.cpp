#include "shell/game.h"

namespace kh {
void registerRoomScripts(Game&) {}
}  // namespace kh
