#pragma once
// Clip classes of the shell's overlays, one registration per file;
// registerShellScripts runs them all.
namespace kh {

class Game;

void registerClockScripts(Game& game);         // shell/clock.cpp
void registerLifecycleScripts(Game& game);     // shell/lifecycle.cpp
void registerMenuScripts(Game& game);          // shell/menu_sound.cpp
void registerEndGameScripts(Game& game);       // shell/end_game.cpp
void registerAdvertScripts(Game& game);        // ads/adverts.cpp
void registerConnectivityScripts(Game& game);  // ads/connectivity.cpp

}  // namespace kh
