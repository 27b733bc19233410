#pragma once
// Runs the keyhole program as a player's system would: arguments, a script on
// standard input, and what it prints.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kh::test {

struct RunResult {
    int exitCode = -1;
    std::string out, err;
};

// Runs the built keyhole binary with the arguments, feeding input on stdin.
RunResult runKeyhole(const std::vector<std::string>& args, const std::string& input = "");

// Runs any program so, with NAME=VALUE settings added to this process's environment.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input = "",
                     const std::vector<std::string>& environment = {});

// Loader, play, instructions: the script lines that reach the first wall.
inline constexpr const char* kToMain = "wait 7000\nclick play_btn\nwait 100\nclick next_btn\n";

// The last line a run printed, read as a dump.
nlohmann::json lastDump(const std::string& out);

// Every line a run printed (dumps and trees), read as JSON.
std::vector<nlohmann::json> printedLines(const std::string& out);

// The clip at a path of instance names below a printed tree; nullptr if absent.
const nlohmann::json* treeClip(const nlohmann::json& tree, const std::vector<std::string>& path);

// A fresh empty directory under the test temp dir.
std::string freshDir(const std::string& name);

}  // namespace kh::test
