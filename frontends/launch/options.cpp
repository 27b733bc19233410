/*
 * Turns the command line into an Options value. Each argument is looked up in one table of flags,
 * whose entry says whether a value follows and stores it, checking it where only some values will
 * do. A bad argument ends the process on the spot, so a caller gets back only options that passed.
 * The mode is settled last, from all that was read, so the order of the flags does not affect it.
 */
#include "launch/options.h"

#include <cctype>
#include <cstdlib>
#include <iostream>

#include "platform/headless_host.h"
#include "script/script_line.h"

namespace kh::launch {
namespace {

// Both numbers must use up their whole side of the first x. In 1280x768, a is 4 and b is 3, which
// match the lengths; in 1280x768px, b is still 3 but 5 characters follow the x, so it is refused.
// An empty side makes stoi throw, which also gives false. w and h may already be changed when the
// answer is false.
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

// Gives 0 when stoll throws, for text without a number or one too large. Negative numbers come
// back as they are, so callers test for <= 0 and cover both cases.
std::int64_t wholeAboveZero(const std::string& text) {
    try {
        return std::stoll(text);
    } catch (const std::exception&) {
        return 0;
    }
}

// One option: its flag, whether a value follows it, and what it sets.
struct Option {
    // Compared with the whole argument, so a value has to be an argument of its own:
    // --size=800x480 matches nothing.
    const char* flag;
    bool takesValue;
    // A plain function pointer, so the lambdas in the table can capture nothing and work only on
    // what they are passed. Those that check a value end the process through bad and need no way
    // to return an error.
    void (*apply)(Options& o, const std::string& value);
};

const Option kOptions[] = {
    {"--headless", false, [](Options& o, const std::string&) { o.headless = true; }},
    {"--plan", false, [](Options& o, const std::string&) { o.plan = true; }},
    {"--script", true, [](Options& o, const std::string& v) { o.script = v; }},
    {"--data-dir", true, [](Options& o, const std::string& v) { o.dataDir = v, o.dataDirGiven = true; }},
    {"--os", true,
     [](Options& o, const std::string& v) {
         o.os = v;
         // The cast matters: tolower is undefined for negative values, which a plain char can hold
         // for bytes beyond ASCII.
         for (char& ch : o.os) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
         if (o.os != "android" && o.os != "linux" && o.os != "web")
             bad("--os takes android, linux or web, not " + kh::shortQuote(v));
     }},
    {"--content", true, [](Options& o, const std::string& v) { o.contentDir = v; }},
    {"--screenshot", true, [](Options& o, const std::string& v) { o.screenshotFile = v; }},
    {"--outlines", false, [](Options& o, const std::string&) { o.outlines = true; }},
    {"--trace", false, [](Options& o, const std::string&) { o.trace = true; }},
    {"--no-vsync", false, [](Options& o, const std::string&) { o.vsync = false; }},
    {"--dump-on-exit", true, [](Options& o, const std::string& v) { o.dumpOnExit = v; }},
    {"--size", true,
     [](Options& o, const std::string& v) {
         if (!parseSize(v, o.width, o.height)) bad("--size takes WIDTHxHEIGHT, for instance 1280x768, not " + v);
     }},
    {"--speed", true,
     [](Options& o, const std::string& v) {
         try {
             o.speed = std::stod(v);
         } catch (const std::exception&) {
             o.speed = 0;
         }
         // Written as a negated range so that NaN, which stod accepts and which fails every
         // comparison, is refused too. So are the 0 set above for unreadable text, infinity and
         // speeds over 1000.
         if (!(o.speed > 0 && o.speed <= 1000)) bad("--speed takes a number above 0, not " + v);
     }},
    {"--frames", true,
     [](Options& o, const std::string& v) {
         o.frames = wholeAboveZero(v);
         if (o.frames <= 0) bad("--frames takes a whole number above 0, not " + v);
     }},
    {"--quit-after", true,
     [](Options& o, const std::string& v) {
         o.quitAfter = wholeAboveZero(v);
         if (o.quitAfter <= 0) bad("--quit-after takes milliseconds of game time above 0, not " + v);
     }},
};

}  // namespace

// The stream is the caller's choice: standard output when help was asked for, standard error after
// an unknown option. The text is kept by hand, apart from the table, so a new option has to be
// added in both.
void usage(std::ostream& out) {
    out << "usage: keyhole [--script FILE|-] [--data-dir DIR] [--os NAME] [--content DIR] [--size WxH]\n"
           "               (the window; also --speed X --trace --dump-on-exit FILE --frames N\n"
           "                --quit-after MS --no-vsync)\n"
           "       keyhole --headless --script FILE|- [--data-dir DIR] [--os NAME] [--content DIR]\n"
           "       keyhole --screenshot FILE.png [--script FILE] [--size WxH] [--outlines] [--data-dir DIR]\n"
           "       keyhole --plan [--data-dir DIR] [--os NAME] [--content DIR]\n"
           "--plan prints a short way out of the saved game (a new game if none) as script lines\n"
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
           "$KEYHOLE_FONT name one kind of file each. The window and --screenshot are programs of their\n"
           "own in PREFIX/libexec/keyhole/, which keyhole hands over to.\n";
}

// Does not return, so callers need no code after it. std::exit does not run the destructors of
// locals still on the stack.
void bad(const std::string& what) {
    std::cerr << "keyhole: " << what << "\n";
    std::exit(2);
}

Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    bool help = false;
    for (size_t i = 0; i < args.size(); ++i) {
        // Options before it have already been applied, so a bad one there still ends with exit
        // code 2 and no help is shown.
        if (args[i] == "--help" || args[i] == "-h") {
            help = true;
            break;  // as before: what follows --help is not looked at
        }
        const Option* found = nullptr;
        for (const Option& option : kOptions)
            if (args[i] == option.flag) found = &option;
        if (!found) {
            std::cerr << "keyhole: unknown option " << args[i] << "\n";
            usage(std::cerr);
            std::exit(2);
        }
        std::string value;
        if (found->takesValue) {
            if (i + 1 >= args.size()) bad(std::string(found->flag) + " needs a value");
            // Taken as it stands, even if it begins with a dash, which is how "--script -" gets
            // through. The extra step of i keeps it from being read as an option.
            value = args[++i];
        }
        // When an option is repeated, the later value replaces the earlier one.
        found->apply(o, value);
    }
    // Filled in after the loop, so the system the program was built for counts only when no --os
    // was given.
    if (o.os.empty()) o.os = kh::buildOperatingSystem();
    // The first match wins: --headless together with --screenshot a.png gives Screenshot, and
    // --plan beats both. With none of them the mode stays Window, the default.
    if (help) o.mode = Mode::Help;
    else if (o.plan) o.mode = Mode::Plan;
    else if (!o.screenshotFile.empty()) o.mode = Mode::Screenshot;
    else if (o.headless) o.mode = Mode::Headless;
    return o;
}

}  // namespace kh::launch
