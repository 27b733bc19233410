#include "shell/game.h"

namespace kh {
void registerPuzzleScripts(Game&) {}
}  // namespace kh
