// keyhole: the game in a window, or headless for scripts and tests.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "headless/session.h"

namespace {

void usage(std::ostream& out) {
    out << "usage: keyhole [--headless --script FILE|-] [--data-dir DIR] [--os NAME] [--content DIR]\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    bool headless = false;
    std::string script, dataDir, os = "linux", contentDir;
    for (size_t i = 0; i < a.size(); ++i) {
        auto value = [&](const char* flag) -> std::string {
            if (i + 1 >= a.size()) {
                std::cerr << "keyhole: " << flag << " needs a value\n";
                std::exit(2);
            }
            return a[++i];
        };
        if (a[i] == "--headless") headless = true;
        else if (a[i] == "--script") script = value("--script");
        else if (a[i] == "--data-dir") dataDir = value("--data-dir");
        else if (a[i] == "--os") os = value("--os");
        else if (a[i] == "--content") contentDir = value("--content");
        else if (a[i] == "--help" || a[i] == "-h") {
            usage(std::cout);
            return 0;
        } else {
            std::cerr << "keyhole: unknown option " << a[i] << "\n";
            usage(std::cerr);
            return 2;
        }
    }
    if (!headless) {
        std::cerr << "keyhole: this build has no window yet; use --headless --script FILE\n";
        return 2;
    }
    if (script.empty()) {
        std::cerr << "keyhole: --headless needs --script FILE (or - for standard input)\n";
        return 2;
    }
    try {
        kh::HeadlessSession session({contentDir, dataDir, os});
        if (script == "-") return session.run(std::cin, std::cout, std::cerr);
        std::ifstream in(script);
        if (!in) {
            std::cerr << "keyhole: cannot read script " << script << "\n";
            return 2;
        }
        return session.run(in, std::cout, std::cerr);
    } catch (const kh::ContentError& e) {
        std::cerr << "keyhole: " << e.what() << "\n";
        return 3;
    }
}
