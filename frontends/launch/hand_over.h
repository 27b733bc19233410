#pragma once
// The keyhole program opens no window of its own: for the window and for
// --screenshot it hands over to a part of the game that loads the window's
// libraries (platform/data_dirs.h says where the parts are). The part takes
// this process's place (exec): the same process id, arguments, environment,
// standard input and output, so the exit code, signals and the window
// closing are the part's own, as if keyhole itself had opened the window.
#include <string>

namespace kh::launch {

// The parts, by file name.
inline constexpr const char* kWindowPart = "keyhole";  // the name the desktop knows the window by
inline constexpr const char* kScreenshotPart = "keyhole-screenshot";

// The exit code when a part is missing or cannot be started: the install is
// incomplete, as for a missing data folder.
inline constexpr int kMissingPartExitCode = 3;

// Starts the part in place of this process with argv (argv[0] kept as given).
// Returns only if it could not: then it has said so on stderr in one line
// naming the part's path, and the caller exits with kMissingPartExitCode.
void handOver(const char* part, char** argv);

}  // namespace kh::launch
