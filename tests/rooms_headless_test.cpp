// The rooms through the real program: a close-up left open survives going to
// the background and a new run of the app.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "run_binary.h"

namespace kh::test {
namespace {

// Only lines that begin with a brace are parsed, so other text the program prints is passed over.
// A line that begins with one but is not valid JSON throws and fails the test.
std::vector<nlohmann::json> dumps(const std::string& out) {
    std::vector<nlohmann::json> all;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '{') all.push_back(nlohmann::json::parse(line));
    return all;
}

TEST(RoomsHeadless, CloseUpLeftOpenIsOpenAgainAfterContinue) {
    // Both runs get this one directory, which is the only thing that carries the game from the
    // first process to the second.
    const std::string dir = freshDir("rooms-continue");
    auto first = runKeyhole({"--headless", "--script", "-", "--data-dir", dir},
                            "wait 7000\nclick play_btn\nwait 100\nclick next_btn\nwait 100\n"
                            "press Right_btn\nclick holder/dor/d2\ndump\nbackground\nquit\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    auto d1 = dumps(first.out);
    ASSERT_EQ(d1.size(), 1u);
    EXPECT_EQ(d1[0]["label"], "f1");
    EXPECT_EQ(d1[0]["MyVar"]["TopCount"], 2);

    auto second = runKeyhole({"--headless", "--script", "-", "--data-dir", dir},
                             "wait 7000\nclick loadbtn\nwait 100\ndump\nclick holder/Down_btn\ndump\n"
                             "press Right_btn\ndump\n");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    auto d2 = dumps(second.out);
    // One dump for each step: after continuing, after closing the close-up, and after pressing
    // Right. TopCount goes from 2 to 0 when it closes, and only then does Right lead on to f2.
    ASSERT_EQ(d2.size(), 3u);
    EXPECT_EQ(d2[0]["frame"], 5);
    EXPECT_EQ(d2[0]["MyVar"]["TopCount"], 2);
    EXPECT_EQ(d2[0]["MyVar"]["HitClip"], true);
    EXPECT_EQ(d2[1]["MyVar"]["TopCount"], 0);
    EXPECT_EQ(d2[1]["MyVar"]["HitClip"], false);
    EXPECT_EQ(d2[2]["label"], "f2") << "the arrows are back once the close-up is closed";
}

}  // namespace
}  // namespace kh::test
