// Numbers in script lines have ranges, errors quote only a short piece of
// the input, the clock never runs past the end of time, and system names are
// taken in any case.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/scheduler.h"
#include "run_binary.h"

namespace kh::test {
namespace {

TEST(ScriptRanges, ALineOutsideItsRangeIsALineErrorNamingTheRange) {
    const std::string huge(5000, 'x');
    struct Case {
        std::string line;
        std::string says;
    };
    // 9223372036854775807 is the largest signed 64-bit value, so it is read and shown as a number,
    // while twenty digits no longer fit and are quoted as text. tap 900 10 is inside the range for
    // taps and is refused against the stage instead. The line break after the dots in the last two
    // cases pins the end of the message.
    const Case cases[] = {
        {"wait 9223372036854775807", "line 1: wait time 9223372036854775807 is out of range (0 to 86400000)"},
        {"wait 99999999999999999999", "line 1: wait time \"99999999999999999999\" is out of range (0 to 86400000)"},
        {"wait -1", "line 1: wait time -1 is out of range"},
        {"wait 12ms", "line 1: wait time must be a whole number (0 to 86400000), not \"12ms\""},
        {"tap 9223372036854775807 9223372036854775807", "line 1: x 9223372036854775807 is out of range (-100000 to 100000)"},
        {"tap 5 -100001", "line 1: y -100001 is out of range"},
        {"tap 900 10", "line 1: tap 900 10 is off the stage"},
        {"click " + huge, "line 1: unknown target " + std::string(40, 'x') + "...\n"},
        {huge, "line 1: unknown command " + std::string(40, 'x') + "...\n"},
    };
    for (const Case& c : cases) {
        auto r = runKeyhole({"--headless", "--script", "-", "--data-dir", ":memory:"}, c.line + "\n");
        EXPECT_EQ(r.exitCode, 2) << c.line.substr(0, 60);
        // Searches for a part of the output, so a case may leave out the end of its message, as
        // wait -1 does.
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.line.substr(0, 60) << " said: " << r.err.substr(0, 300);
        EXPECT_LT(r.err.size(), 300u) << "the error repeats the input";
    }
}

TEST(ScriptRanges, TheLongestWaitIsPlayedAndAWholeDayTakesNoTime) {
    auto r = runKeyhole({"--headless", "--script", "-", "--data-dir", ":memory:"}, "wait 86400000\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The clock starts at 0 and the wait is the only thing that moves it, so the dump shows
    // exactly the length of the wait.
    EXPECT_EQ(lastDump(r.out)["time_ms"], 86400000);
}

TEST(SchedulerLimits, TimeAndTimersSaturateInsteadOfWrapping) {
    Scheduler s;
    int fired = 0;
    // Both timers add to the same counter, so a zero at the end proves that neither of them fired.
    s.after(std::numeric_limits<std::int64_t>::max(), [&] { ++fired; });
    s.every(std::numeric_limits<std::int64_t>::max(), [&] { ++fired; });
    s.advance(1000);
    // The clock moves the full 1000 even though no timer is due on the way.
    EXPECT_EQ(s.now(), 1000);
    EXPECT_EQ(fired, 0) << "a timer set for the end of time wrapped round into the past";
}

TEST(SystemNames, AreTakenInAnyCaseAndAnUnknownOneIsNamed) {
    auto android = runKeyhole({"--headless", "--os", "Android", "--script", "-", "--data-dir", ":memory:"},
                              std::string(kToMain) + "ads fill\nwait 3000\ndump\n");
    ASSERT_EQ(android.exitCode, 0) << android.err;
    // Checks what the name does and not only that it is accepted.
    EXPECT_EQ(lastDump(android.out)["adverts"]["banner"], true) << "Android, as written by a person, shows adverts";
    // The script is empty, so the failure can come only from the option.
    auto unknown = runKeyhole({"--headless", "--os", "Amiga", "--script", "-"}, "");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("--os takes android, linux or web, not Amiga"), std::string::npos) << unknown.err;
    auto help = runKeyhole({"--help"});
    EXPECT_NE(help.out.find("android, linux or web"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace kh::test
