#pragma once
// Runs the keyhole program as a player's system would: arguments, a script on
// standard input, and what it prints.
#include <string>
#include <vector>

namespace kh::test {

struct RunResult {
    int exitCode = -1;
    std::string out, err;
};

// Runs the built keyhole binary with the arguments, feeding input on stdin.
RunResult runKeyhole(const std::vector<std::string>& args, const std::string& input = "");

// A fresh empty directory under the test temp dir.
std::string freshDir(const std::string& name);

}  // namespace kh::test
