// The game in a window: the part keyhole hands over to when no --headless or
// --screenshot is asked for (launch/hand_over.h), linked with SDL2 and its
// font, picture and sound libraries.
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/window.h"
#include "launch/options.h"
#include "platform/data_dirs.h"

int main(int argc, char** argv) {
    kh::findDataFolderAsPart();
    const kh::launch::Options a = kh::launch::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (a.mode != kh::launch::Mode::Window) kh::launch::bad("this program only opens the window; run keyhole itself");
    try {
        kh::installedDataFolder();  // a broken install is said at once, before a window opens
        kh::desktop::WindowOptions o;
        o.contentDir = a.contentDir;
        o.dataDir = a.dataDir;
        o.os = a.os;
        o.width = a.width, o.height = a.height;
        o.speed = a.speed;
        o.trace = a.trace;
        o.dumpOnExit = a.dumpOnExit;
        o.maxFrames = a.frames;
        o.quitAfterMs = a.quitAfter;
        o.vsync = a.vsync;
        if (!a.script.empty()) {
            std::ifstream file;
            if (a.script != "-") {
                file.open(a.script);
                if (!file) kh::launch::bad("cannot read script " + a.script);
            }
            std::istream& in = a.script == "-" ? std::cin : file;
            for (std::string line; std::getline(in, line);) o.script.push_back(line);
        }
        try {
            kh::desktop::WindowSession window(o, std::cout);
            return window.run();
        } catch (const std::runtime_error& e) {
            if (dynamic_cast<const kh::ContentError*>(&e)) throw;
            std::cerr << "keyhole: " << e.what()
                      << "; without a display, run keyhole --headless --script FILE, or keyhole --screenshot "
                         "FILE.png --script FILE for pictures\n";
            return 1;
        }
    } catch (const kh::ContentError& e) {
        std::cerr << "keyhole: " << e.what() << "\n";
        return 3;
    }
}
