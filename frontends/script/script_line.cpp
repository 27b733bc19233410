/*
 * Turns one script line into a typed Command and back into text. parseLine cuts off the comment,
 * splits the rest into words and chooses the command by the first one; numbers go through
 * scriptNumber, and expect goes to parseExpect, which needs the uncut text as well as the words.
 * Bad input leaves as a ScriptError, with user text shortened by shortQuote. commandName and
 * describe go the other way by visiting the variant.
 */
#include "script/script_line.h"

#include <string>
#include <vector>

namespace kh {

std::string shortQuote(const std::string& text) {
    constexpr std::size_t kShown = 40;
    return text.size() <= kShown ? text : text.substr(0, kShown) + "...";
}

// Two different checks give the out of range message: too many digits for 64 bits is caught from
// std::stoll, while a number that parses but lies outside lo to hi is caught at the end. Both ends
// of the range are allowed.
std::int64_t scriptNumber(const std::string& text, const std::string& what, std::int64_t lo, std::int64_t hi) {
    std::string range = " (" + std::to_string(lo) + " to " + std::to_string(hi) + ")";
    std::int64_t v = 0;
    try {
        size_t used = 0;
        v = std::stoll(text, &used);
        // std::stoll stops quietly at the first character it cannot use: "12x" gives 12 with used
        // at 2 of 3. Throwing here sends it to the whole number message below.
        if (used != text.size()) throw std::invalid_argument(text);
    } catch (const std::out_of_range&) {
        throw ScriptError(what + " \"" + shortQuote(text) + "\" is out of range" + range);
    } catch (const std::exception&) {
        throw ScriptError(what + " must be a whole number" + range + ", not \"" + shortQuote(text) + "\"");
    }
    if (v < lo || v > hi) throw ScriptError(what + " " + std::to_string(v) + " is out of range" + range);
    return v;
}

namespace script {
namespace {

// Takes any char, negative ones included, which std::isspace does not allow.
bool space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The line before its comment. An expect value is JSON, whose strings may
// hold a '#'; everywhere else the first '#' starts the comment.
std::string withoutComment(const std::string& line) {
    std::size_t start = 0;
    while (start < line.size() && space(line[start])) ++start;
    // The word must end after its six letters, so "expected" is cut at its first '#' like any
    // other line.
    if (line.compare(start, 6, "expect") != 0 || (start + 6 < line.size() && !space(line[start + 6])))
        return line.substr(0, line.find('#'));
    // A backslash inside a string skips the character after it, so an escaped quote does not end
    // the string. In expect label "a\"#1" # note, the first '#' is still inside the string and
    // stays; the second starts the comment.
    bool inString = false;
    for (std::size_t i = start; i < line.size(); ++i) {
        char c = line[i];
        if (inString && c == '\\') ++i;
        else if (c == '"') inString = !inString;
        else if (c == '#' && !inString) return line.substr(0, i);
    }
    return line;
}

// Runs of spaces count as one gap, so no word is ever empty.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        if (space(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !space(text[end])) ++end;
        out.emplace_back(text, i, end - i);
        i = end;
    }
    return out;
}

std::string trimmed(const std::string& text) {
    std::size_t a = 0, b = text.size();
    while (a < b && space(text[a])) ++a;
    while (b > a && space(text[b - 1])) --b;
    return text.substr(a, b - a);
}

// PATH: steps between dots, none of them empty.
void checkPath(const std::string& path) {
    // valueAt would look up an empty step as a key, so such paths are stopped while the line is
    // parsed.
    if (path.empty() || path.front() == '.' || path.back() == '.' || path.find("..") != std::string::npos)
        throw ScriptError("expect path \"" + shortQuote(path) + "\" has an empty step (write steps between dots: "
                          "MyVar.PuzzleArr.7)");
}

// The value is cut from text and not rebuilt from w, because splitting loses the spacing inside
// JSON strings. The search for the path starts after the command word: in "expect e 5" the path e
// would otherwise be found in "expect" itself.
Expect parseExpect(const std::string& text, const std::vector<std::string>& w) {
    // More than three words are fine, since a value such as [1, 2] splits into several.
    if (w.size() < 3) throw ScriptError("expect takes a path and a value");
    const std::string& path = w[1];
    checkPath(path);
    // The value is the rest of the line after the path, spaces and all.
    std::size_t at = text.find(path, text.find("expect") + 6) + path.size();
    std::string value = trimmed(text.substr(at));
    // With false as the last argument, bad JSON comes back as a discarded value instead of an
    // exception, so it can be reported as a ScriptError. Text after a complete value is bad JSON
    // too.
    nlohmann::json parsed = nlohmann::json::parse(value, nullptr, false);
    if (parsed.is_discarded())
        throw ScriptError("expect value must be JSON (a number, true, \"text\", [1,2], ...), not " + shortQuote(value));
    return Expect{path, std::move(parsed)};
}

}  // namespace

std::optional<Command> parseLine(const std::string& line) {
    const std::string text = withoutComment(line);
    auto w = words(text);
    if (w.empty()) return std::nullopt;
    const std::string& cmd = w[0];
    // Has to run before w[1] or w[2] is read, as it is what proves they exist. Extra words are
    // refused too.
    auto args = [&](size_t n) {
        if (w.size() != n + 1)
            throw ScriptError(cmd + " takes " + std::to_string(n) + (n == 1 ? " argument" : " arguments"));
    };
    if (cmd == "wait") {
        args(1);
        return Wait{scriptNumber(w[1], "wait time", 0, kLongestWaitMs)};
    }
    if (cmd == "press" || cmd == "click") {
        args(1);
        // The target is a single word, so one with spaces fails the count above. Whether it exists
        // is not checked here.
        return Press{w[1], cmd == "click"};
    }
    if (cmd == "tap") {
        args(2);
        const std::int64_t x = scriptNumber(w[1], "x", -kFarthestTap, kFarthestTap);
        const std::int64_t y = scriptNumber(w[2], "y", -kFarthestTap, kFarthestTap);
        return Tap{x, y};
    }
    if (cmd == "key") {
        args(1);
        if (w[1] == "back") return Key{HardwareKey::Back};
        if (w[1] == "menu") return Key{HardwareKey::Menu};
        if (w[1] == "search") return Key{HardwareKey::Search};
        throw ScriptError("unknown key " + shortQuote(w[1]) + " (back, menu or search)");
    }
    if (cmd == "network") {
        args(1);
        if (w[1] != "on" && w[1] != "off") throw ScriptError("network takes on or off");
        return Network{w[1] == "on"};
    }
    if (cmd == "ads") {
        args(1);
        if (w[1] == "fill") return Ads{Ads::Action::Fill};
        if (w[1] == "fail") return Ads{Ads::Action::Fail};
        if (w[1] == "close") return Ads{Ads::Action::Close};
        throw ScriptError("ads takes fill, fail or close");
    }
    // Skips args, because the number of words in a JSON value varies.
    if (cmd == "expect") return parseExpect(text, w);
    // The commands without arguments.
    const std::pair<const char*, Command> bare[] = {{"background", Background{}}, {"foreground", Foreground{}},
                                                    {"quit", Quit{}},             {"dump", Dump{}},
                                                    {"tree", Tree{}},             {"display", Display{}}};
    // The name is matched before the words are counted, so "quit now" is told that quit takes 0
    // arguments, not that it is unknown.
    for (const auto& [name, command] : bare) {
        if (cmd != name) continue;
        args(0);
        return command;
    }
    throw ScriptError("unknown command " + shortQuote(cmd));
}

// There is no catch-all lambda, so a command added to the variant does not compile until it is
// named here.
std::string commandName(const Command& command) {
    return std::visit(Overloaded{[](const Wait&) { return "wait"; },
                                 [](const Press& p) { return p.release ? "click" : "press"; },
                                 [](const Tap&) { return "tap"; }, [](const Key&) { return "key"; },
                                 [](const Background&) { return "background"; },
                                 [](const Foreground&) { return "foreground"; },
                                 [](const Network&) { return "network"; }, [](const Ads&) { return "ads"; },
                                 [](const Quit&) { return "quit"; }, [](const Dump&) { return "dump"; },
                                 [](const Tree&) { return "tree"; }, [](const Display&) { return "display"; },
                                 [](const Expect&) { return "expect"; }},
                      command);
}

// The catch-all lambda gives no arguments, so a new command that has some compiles without its own
// lambda but is written back without them. The lambdas must all return std::string, as std::visit
// needs one type; those choosing between literals therefore spell it out.
std::string describe(const Command& command) {
    std::string args = std::visit(
        Overloaded{[](const Wait& c) { return " " + std::to_string(c.ms); },
                   [](const Press& c) { return " " + c.target; },
                   [](const Tap& c) { return " " + std::to_string(c.x) + " " + std::to_string(c.y); },
                   [](const Key& c) -> std::string {
                       return c.key == HardwareKey::Back ? " back" : c.key == HardwareKey::Menu ? " menu" : " search";
                   },
                   [](const Network& c) -> std::string { return c.connected ? " on" : " off"; },
                   [](const Ads& c) -> std::string {
                       return c.action == Ads::Action::Fill ? " fill" : c.action == Ads::Action::Fail ? " fail" : " close";
                   },
                   [](const Expect& c) { return " " + c.path + " " + c.value.dump(); },
                   [](const auto&) { return std::string(); }},
        command);
    // The spacing is made uniform: a line "tap  5   -3 # left" comes back as "tap 5 -3".
    return commandName(command) + args;
}

}  // namespace script
}  // namespace kh
