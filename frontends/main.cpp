// keyhole: the game in a window, or headless for scripts and tests.
#include <cctype>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "headless/plan_command.h"
#include "headless/session.h"
#include "platform/data_dirs.h"
#include "platform/headless_host.h"
#ifdef KEYHOLE_HAVE_DESKTOP
#include "desktop/window.h"
#endif

namespace {

void usage(std::ostream& out) {
    out << "usage: keyhole [--script FILE|-] [--data-dir DIR] [--os NAME] [--content DIR] [--size WxH]\n"
           "               (the window; also --speed X --trace --dump-on-exit FILE --frames N\n"
           "                --quit-after MS --no-vsync)\n"
           "       keyhole --headless --script FILE|- [--data-dir DIR] [--os NAME] [--content DIR]\n"
           "       keyhole --screenshot FILE.png [--script FILE] [--size WxH] [--outlines] [--data-dir DIR]\n"
           "       keyhole --plan [--data-dir DIR] [--os NAME] [--content DIR]\n"
           "--plan prints the shortest way out of the saved game (a new game if none) as script lines\n"
           "a headless run plays from the start; exit code 4, and the need that can no longer be met\n"
           "on standard error, when the game cannot be finished.\n"
           "--os NAME plays as on that system: android, linux or web (any case).\n"
           "\n"
           "A script has one command a line; # starts a comment:\n"
           "  wait MS | press TARGET | click TARGET | tap X Y | key back|menu|search\n"
           "  background | foreground | network on|off | ads fill|fail|close\n"
           "  quit | dump | tree | display | expect PATH VALUE\n"
           "dump prints one line of JSON: frame, label, input_enabled, time_ms, MyVar (the game\n"
           "record), Ads (the game's controller), sounds and urls_opened since the last dump,\n"
           "adverts (the window's has active, screen_on, presented and sound instead of the last three).\n"
           "expect PATH VALUE goes on if the dump's value at PATH (keys and list positions joined\n"
           "by dots: label, MyVar.PuzzleArr.7, MyVar.array, Ads.score) equals VALUE, JSON: 7, \"Done\",\n"
           "[1,2], true; otherwise the run stops with line N: ... and exit code 2, as for any bad line.\n"
           "The window plays every command but network.\n"
           "\n"
           "Files: an installed game reads its content, sounds and hint page from PREFIX/share/keyhole\n"
           "beside PREFIX/bin/keyhole, or from the folder in $KEYHOLE_SHARE; run from its build folder,\n"
           "from the source and build folders. --content DIR or $KEYHOLE_CONTENT, $KEYHOLE_SOUNDS and\n"
           "$KEYHOLE_FONT name one kind of file each.\n";
}

[[noreturn]] void bad(const std::string& what) {
    std::cerr << "keyhole: " << what << "\n";
    std::exit(2);
}

bool parseSize(const std::string& text, int& w, int& h) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    try {
        size_t a = 0, b = 0;
        w = std::stoi(text.substr(0, x), &a);
        h = std::stoi(text.substr(x + 1), &b);
        return a == x && b == text.size() - x - 1 && w > 0 && h > 0 && w <= 16384 && h <= 16384;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    bool headless = false, outlines = false, trace = false, vsync = true;
    std::string script, dataDir, os, contentDir, screenshotFile, dumpOnExit;
    int width = 0, height = 0;
    double speed = 1;
    long long frames = 0, quitAfter = 0;
    bool dataDirGiven = false, plan = false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto value = [&](const char* flag) -> std::string {
            if (i + 1 >= a.size()) bad(std::string(flag) + " needs a value");
            return a[++i];
        };
        if (a[i] == "--headless") headless = true;
        else if (a[i] == "--plan") plan = true;
        else if (a[i] == "--script") script = value("--script");
        else if (a[i] == "--data-dir") dataDir = value("--data-dir"), dataDirGiven = true;
        else if (a[i] == "--os") {
            os = value("--os");
            std::string given = os;
            for (char& ch : os) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (os != "android" && os != "linux" && os != "web")
                bad("--os takes android, linux or web, not " + kh::shortQuote(given));
        }
        else if (a[i] == "--content") contentDir = value("--content");
        else if (a[i] == "--screenshot") screenshotFile = value("--screenshot");
        else if (a[i] == "--outlines") outlines = true;
        else if (a[i] == "--trace") trace = true;
        else if (a[i] == "--no-vsync") vsync = false;
        else if (a[i] == "--dump-on-exit") dumpOnExit = value("--dump-on-exit");
        else if (a[i] == "--size") {
            std::string s = value("--size");
            if (!parseSize(s, width, height)) bad("--size takes WIDTHxHEIGHT, for instance 1280x768, not " + s);
        } else if (a[i] == "--speed") {
            std::string s = value("--speed");
            try {
                speed = std::stod(s);
            } catch (const std::exception&) {
                speed = 0;
            }
            if (!(speed > 0 && speed <= 1000)) bad("--speed takes a number above 0, not " + s);
        } else if (a[i] == "--frames") {
            std::string s = value("--frames");
            try {
                frames = std::stoll(s);
            } catch (const std::exception&) {
                frames = 0;
            }
            if (frames <= 0) bad("--frames takes a whole number above 0, not " + s);
        } else if (a[i] == "--quit-after") {
            std::string s = value("--quit-after");
            try {
                quitAfter = std::stoll(s);
            } catch (const std::exception&) {
                quitAfter = 0;
            }
            if (quitAfter <= 0) bad("--quit-after takes milliseconds of game time above 0, not " + s);
        } else if (a[i] == "--help" || a[i] == "-h") {
            usage(std::cout);
            return 0;
        } else {
            std::cerr << "keyhole: unknown option " << a[i] << "\n";
            usage(std::cerr);
            return 2;
        }
    }
    if (os.empty()) os = kh::buildOperatingSystem();
    try {
        kh::installedDataFolder();  // a broken install is said at once, before a window opens
        if (plan) return kh::runPlanCommand({contentDir, dataDir, os}, std::cout, std::cerr);
        if (!screenshotFile.empty()) {
#ifdef KEYHOLE_HAVE_DESKTOP
            kh::desktop::ScreenshotOptions o;
            o.contentDir = contentDir;
            if (dataDirGiven) o.dataDir = dataDir;
            o.os = os;
            o.script = script;
            o.output = screenshotFile;
            o.width = width, o.height = height;
            o.outlines = outlines;
            return kh::desktop::screenshot(o, std::cout, std::cerr);
#else
            bad("this build has no renderer (SDL2 was not found); --screenshot is not available");
#endif
        }
        if (!headless) {
#ifdef KEYHOLE_HAVE_DESKTOP
            kh::desktop::WindowOptions o;
            o.contentDir = contentDir;
            o.dataDir = dataDir;
            o.os = os;
            o.width = width, o.height = height;
            o.speed = speed;
            o.trace = trace;
            o.dumpOnExit = dumpOnExit;
            o.maxFrames = frames;
            o.quitAfterMs = quitAfter;
            o.vsync = vsync;
            if (!script.empty()) {
                std::ifstream file;
                if (script != "-") {
                    file.open(script);
                    if (!file) bad("cannot read script " + script);
                }
                std::istream& in = script == "-" ? std::cin : file;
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
#else
            bad("this build has no window (SDL2 was not found); use --headless --script FILE");
#endif
        }
        if (script.empty()) bad("--headless needs --script FILE (or - for standard input)");
        kh::HeadlessSession session({contentDir, dataDir, os});
        if (script == "-") return session.run(std::cin, std::cout, std::cerr);
        std::ifstream in(script);
        if (!in) bad("cannot read script " + script);
        return session.run(in, std::cout, std::cerr);
    } catch (const kh::ContentError& e) {
        std::cerr << "keyhole: " << e.what() << "\n";
        return 3;
    }
}
