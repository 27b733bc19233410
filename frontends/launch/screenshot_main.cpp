// keyhole --screenshot: the part that plays a script headless and draws the
// picture the window would show at its end (launch/hand_over.h). It is
// linked with what drawing needs (SDL2's software renderer, fonts, pictures)
// and without the sound library, and opens no window.
#include <iostream>
#include <string>
#include <vector>

#include "desktop/screenshot.h"
#include "launch/options.h"
#include "platform/content.h"
#include "platform/data_dirs.h"

int main(int argc, char** argv) {
    kh::findDataFolderAsPart();
    const kh::launch::Options a = kh::launch::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (a.mode != kh::launch::Mode::Screenshot) kh::launch::bad("this program only takes --screenshot; run keyhole itself");
    try {
        kh::installedDataFolder();
        kh::desktop::ScreenshotOptions o;
        o.contentDir = a.contentDir;
        if (a.dataDirGiven) o.dataDir = a.dataDir;
        o.os = a.os;
        o.script = a.script;
        o.output = a.screenshotFile;
        o.width = a.width, o.height = a.height;
        o.outlines = a.outlines;
        return kh::desktop::screenshot(o, std::cout, std::cerr);
    } catch (const kh::ContentError& e) {
        std::cerr << "keyhole: " << e.what() << "\n";
        return 3;
    }
}
