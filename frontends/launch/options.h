#pragma once
// The keyhole program's command line, read the same way by the program the
// player starts (main.cpp) and by the parts it hands over to (the window and
// the screenshot, which load the window's libraries), so that each option
// means the same everywhere and a bad one is said before any part starts.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace kh::launch {

// What a command line asks for. A new kind of run adds a mode here, its
// options to the table in options.cpp, and its case in main.cpp.
enum class Mode {
    Window,      // the game in a window (the default)
    Headless,    // --headless: a script played without a window
    Screenshot,  // --screenshot FILE.png: the picture at the end of a script
    Help,        // --help
    Plan,        // --plan: the way out of the saved game, as script lines
};

struct Options {
    Mode mode = Mode::Window;
    bool headless = false, plan = false;
    std::string script, dataDir, os, contentDir, screenshotFile, dumpOnExit;
    bool dataDirGiven = false;
    int width = 0, height = 0;
    double speed = 1;
    std::int64_t frames = 0, quitAfter = 0;
    bool outlines = false, trace = false, vsync = true;
};

// Reads the arguments (without the program's name). A bad one is said on
// stderr as "keyhole: ..." and ends the process with exit code 2.
Options parseOptions(const std::vector<std::string>& args);

void usage(std::ostream& out);

// Says what is wrong on stderr as "keyhole: ..." and exits with code 2.
[[noreturn]] void bad(const std::string& what);

}  // namespace kh::launch
