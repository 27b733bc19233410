#pragma once
// The expect command against a dump: PATH names a value in the dump's JSON by
// its keys and list positions joined with dots, as the dump prints them:
//   label, time_ms, GameRecord.PuzzleArr.7, GameRecord.array, Ads.score, adverts.banner
// A step that is a whole number picks that entry of a list (counted from 0);
// on an object every step is a key.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "script/script_line.h"

namespace kh::script {

// The value at path in the dump; a ScriptError saying which step is not there.
const nlohmann::json& valueAt(const nlohmann::json& dump, const std::string& path);

// Nothing when the dump's value at the path is the expected one; a
// ScriptError "expected PATH to be VALUE, it is ACTUAL" otherwise.
void check(const Expect& expect, const nlohmann::json& dump);

}  // namespace kh::script
