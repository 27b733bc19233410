// The headless runner: scripts of commands, targets, dumps and errors.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "headless/session.h"
#include "run_binary.h"

namespace kh::test {
namespace {


TEST(HeadlessRunner, NewGameToMainThroughTheBinary) {
    // The script arrives on standard input because of the "-" argument. The comment line between
    // the wait and the dump must be skipped without stopping the run.
    auto r = runKeyhole({"--headless", "--script", "-", "--data-dir", freshDir("runner")},
                        std::string(kToMain) + "wait 2000\n# a comment\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto d = lastDump(r.out);
    EXPECT_EQ(d["frame"], 4);
    EXPECT_EQ(d["label"], "main");
    EXPECT_EQ(d["input_enabled"], true);
    EXPECT_EQ(d["Ads"]["once"], true);
    EXPECT_EQ(d["Ads"]["timerunss"], 2);
    EXPECT_EQ(d["MyVar"]["lastFrame"], 4);
    EXPECT_EQ(d["MyVar"]["ObjArr"].size(), 121u);
    EXPECT_EQ(d["MyVar"]["openArr"][0], "");
    // The sounds entry is a list, so the looped background sound is looked up by value and may
    // stand anywhere in it.
    EXPECT_NE(std::find(d["sounds"].begin(), d["sounds"].end(), "loop:bgSound"), d["sounds"].end());
}

// Covers the same way into the game with coarse time steps: one wait of 12000 ms, then 500 ms
// after each click. The result must not depend on many short waits.
TEST(HeadlessRunner, LongLoaderWaitAndHalfSecondStepsEndInPlayOnTheFirstWall) {
    auto r = runKeyhole({"--headless", "--script", "-", "--data-dir", freshDir("runner-steps")},
                        "wait 12000\nclick play_btn\nwait 500\nclick next_btn\nwait 500\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto d = lastDump(r.out);
    EXPECT_EQ(d["label"], "main");
    EXPECT_EQ(d["input_enabled"], true);
    EXPECT_EQ(d["Ads"]["once"], true);
    EXPECT_EQ(d["Ads"]["gametimeStart"], true);
    EXPECT_EQ(d["Ads"]["Rstr"], "f1");
}

TEST(HeadlessRunner, BadLinesStopTheRunWithTheirLineNumber) {
    struct Case {
        std::string script;
        std::string message;
        // A second piece of the message, for a case whose middle part is not pinned down. The
        // empty default is found in every string, so the other cases pass this check.
        std::string andThen = "";
    };
    const Case cases[] = {
        {"wait 10\nfly away\n", "line 2: unknown command fly"},
        {"wait\n", "line 1: wait takes 1 argument"},
        {"wait soon\n", "line 1: wait time must be a whole number"},
        {"wait -5\n", "line 1: wait time -5 is out of range (0 to 86400000)"},
        {"# loader\n\nclick play_btn\n", "line 3: unknown target play_btn"},
        {"click @NoSuchClass\n", "line 1: unknown target @NoSuchClass"},
        {"key home\n", "line 1: unknown key home"},
        {"network maybe\n", "line 1: network takes on or off"},
        {"tap 10\n", "line 1: tap takes 2 arguments"},
        {"tap 800 10\n", "line 1: tap 800 10 is off the stage"},
        {"tap 5 -1\n", "line 1: tap 5 -1 is off the stage"},
        // a strip icon not held stands parked beside the stage, out of a finger's reach
        {std::string(kToMain) + "press pannals/content/md52\n", "line 5: target", "is off the stage"},
    };
    for (auto& c : cases) {
        // A dump is added after each bad line, so a run that carried on would print something and
        // fail the check for empty output.
        auto r = runKeyhole({"--headless", "--script", "-", "--data-dir", ":memory:"}, c.script + "dump\n");
        EXPECT_EQ(r.exitCode, 2) << c.script;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << " gave: " << r.err;
        EXPECT_NE(r.err.find(c.andThen), std::string::npos) << c.script << " gave: " << r.err;
        EXPECT_EQ(r.out, "") << "nothing after the bad line runs";
    }
}

TEST(HeadlessRunner, ClassTargetsAndCoveredTargets) {
    // Runs the session inside the test instead of the binary, because the input block has to be
    // switched between two commands.
    HeadlessSession s({"", ":memory:", "linux"});
    std::ostringstream out;
    s.command("wait 7000", out);
    EXPECT_NE(s.resolve("@ContinueButton"), nullptr);
    // A target written as @ and a class name must lead to the same clip as its instance name.
    EXPECT_EQ(s.resolve("@ContinueButton"), s.resolve("loadbtn"));
    // A blocked target does not react.
    s.game().input.block();
    s.command("click play_btn", out);
    // The blocked click leaves the root on frame 2; the same click, once input is allowed again,
    // moves it to frame 3.
    EXPECT_EQ(s.game().scene.root().currentFrame(), 2);
    s.game().input.allow();
    s.command("click play_btn", out);
    EXPECT_EQ(s.game().scene.root().currentFrame(), 3);
}

TEST(HeadlessRunner, QuitEndsTheRunAndTreeShowsTheScene) {
    auto r = runKeyhole({"--headless", "--script", "-", "--data-dir", ":memory:"}, "tree\nquit\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The tree is printed on a single line, so the text before the first newline is a complete
    // JSON document.
    auto tree = nlohmann::json::parse(r.out.substr(0, r.out.find('\n')));
    EXPECT_EQ(tree["class"], "MainTimeline");
    EXPECT_EQ(tree["frame"], 1);
    bool loader = false;
    // Looks at the root's direct children only; one match is enough to keep the flag set.
    for (auto& c : tree["children"]) loader |= c["name"] == "mainloadmc";
    EXPECT_TRUE(loader);
    // The one newline belongs to the tree. A dump after quit would add a second.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "nothing runs after quit";
}

TEST(HeadlessRunner, BackKeyOnTheLoaderQuits) {
    // The dump proves that the key ended the run: had the game gone on, it would have printed a
    // line.
    auto r = runKeyhole({"--headless", "--script", "-", "--data-dir", ":memory:"}, "key back\ndump\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
}

TEST(HeadlessRunner, MissingScriptFileOrContentIsReported) {
    auto r = runKeyhole({"--headless", "--script", "/nonexistent/script.txt"});
    // A script that cannot be opened gives the same exit code as a bad line, and the message has
    // to name the path.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("/nonexistent/script.txt"), std::string::npos);
    r = runKeyhole({"--headless", "--script", "-", "--content", "/nonexistent/content"}, "dump\n");
    // For missing content only a failing exit code is required, not a particular number.
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("/nonexistent/content"), std::string::npos);
}

}  // namespace
}  // namespace kh::test
