// Fuzz target: script lines, as the headless runner and the window read
// them. Each line of the input is parsed; a line that parses is written back
// and must parse to the same command; an expect line is checked against the
// dump of a game on its play page. A bad line must give a ScriptError whose
// message stays short whatever the line holds. Anything else (another
// exception, a sanitizer report, a failed round trip) is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "headless/session.h"
#include "script/expect.h"
#include "script/script_line.h"

namespace {

// Long enough for "line N: " and a short quote of each part it names.
constexpr std::size_t kLongestMessage = 400;

const nlohmann::json& gameDump() {
    static const nlohmann::json dump = [] {
        kh::HeadlessSession s({"", ":memory:", "linux"});
        std::ostringstream out;
        s.command("wait 7000", out);
        return s.dump();
    }();
    return dump;
}

[[noreturn]] void fault(const char* what, const std::string& line, const std::string& detail) {
    std::fprintf(stderr, "%s\n  line: %s\n  %s\n", what, kh::shortQuote(line).c_str(), detail.c_str());
    std::abort();
}

void oneLine(const std::string& line) {
    std::optional<kh::script::Command> command;
    try {
        command = kh::script::parseLine(line);
    } catch (const kh::ScriptError& e) {
        if (std::string(e.what()).size() > kLongestMessage) fault("a parse error quotes too much", line, e.what());
        return;
    }
    if (!command) return;
    const std::string written = kh::script::describe(*command);
    std::optional<kh::script::Command> again;
    try {
        again = kh::script::parseLine(written);
    } catch (const kh::ScriptError& e) {
        fault("a command written back does not parse", line, written + ": " + e.what());
    }
    if (!again || !(*again == *command)) fault("a command written back parses to another", line, written);
    if (auto* expect = std::get_if<kh::script::Expect>(&*command)) {
        try {
            kh::script::check(*expect, gameDump());
        } catch (const kh::ScriptError& e) {
            if (std::string(e.what()).size() > kLongestMessage) fault("an expect error quotes too much", line, e.what());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        oneLine(input.substr(start, end - start));
        start = end + 1;
    }
    return 0;
}
