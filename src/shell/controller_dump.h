#pragma once
// The fields of the game's controller parts in a dump, under the names
// scripts and stored dumps know them by (the "Ads" object of a dump).
#include <nlohmann/json_fwd.hpp>

namespace kh {

class Game;

void dumpControllerFields(const Game& game, nlohmann::json& out);

}  // namespace kh
