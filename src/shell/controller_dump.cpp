/*
 * Flattens the state of the clock, adverts, menu, walls and other parts into one JSON object, only
 * reading the game. Keys are written one by one into the object the caller passes, so others
 * already in it stay.
 */
#include "shell/controller_dump.h"

#include <string>

#include <nlohmann/json.hpp>

#include "shell/game.h"

namespace kh {

void dumpControllerFields(const Game& game, nlohmann::json& out) {
    const GameClock& clock = game.gameClock;
    const Adverts& adverts = game.adverts;
    // The keys are fixed by the scripts and stored dumps that read them. A field on the right may
    // be renamed freely, its key may not.
    out["once"] = game.screens.playStarted;
    out["gametimeStart"] = clock.running;
    out["gameStatus"] = clock.finished;
    out["gametimePause"] = clock.paused;
    out["timedeactive"] = clock.heldAway;
    out["timeCnt"] = clock.countdown;
    out["timerunss"] = clock.seconds;
    out["score"] = clock.score;
    out["bg_mut"] = game.menu.musicMuted;
    out["ef_mut"] = game.menu.effectsMuted;
    out["ExitAdShow"] = adverts.exitAdvertAsked;
    out["isBackground"] = game.lifecycle.exitDialogOpen;
    out["LevelCompletbg"] = game.endOfGame.levelComplete;
    out["adStatus"] = adverts.interstitialAsked;
    out["FinalAdShow"] = adverts.finalAdvertAsked;
    out["LoaderAdShow"] = adverts.loaderAdvertAsked;
    out["adFree"] = adverts.adFree;
    out["hasWifi"] = game.connectivity.online;
    out["Rstr"] = game.walls.rightTarget;
    out["Tstr"] = game.walls.leftTarget;
    out["Dstr"] = game.walls.downTarget;
    // The icon pressed last, by its clip name.
    auto last = game.strip.lastPressed();
    // Icon 7 gives "md7". With no icon pressed yet the key is still written, as null.
    out["anothermov"] = last ? nlohmann::json("md" + std::to_string(*last)) : nlohmann::json(nullptr);
}

}  // namespace kh
