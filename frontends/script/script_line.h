#pragma once
// The script language of the headless runner and the window, one command a
// line; '#' starts a comment (outside the JSON strings of an expect value):
//   wait MS | press TARGET | click TARGET | tap X Y | key back|menu|search
//   background | foreground | network on|off | ads fill|fail|close
//   quit | dump | tree | display | expect PATH VALUE
// parseLine turns a line into a typed command with every argument checked,
// so that the front-ends only play commands and never read words.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/services.h"

namespace kh {

// A bad script line, or a line that cannot be played now; the runner writes
// it as "line N: what".
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The ranges of the numbers in script lines: a wait of up to a day of game
// time per line, tap coordinates far past the stage either way.
inline constexpr std::int64_t kLongestWaitMs = 24LL * 60 * 60 * 1000;
inline constexpr std::int64_t kFarthestTap = 100000;
// A whole number of a script line within [lo, hi]; a ScriptError saying what
// and the range otherwise.
std::int64_t scriptNumber(const std::string& text, const std::string& what, std::int64_t lo, std::int64_t hi);
// A piece of input for an error message: the text, or its first 40
// characters and "..." when longer, so a huge line never floods the output.
std::string shortQuote(const std::string& text);

namespace script {

struct Wait {
    std::int64_t ms;
    bool operator==(const Wait&) const = default;
};
// press: pointer down on the target; click: down and up.
struct Press {
    std::string target;
    bool release;
    bool operator==(const Press&) const = default;
};
struct Tap {
    std::int64_t x, y;
    bool operator==(const Tap&) const = default;
};
struct Key {
    HardwareKey key;
    bool operator==(const Key&) const = default;
};
struct Background {
    bool operator==(const Background&) const = default;
};
struct Foreground {
    bool operator==(const Foreground&) const = default;
};
struct Network {
    bool connected;
    bool operator==(const Network&) const = default;
};
struct Ads {
    enum class Action { Fill, Fail, Close } action;
    bool operator==(const Ads&) const = default;
};
struct Quit {
    bool operator==(const Quit&) const = default;
};
struct Dump {
    bool operator==(const Dump&) const = default;
};
struct Tree {
    bool operator==(const Tree&) const = default;
};
struct Display {
    bool operator==(const Display&) const = default;
};
// A check of the dump: the value at PATH (see expect.h) equals VALUE.
struct Expect {
    std::string path;
    nlohmann::json value;
    bool operator==(const Expect&) const = default;
};

using Command = std::variant<Wait, Press, Tap, Key, Background, Foreground, Network, Ads, Quit, Dump, Tree, Display,
                             Expect>;

// The command of one line, nullopt for a blank or comment line; a
// ScriptError saying what is wrong otherwise.
std::optional<Command> parseLine(const std::string& line);

// The command written back as a line (the words parseLine reads), for
// messages and tests.
std::string describe(const Command& command);
// Its first word: "wait", "click", "expect", ...
std::string commandName(const Command& command);

// For std::visit with one lambda per command.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace script
}  // namespace kh
