#pragma once
// --screenshot: runs the script headless and writes the picture the window
// would show at its end, drawn by the software renderer. Needs no window and
// no sound, so it lives apart from the window session.
#include <iosfwd>
#include <string>

namespace kh::desktop {

struct ScreenshotOptions {
    std::string contentDir, dataDir = ":memory:", os = "linux";
    std::string script;  // empty: no commands, the loader's first picture
    std::string output;
    int width = 0, height = 0;
    bool outlines = false;
};

// Returns the exit code; trouble goes to err as one line.
int screenshot(const ScreenshotOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kh::desktop
