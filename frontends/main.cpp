// keyhole: the game headless for scripts and tests, and the door to the
// window. It loads none of the window's libraries: for the window and for
// --screenshot it hands over to a part of its own (launch/hand_over.h).
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "headless/plan_command.h"
#include "headless/session.h"
#include "launch/hand_over.h"
#include "launch/options.h"
#include "platform/data_dirs.h"

namespace {

int headless(const kh::launch::Options& o) {
    if (o.script.empty()) kh::launch::bad("--headless needs --script FILE (or - for standard input)");
    kh::HeadlessSession session({o.contentDir, o.dataDir, o.os});
    if (o.script == "-") return session.run(std::cin, std::cout, std::cerr);
    std::ifstream in(o.script);
    if (!in) kh::launch::bad("cannot read script " + o.script);
    return session.run(in, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    using kh::launch::Mode;
    const kh::launch::Options o = kh::launch::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (o.mode == Mode::Help) {
        kh::launch::usage(std::cout);
        return 0;
    }
    try {
        kh::installedDataFolder();  // a broken install is said at once, before a window opens
        switch (o.mode) {
        case Mode::Headless:
            return headless(o);
        case Mode::Plan:
            return kh::runPlanCommand({o.contentDir, o.dataDir, o.os}, std::cout, std::cerr);
        case Mode::Screenshot:
#ifdef KEYHOLE_WINDOW_PARTS
            kh::launch::handOver(kh::launch::kScreenshotPart, argv);
            return kh::launch::kMissingPartExitCode;
#else
            kh::launch::bad("this build has no renderer (SDL2 was not found); --screenshot is not available");
#endif
        case Mode::Window:
#ifdef KEYHOLE_WINDOW_PARTS
            kh::launch::handOver(kh::launch::kWindowPart, argv);
            return kh::launch::kMissingPartExitCode;
#else
            kh::launch::bad("this build has no window (SDL2 was not found); use --headless --script FILE");
#endif
        case Mode::Help:
            break;
        }
        return 0;
    } catch (const kh::ContentError& e) {
        std::cerr << "keyhole: " << e.what() << "\n";
        return 3;
    }
}
