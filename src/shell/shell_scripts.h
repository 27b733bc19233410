#pragma once
// The kinds of thing the shell runs (the content's classes name them with
// "behaviour"), defined file by file; registerShellScripts runs them all.
namespace kh {

class Game;

void registerClockScripts(Game& game);         // shell/game_clock.cpp
void registerLifecycleScripts(Game& game);     // shell/lifecycle.cpp
void registerMenuScripts(Game& game);          // shell/menu.cpp
void registerEndGameScripts(Game& game);       // shell/end_of_game.cpp
void registerAdvertScripts(Game& game);        // ads/adverts.cpp
void registerConnectivityScripts(Game& game);  // ads/connectivity.cpp

}  // namespace kh
