// The one parser of script lines: every command with its checked arguments,
// comments and blank lines, and the exact error of each kind of bad line.
#include <gtest/gtest.h>

#include <string>

#include "script/script_line.h"

namespace kh::test {
namespace {

using script::Command;
using script::parseLine;

// For failure messages only. An empty optional needs its own text, since describe takes a Command
// and reading one out of an empty optional is undefined.
std::string shown(const std::optional<Command>& c) { return c ? script::describe(*c) : "(nothing)"; }

TEST(ScriptLine, EveryCommandIsReadWithItsArguments) {
    using namespace script;
    struct Case {
        std::string line;
        Command command;
    };
    // Blanks and tabs both separate words, and those at the start are dropped. The wait and tap
    // cases sit on the ends of their ranges, which are included. press and click both give a Press
    // and differ only in its flag, false for press and true for click. For expect, the text after
    // the path is read as one JSON value, so blanks inside a list or a string do not split it, and
    // null is a value like the others.
    const Case cases[] = {
        {"wait 100", Wait{100}},
        {"  wait\t0   # the loader", Wait{0}},
        {"wait 86400000", Wait{kLongestWaitMs}},
        {"press pannals/content/md13", Press{"pannals/content/md13", false}},
        {"click @Symbol4copy25_638/mc1", Press{"@Symbol4copy25_638/mc1", true}},
        // Coordinates are checked against the stage when the tap is played.
        {"tap 10 -5", Tap{10, -5}},
        {"tap -100000 100000", Tap{-kFarthestTap, kFarthestTap}},
        {"key back", Key{HardwareKey::Back}},
        {"key menu", Key{HardwareKey::Menu}},
        {"key search", Key{HardwareKey::Search}},
        {"background", Background{}},
        {"foreground", Foreground{}},
        {"network on", Network{true}},
        {"network off", Network{false}},
        {"ads fill", Ads{Ads::Action::Fill}},
        {"ads fail", Ads{Ads::Action::Fail}},
        {"ads close", Ads{Ads::Action::Close}},
        {"quit", Quit{}},
        {"dump  # phase 1", Dump{}},
        {"tree", Tree{}},
        {"display", Display{}},
        {"expect MyVar.PuzzleArr.7 \"Done\"", Expect{"MyVar.PuzzleArr.7", "Done"}},
        {"expect MyVar.array [5, 9,  11]  # the strip", Expect{"MyVar.array", nlohmann::json::array({5, 9, 11})}},
        {"expect Ads.score 7", Expect{"Ads.score", 7}},
        {"expect adverts.banner true", Expect{"adverts.banner", true}},
        {"expect MyVar.openArr.0 \"\"", Expect{"MyVar.openArr.0", ""}},
        {"expect Ads null", Expect{"Ads", nullptr}},
        // A '#' inside a JSON string is part of the value, after it a comment.
        {"expect label \"a # b\"  # not a comment above", Expect{"label", "a # b"}},
        {"expect label \"say \\\"#\\\"\"", Expect{"label", "say \"#\""}},
        {"expect MyVar {\"lastFrame\": 4}", Expect{"MyVar", {{"lastFrame", 4}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Declared outside the macro, which wraps its statement in a block of its own; a variable
        // declared in there would be gone on the next line.
        std::optional<Command> parsed;
        ASSERT_NO_THROW(parsed = parseLine(c.line));
        // Must come before the optional is read below. A failed ASSERT leaves the whole test, so
        // the later cases are then not tried.
        ASSERT_TRUE(parsed) << "read as nothing";
        EXPECT_EQ(*parsed, c.command) << "read as " << shown(parsed);
        // A command written back reads as itself.
        EXPECT_EQ(parseLine(script::describe(c.command)), c.command) << "written as " << script::describe(c.command);
    }
}

TEST(ScriptLine, BlankAndCommentLinesAreNothing) {
    // A lone carriage return is what remains of an empty line in a file with Windows line ends,
    // and it counts as blank. The result is an empty optional and not an error, so such lines are
    // allowed between commands.
    for (const char* line : {"", "   ", "\t", "# a comment", "   # indented", "#wait 10", "\r"})
        EXPECT_EQ(parseLine(line), std::nullopt) << "\"" << line << "\" read as " << shown(parseLine(line));
}

TEST(ScriptLine, ABadLineSaysWhatIsWrong) {
    // Far longer than the 40 characters a message quotes, so a message that repeats its input in
    // full cannot match.
    const std::string huge(5000, 'x');
    struct Case {
        std::string line;
        // The whole message, without a line number: parseLine is given only the text of one line
        // and cannot know where it stood.
        std::string error;
    };
    // Names are matched whole and by case, so neither Wait nor expectation is a command. 86400001
    // is one past the longest wait and is shown as a number; the twenty-digit wait does not fit in
    // 64 bits and is quoted as text instead. In tap 0 1e3 the x is fine, so the message names y. A
    // # outside a string starts a comment even where a value should stand, which leaves expect
    // label without one. Empty steps are refused at the start, middle and end of a path.
    const Case cases[] = {
        {"fly away", "unknown command fly"},
        {"Wait 10", "unknown command Wait"},
        {"expectation 1 2", "unknown command expectation"},
        {huge, "unknown command " + std::string(40, 'x') + "..."},
        {"wait", "wait takes 1 argument"},
        {"wait 1 2", "wait takes 1 argument"},
        {"press", "press takes 1 argument"},
        {"click a b", "click takes 1 argument"},
        {"tap 10", "tap takes 2 arguments"},
        {"key", "key takes 1 argument"},
        {"network", "network takes 1 argument"},
        {"ads", "ads takes 1 argument"},
        {"dump now", "dump takes 0 arguments"},
        {"quit 1", "quit takes 0 arguments"},
        {"background x", "background takes 0 arguments"},
        {"wait soon", "wait time must be a whole number (0 to 86400000), not \"soon\""},
        {"wait 12ms", "wait time must be a whole number (0 to 86400000), not \"12ms\""},
        {"wait -5", "wait time -5 is out of range (0 to 86400000)"},
        {"wait 86400001", "wait time 86400001 is out of range (0 to 86400000)"},
        {"wait 99999999999999999999", "wait time \"99999999999999999999\" is out of range (0 to 86400000)"},
        {"tap 100001 0", "x 100001 is out of range (-100000 to 100000)"},
        {"tap 0 1e3", "y must be a whole number (-100000 to 100000), not \"1e3\""},
        {"key home", "unknown key home (back, menu or search)"},
        {"key " + huge, "unknown key " + std::string(40, 'x') + "... (back, menu or search)"},
        {"network maybe", "network takes on or off"},
        {"ads maybe", "ads takes fill, fail or close"},
        {"expect", "expect takes a path and a value"},
        {"expect label", "expect takes a path and a value"},
        {"expect label # \"main\"", "expect takes a path and a value"},
        {"expect label main", "expect value must be JSON (a number, true, \"text\", [1,2], ...), not main"},
        {"expect label \"main", "expect value must be JSON (a number, true, \"text\", [1,2], ...), not \"main"},
        {"expect label [1, 2", "expect value must be JSON (a number, true, \"text\", [1,2], ...), not [1, 2"},
        {"expect label " + huge, "expect value must be JSON (a number, true, \"text\", [1,2], ...), not " +
                                     std::string(40, 'x') + "..."},
        {"expect MyVar..array []", "expect path \"MyVar..array\" has an empty step (write steps between dots: "
                                   "MyVar.PuzzleArr.7)"},
        {"expect .label 1", "expect path \".label\" has an empty step (write steps between dots: MyVar.PuzzleArr.7)"},
        {"expect label. 1", "expect path \"label.\" has an empty step (write steps between dots: MyVar.PuzzleArr.7)"},
    };
    for (const Case& c : cases) {
        // Cut to 60 characters, because some lines hold 5000 and would bury the rest of the
        // failure report.
        SCOPED_TRACE(c.line.substr(0, 60));
        try {
            auto parsed = parseLine(c.line);
            // Also reached when the line was read as blank, which shown prints as nothing.
            ADD_FAILURE() << "read as " << shown(parsed);
        } catch (const ScriptError& e) {
            // The full text must be equal, so a quote cut at another length or a range left out
            // fails here.
            EXPECT_EQ(e.what(), c.error);
        }
    }
}

}  // namespace
}  // namespace kh::test
