// expect PATH VALUE: the path into a dump, the messages of a mismatch and of
// a path that is not there, and the command in headless runs.
#include <gtest/gtest.h>

#include <string>

#include "run_binary.h"
#include "script/expect.h"

namespace kh::test {
namespace {

// A dump in small: what the real one has, objects, lists and scalars.
const nlohmann::json& smallDump() {
    // Parsed on the first call and then shared as const by the tests. The messages below depend on
    // its exact contents: PuzzleArr has 3 entries, so position 3 is the first one past the end.
    static const nlohmann::json d = nlohmann::json::parse(R"({
        "label": "main", "frame": 4, "input_enabled": true,
        "MyVar": {"PuzzleArr": ["", "Done", "2"], "array": [5, 9], "openArr": [""]},
        "Ads": {"score": 70, "timerunss": 10}
    })");
    return d;
}

TEST(ExpectPath, StepsAreKeysOfObjectsAndPositionsInLists) {
    struct Case {
        std::string path;
        nlohmann::json value;
    };
    // An empty string at PuzzleArr.0 is a value that is found, not a missing entry. A path may
    // also stop at a list or an object and then gives all of it: the nested pairs for Ads build a
    // JSON object, because each pair starts with a string.
    const Case cases[] = {
        {"label", "main"},
        {"frame", 4},
        {"MyVar.PuzzleArr.1", "Done"},
        {"MyVar.PuzzleArr.0", ""},
        {"MyVar.array", nlohmann::json::array({5, 9})},
        {"MyVar.array.1", 9},
        {"Ads", {{"score", 70}, {"timerunss", 10}}},
    };
    for (const Case& c : cases) EXPECT_EQ(script::valueAt(smallDump(), c.path), c.value) << c.path;
}

TEST(ExpectPath, AStepThatIsNotThereIsNamed) {
    struct Case {
        std::string path;
        std::string error;
    };
    // Each message gives the whole path asked for, then in brackets the place where the walk
    // stopped. For input_enabled.a.b that is input_enabled, so b is not mentioned there. A
    // position too large for 32 bits gets the same message as 3, and -1 is no position at all, so
    // nothing counts from the end of a list.
    const Case cases[] = {
        {"Score", "no Score in the dump (the dump has no Score)"},
        {"MyVar.Nope", "no MyVar.Nope in the dump (MyVar has no Nope)"},
        {"MyVar.PuzzleArr.3", "no MyVar.PuzzleArr.3 in the dump (MyVar.PuzzleArr has 3 entries, from 0)"},
        {"MyVar.PuzzleArr.99999999999", "no MyVar.PuzzleArr.99999999999 in the dump (MyVar.PuzzleArr has 3 entries, from 0)"},
        {"MyVar.array.first", "no MyVar.array.first in the dump (MyVar.array is a list; first is not a position in it)"},
        {"MyVar.array.-1", "no MyVar.array.-1 in the dump (MyVar.array is a list; -1 is not a position in it)"},
        {"label.x", "no label.x in the dump (label is text, with nothing inside)"},
        {"frame.0", "no frame.0 in the dump (frame is a number, with nothing inside)"},
        {"input_enabled.a.b", "no input_enabled.a.b in the dump (input_enabled is true or false, with nothing inside)"},
        // A key that looks like a number is still a key on an object.
        {"Ads.0", "no Ads.0 in the dump (Ads has no 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            script::valueAt(smallDump(), c.path);
            // Reached only when nothing was thrown. Without it, a path wrongly found would let the
            // case pass.
            ADD_FAILURE() << "found";
        } catch (const ScriptError& e) {
            // One side is a std::string, so the texts are compared and not the pointers. The
            // message has no line number here; that shows up only in the headless runs below.
            EXPECT_EQ(e.what(), c.error);
        }
    }
}

TEST(ExpectCheck, AMatchIsSilentAndAMismatchSaysBothValues) {
    struct Case {
        std::string path;
        nlohmann::json value;
        std::string error;  // empty: a match
    };
    // Written as JSON this is 62 characters with its quotes. A message keeps the first 40, the
    // opening quote and 39 letters, then adds dots, so the closing quote is lost.
    const std::string many(60, 'a');
    // Values are compared without conversion between kinds: the text "4" does not match the number
    // 4, and the quotes in the message tell them apart. The order of a list counts too, so [9,5]
    // is not [5,9].
    const Case cases[] = {
        {"MyVar.PuzzleArr.1", "Done", ""},
        {"Ads.score", 70.0, ""},  // a number is a number, however written
        {"MyVar.PuzzleArr.2", "Done", "expected MyVar.PuzzleArr.2 to be \"Done\", it is \"2\""},
        {"frame", "4", "expected frame to be \"4\", it is 4"},
        {"MyVar.array", nlohmann::json::array({9, 5}), "expected MyVar.array to be [9,5], it is [5,9]"},
        {"input_enabled", false, "expected input_enabled to be false, it is true"},
        {"label", many, "expected label to be \"" + many.substr(0, 39) + "..., it is \"main\""},
        {"MyVar", 1, "expected MyVar to be 1, it is " + smallDump()["MyVar"].dump().substr(0, 40) + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            script::check({c.path, c.value}, smallDump());
            // Runs when check returned. For a case that should mismatch, c.error is not empty and
            // this fails; a case that should match but throws fails in the catch instead.
            EXPECT_EQ(c.error, "") << "matched";
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.what(), c.error);
        }
    }
}

RunResult headless(const std::string& script) {
    return runKeyhole({"--headless", "--script", "-", "--data-dir", ":memory:"}, script);
}

TEST(ExpectHeadless, MatchesGoOnAndTheFirstMismatchOrMissingPathStopsTheRun) {
    const std::string toMain = std::string(kToMain) + "wait 100\n";  // lines 1 to 5
    struct Case {
        std::string lines;
        std::string err;  // empty: the run goes on to its dump
    };
    const Case cases[] = {
        {"expect label \"main\"\nexpect MyVar.PuzzleArr.1 \"1\"  # not solved\nexpect Ads.once true\n", ""},
        {"expect label \"main\"\nexpect MyVar.PuzzleArr.1 \"Done\"\nexpect label \"f1\"\n",
         "line 7: expected MyVar.PuzzleArr.1 to be \"Done\", it is \"1\"\n"},
        {"expect MyVar.array [29]\n", "line 6: expected MyVar.array to be [29], it is []\n"},
        {"expect MyVar.PuzzleArr.18 \"18\"\n",
         "line 6: no MyVar.PuzzleArr.18 in the dump (MyVar.PuzzleArr has 18 entries, from 0)\n"},
        {"expect record.score 7\n", "line 6: no record.score in the dump (the dump has no record)\n"},
        {"expect label main\n", "line 6: expect value must be JSON (a number, true, \"text\", [1,2], ...), not main\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // The dump added after each case is the probe: its output is there if the run went on and
        // missing if it stopped.
        auto r = headless(toMain + c.lines + "dump\n");
        EXPECT_EQ(r.err, c.err);
        if (c.err.empty()) {
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(lastDump(r.out)["label"], "main");
        } else {
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_EQ(r.out, "") << "nothing after the failed expect runs";
        }
    }
}

TEST(ExpectHeadless, LooksWithoutUsingUpTheSoundsTheNextDumpReports) {
    const std::string toMain = std::string(kToMain) + "wait 100\n";
    auto plain = headless(toMain + "dump\n");
    // The first run finds out which sounds a dump reports, and the second expects exactly those
    // before its own dump. This works because the same script gives the same sounds in both runs.
    auto looked = headless(toMain + "expect sounds " + lastDump(plain.out)["sounds"].dump() + "\ndump\n");
    ASSERT_EQ(looked.exitCode, 0) << looked.err;
    // With an empty list the comparison below would hold even if expect had used the sounds up.
    ASSERT_FALSE(lastDump(plain.out)["sounds"].empty());
    EXPECT_EQ(lastDump(looked.out)["sounds"], lastDump(plain.out)["sounds"]);
}

}  // namespace
}  // namespace kh::test
