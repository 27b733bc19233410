// Clues a player can read at leisure and the figures the game shows, through
// the real program: the telescope's view stays until it is tapped, the diary
// turns back, the clock and the countdown say what they count, and the final
// page shows the time played and the locks solved beside the score.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "run_binary.h"

namespace kh::test {
namespace {

RunResult run(const std::string& script) {
    return runKeyhole({"--headless", "--script", "-", "--data-dir", ":memory:"}, script);
}

// Gives an empty string when the file cannot be opened, which the tests rule out before they run
// the script.
std::string walkthroughScript() {
    std::ifstream in(std::string(KEYHOLE_TEST_DATA) + "/walkthrough.keyhole");
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The walkthrough up to and including its first line that is `line`.
std::string walkthroughUpTo(const std::string& line) {
    // The match is on the whole line, and the text up to it is kept with its line ends. A line
    // that never comes gives "" and not the full script, so the caller's check fails instead of a
    // longer script being run.
    std::istringstream lines(walkthroughScript());
    std::string out;
    for (std::string l; std::getline(lines, l);) {
        out += l + "\n";
        if (l == line) return out;
    }
    return "";
}

// The printed lines that are display lists (arrays), in order.
std::vector<nlohmann::json> displays(const std::string& out) {
    std::vector<nlohmann::json> found;
    for (auto& line : printedLines(out))
        if (line.is_array()) found.push_back(line);
    return found;
}

// The file is matched as a part of the path, and alpha must be above 0, so a picture that is
// listed but fully faded out does not count as drawn.
bool drawsPicture(const nlohmann::json& shown, const std::string& file) {
    for (const auto& item : shown)
        if (item.at("kind") == "picture" && item.at("file").get<std::string>().find(file) != std::string::npos &&
            item.at("alpha").get<double>() > 0)
            return true;
    return false;
}

// The whole text has to be equal: a search for "297" is not met by "1297".
bool drawsText(const nlohmann::json& shown, const std::string& text) {
    for (const auto& item : shown)
        if (item.at("kind") == "text" && item.at("text") == text) return true;
    return false;
}

// The walkthrough part ends with the tap that opens the view, so the three displays come 2.9 s,
// 5.9 s and 6 s after that tap, the last of them 0.1 s after the tap on the view.
TEST(TelescopeView, StaysPastThreeSecondsWithoutATapAndATapClosesIt) {
    const std::string reach = walkthroughUpTo("click holder/dor/m5/viewing_spot_37/mc1");
    ASSERT_FALSE(reach.empty()) << "the walkthrough looks through the telescope";
    const std::string view = "holder/dor/m5/viewing_spot_37/d2";
    auto r = run(reach + "wait 2900\ndisplay\nwait 3000\ndisplay\nclick " + view + "\nwait 100\ndisplay\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto shown = displays(r.out);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(drawsPicture(shown[0], "study/cu_scope_view.svg")) << "2.9 s after it opened";
    EXPECT_TRUE(drawsPicture(shown[1], "study/cu_scope_view.svg")) << "nearly 6 s, no tap yet";
    EXPECT_FALSE(drawsPicture(shown[2], "study/cu_scope_view.svg")) << "the tap closed it";
    EXPECT_TRUE(drawsPicture(shown[2], "study/cu_scope_telescope.svg")) << "the telescope waits again";
    EXPECT_EQ(lastDump(r.out)["MyVar"]["HitArr"][37], 0) << "the clue stays recorded";
}

// The view is fully shown at 0.3 s, so its three seconds end at 3.3 s. The tap at 1 s comes too
// soon but is kept: the display at 3 s still has the view and the one at 3.4 s has not, with no
// second tap between them.
TEST(TelescopeView, AnEarlyTapClosesItOnlyOnceThreeSecondsHavePassed) {
    const std::string reach = walkthroughUpTo("click holder/dor/m5/viewing_spot_37/mc1");
    ASSERT_FALSE(reach.empty());
    // Fully shown 0.3 s after the tap on the telescope; the tap on it at 1 s.
    auto r = run(reach + "wait 1000\nclick holder/dor/m5/viewing_spot_37/d2\nwait 2000\ndisplay\nwait 400\ndisplay\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto shown = displays(r.out);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(drawsPicture(shown[0], "study/cu_scope_view.svg")) << "3 s after the telescope was tapped";
    EXPECT_FALSE(drawsPicture(shown[1], "study/cu_scope_view.svg")) << "past 3 s of the view: closed";
}

TEST(Diary, TheCornerTurnsToPageTwoAndBackToPageOne) {
    const std::string corner = "holder/dor/m4/clue_1_2/mc";
    auto r = run(std::string(kToMain) + "wait 2000\nclick holder/dor/d4\nwait 100\ndisplay\nclick " + corner +
                 "\nwait 100\ndisplay\nclick " + corner + "\nwait 100\ndisplay\nclick " + corner +
                 "\nwait 100\ndisplay\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto shown = displays(r.out);
    ASSERT_EQ(shown.size(), 4u);
    struct Page {
        const char* when;
        bool first;
    };
    // Each tap on the corner flips the page, so the four displays have to alternate, beginning
    // with page 1.
    const Page pages[] = {{"opened", true}, {"one turn", false}, {"two turns", true}, {"three turns", false}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(pages[i].when);
        EXPECT_EQ(drawsPicture(shown[i], "hall/fd_cu_diary_page1.svg"), pages[i].first);
        EXPECT_EQ(drawsPicture(shown[i], "hall/fd_cu_diary_page2.svg"), !pages[i].first);
        EXPECT_EQ(drawsText(shown[i], "ten past nine."), pages[i].first);
    }
    const nlohmann::json d = lastDump(r.out);
    // 0 marks a page as read. This is looked at after three turns, so turning back must not undo
    // it.
    const auto& opened = d["MyVar"]["openArr"];
    EXPECT_EQ(opened[1], 0) << "page 1 read";
    EXPECT_EQ(opened[2], 0) << "page 2 read";
}

TEST(TopBar, TheClockAndTheCountdownSayWhatTheyCount) {
    auto r = run(std::string(kToMain) + "wait 3000\ndisplay\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto shown = displays(r.out);
    ASSERT_EQ(shown.size(), 1u);
    // The glass starts at 300, five minutes in seconds, and counts down while the clock counts up,
    // so 3 s give 297 and 00:03.
    EXPECT_TRUE(drawsText(shown[0], "297")) << "the countdown itself";
    EXPECT_TRUE(drawsText(shown[0], "00:03")) << "the clock itself";
    struct Label {
        const char* picture;
        const char* words;
    };
    for (const Label& l : {Label{"ui/plate_icon_hourglass.svg", "5-min glass"}, Label{"ui/plate_icon_clock.svg", "time played"}}) {
        SCOPED_TRACE(l.words);
        EXPECT_TRUE(drawsPicture(shown[0], l.picture));
        EXPECT_TRUE(drawsText(shown[0], l.words));
    }
}

TEST(FinalPageFigures, ShowsTheTimePlayedAndTheLocksSolvedBesideTheScore) {
    const std::string script = walkthroughScript();
    ASSERT_FALSE(script.empty());
    auto r = run(script + "dump\ndisplay\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto lines = printedLines(r.out);
    ASSERT_GE(lines.size(), 2u);
    // dump and display are the script's last commands, so the display list is the last line
    // printed and the dump is the one before it.
    const nlohmann::json& shown = lines.back();
    const nlohmann::json& d = lines[lines.size() - 2];
    ASSERT_EQ(d["label"], "finalpages");
    const int seconds = d["Ads"]["timerunss"].get<int>();
    ASSERT_GT(seconds, 60) << "the walkthrough takes minutes";
    char played[16];
    // The expected time is worked out from the dump's seconds, so it holds however long the
    // walkthrough runs: 754 s give 12:34, and 6000 s would give 100:00.
    std::snprintf(played, sizeof played, "%02d:%02d", seconds / 60, seconds % 60);
    EXPECT_TRUE(drawsText(shown, played)) << played;
    EXPECT_TRUE(drawsText(shown, "17 / 17")) << "every lock of the house";
    EXPECT_TRUE(drawsText(shown, std::to_string(d["Ads"]["score"].get<int>())));
    for (const char* label : {"Time played", "Score", "Locks solved"}) EXPECT_TRUE(drawsText(shown, label)) << label;
}

}  // namespace
}  // namespace kh::test
