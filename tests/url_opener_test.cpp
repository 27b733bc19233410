/*
 * Runs SystemUrlOpener with a small shell script in place of a real opener program, then reads
 * back what the script was given. A call to open either starts a child process or passes one line
 * to the report callback, which the fixture collects in reports. The script's output may be read
 * only after waitForChildren, because the child runs alongside the test. A missing output file
 * shows that no script was started.
 */
#include "system/url_opener.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kh {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that the NUL bytes and newlines come through unchanged. A file that cannot be
// opened reads as an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A temp dir with a stand-in opener that writes its argument count and each
// argument (NUL-terminated) to a file, so the test sees exactly what arrived.
class UrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "keyhole-url-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and tmpl
        // holds the real path only after this call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        script = dir / "fake-opener";
        // The stream is a temporary and closes at the end of the statement, so the script is
        // complete before anything runs it. The script finds its folder from $0, starts the args
        // file afresh with the count, and appends each argument.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "printf '%s\\n' \"$#\" > \"$(dirname \"$0\")/args\"\n"
                                 "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$(dirname \"$0\")/args\"; done\n";
        fs::permissions(script, fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(dir); }

    SystemUrlOpener opener(std::string program) {
        // The callback points back to the fixture, so an opener must not outlive its test.
        return SystemUrlOpener(std::move(program), [this](const std::string& l) { reports.push_back(l); });
    }

    fs::path dir, script;
    std::vector<std::string> reports;
};

TEST_F(UrlOpenerTest, AddressWithShellCharactersArrivesAsOneUntouchedArgument) {
    // Comes into being only if a shell acts on one of the touch commands in the address.
    const fs::path marker = dir / "pwned";
    const std::string url = "https://example.com/a b?q='x'&r=\"y\";touch " + marker.string() + " $(touch " +
                            marker.string() + ") `touch " + marker.string() + "` | > < * \\ \n-x";
    auto o = opener(script.string());
    o.open(url);
    EXPECT_EQ(o.runningChildren(), 1u);
    o.waitForChildren();
    EXPECT_EQ(o.runningChildren(), 0u);
    // The NUL is built as a string of length one, because appending the literal "\0" would add
    // nothing.
    EXPECT_EQ(readFile(dir / "args"), "1\n" + url + std::string(1, '\0'));
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(reports.empty());
}

TEST_F(UrlOpenerTest, RejectsAddressesThatAreNotWebAddresses) {
    const char* bad[] = {"", "-h", "--help", "file:///etc/passwd", "javascript:alert(1)", " https://x.org",
                         "ftp://x.org", "https:/x.org", "mailto:a@b.c"};
    auto o = opener(script.string());
    for (const char* url : bad) {
        reports.clear();
        o.open(url);
        ASSERT_EQ(reports.size(), 1u) << url;
        EXPECT_NE(reports[0].find(std::string("cannot open ") + url + ":"), std::string::npos) << reports[0];
    }
    EXPECT_EQ(o.runningChildren(), 0u);
    // The script never wrote its file, so no refused address reached a program, not even one that
    // looks like an option.
    EXPECT_FALSE(fs::exists(dir / "args"));
}

TEST_F(UrlOpenerTest, OpensTheGamesOwnHintPageAndNoOtherFile) {
    const std::string hints = (dir / "hints").string();
    SystemUrlOpener o(script.string(), [this](const std::string& l) { reports.push_back(l); }, hints);
    // A file address in the same folder as the hints but not the hint page, so being close to it
    // is not enough.
    const std::string other = "file://" + (dir / "args").string();
    o.open(other);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "keyhole: cannot open " + other +
                              ": only http:// and https:// addresses and the game's hint pages are opened");
    const std::string page = withSolvedPuzzles(hintPageAddress(hints), {1, 3});
    o.open(page);
    o.waitForChildren();
    EXPECT_EQ(readFile(dir / "args"), "1\n" + page + std::string(1, '\0'));
    // Still the one report from the refused file: the hint page with its solved puzzles 1 and 3
    // was opened without complaint.
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(UrlOpenerTest, MissingProgramIsReportedOnce) {
    auto o = opener("keyhole-no-such-opener-program");
    o.open("https://example.com/one");
    o.open("https://example.com/two");
    // Two failed opens give one line, and it names the first address.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "keyhole: cannot open https://example.com/one: keyhole-no-such-opener-program not found");
    EXPECT_EQ(o.runningChildren(), 0u);
}

TEST_F(UrlOpenerTest, FinishedOpenersAreReapedOnLaterCalls) {
    auto o = opener("true");
    o.open("https://example.com/");
    ASSERT_EQ(o.runningChildren(), 1u);
    // Wait for the exit without collecting it, then let the opener reap it.
    siginfo_t info{};
    // WNOWAIT leaves the finished child uncollected, so reap still finds it. Without this wait,
    // reap could run before the program had ended and the count would stay at 1.
    ASSERT_EQ(waitid(P_ALL, 0, &info, WEXITED | WNOWAIT), 0);
    o.reap();
    EXPECT_EQ(o.runningChildren(), 0u);
}

}  // namespace
}  // namespace kh
