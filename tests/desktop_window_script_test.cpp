// The script language in the window (the dummy video driver): expect checks
// the window's own dump, ads and tree play there too, and network, which the
// window cannot play, is a line error that says so.
#ifdef KEYHOLE_HAVE_DESKTOP
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/window.h"
#include "run_binary.h"

namespace kh::desktop {
namespace {

class WindowScript : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    }
    // The variables belong to the whole process, so they are removed again before another test
    // reads them.
    void TearDown() override {
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    struct Played {
        int exitCode;
        std::string err;  // the script's lines of it
        std::string trace;
    };
    // Plays the lines in a window until the session ends by itself.
    Played play(std::vector<std::string> lines) {
        WindowOptions o;
        o.dataDir = ":memory:";
        o.width = 400, o.height = 240;
        o.vsync = false;
        o.script = std::move(lines);
        std::ostringstream trace;
        // Capturing starts before the session exists, so messages from its construction are caught
        // as well.
        testing::internal::CaptureStderr();
        int rc;
        {
            // The inner block destroys the session before the trace and the errors are read, so
            // anything written while closing is included.
            WindowSession s(o, trace);
            int turns = 0;
            // Each turn adds 50 ms; the way to the first wall takes 7700 ms, about 154 turns. The
            // cap of 2000 keeps a script that does not end from hanging the test.
            while (s.step(50) && ++turns < 2000) {
            }
            EXPECT_LT(turns, 2000) << "the script ends the session";
            rc = s.run();
        }
        return {rc, scriptLines(testing::internal::GetCapturedStderr()), trace.str()};
    }
    // What the script reported ("line N: ..."), without what SDL says of its drivers.
    static std::string scriptLines(const std::string& err) {
        std::istringstream in(err);
        std::string kept;
        // Searching backwards from position 0 can only match at the very start, so a line that
        // merely contains the word is dropped.
        for (std::string line; std::getline(in, line);)
            if (line.rfind("line ", 0) == 0) kept += line + "\n";
        return kept;
    }
};

const std::vector<std::string> kToFirstWall = {"wait 7000", "click play_btn", "wait 200", "click next_btn", "wait 500"};

std::vector<std::string> toFirstWallThen(std::vector<std::string> more) {
    std::vector<std::string> lines = kToFirstWall;
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

TEST_F(WindowScript, ExpectGoesOnWhenItMatchesAndStopsTheWindowNamingTheLineWhenNot) {
    auto matched = play(toFirstWallThen({"expect label \"main\"", "expect active true", "expect MyVar.PuzzleArr.1 \"1\"",
                                         "dump", "quit"}));
    EXPECT_EQ(matched.exitCode, 0) << matched.err;
    EXPECT_EQ(matched.err, "");
    // Parsing accepts a single JSON value and nothing after it, so this also shows that dump wrote
    // only once.
    EXPECT_EQ(nlohmann::json::parse(matched.trace)["label"], "main");

    auto mismatched = play(toFirstWallThen({"expect label \"main\"", "expect MyVar.PuzzleArr.1 \"Done\"", "dump"}));
    EXPECT_EQ(mismatched.exitCode, 2);
    EXPECT_EQ(mismatched.err, "line 7: expected MyVar.PuzzleArr.1 to be \"Done\", it is \"1\"\n");
    EXPECT_EQ(mismatched.trace, "") << "nothing after the failed expect runs";

    auto missing = play(toFirstWallThen({"expect sounds []"}));
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err, "line 6: no sounds in the dump (the dump has no sounds)\n")
        << "the window's dump is its own";
}

TEST_F(WindowScript, AdsAndTreePlayAndNetworkIsACommandTheWindowCannotPlay) {
    auto shown = play({"wait 100", "ads fail", "tree", "quit"});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    auto tree = nlohmann::json::parse(shown.trace);
    EXPECT_EQ(tree["class"], "MainTimeline");
    EXPECT_FALSE(tree["children"].empty());

    auto network = play({"wait 100", "network off", "dump"});
    EXPECT_EQ(network.exitCode, 2);
    // Compares only the beginning of the message, leaving its ending free to change.
    EXPECT_EQ(network.err.rfind("line 2: network cannot be played in the window", 0), 0u) << network.err;
    EXPECT_EQ(network.trace, "");
}

}  // namespace
}  // namespace kh::desktop
#endif
