// The display command: what a player sees, as one line of JSON a script can
// check (kind, stage box, words or picture file, alpha).
#include <gtest/gtest.h>

#include <set>

#include "run_binary.h"

namespace kh::test {
namespace {

// One script yields both lines: the first display runs on the opening wall, the second after the
// click on d1. Each line is checked item by item, then the two are compared.
TEST(DisplayCommand, PrintsWhatIsOnTheStageWithWordsPicturesAndAlpha) {
    auto r = runKeyhole({"--headless", "--script", "-", "--data-dir", ":memory:"},
                        std::string(kToMain) + "wait 2000\ndisplay\nclick holder/dor/d1\nwait 300\ndisplay\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto lines = printedLines(r.out);
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& shown : lines) {
        ASSERT_TRUE(shown.is_array());
        ASSERT_FALSE(shown.empty());
        std::set<std::string> kinds;
        for (const auto& item : shown) {
            std::string kind = item.at("kind");
            kinds.insert(kind);
            const auto& b = item.at("box");
            ASSERT_EQ(b.size(), 4u);
            double x = b[0], y = b[1], w = b[2], h = b[3];
            // A box may come with a negative width or height, so it is turned round before the
            // test below. For example x 100 with w -30 becomes x 70 with w 30.
            if (w < 0) x += w, w = -w;
            if (h < 0) y += h, h = -h;
            // Overlap is enough: an item partly off the stage passes, but one that only touches an
            // edge, such as x + w equal to 0, fails.
            EXPECT_TRUE(x < 800 && y < 480 && x + w > 0 && y + h > 0) << item.dump() << " lies off the stage";
            double a = item.at("alpha");
            EXPECT_TRUE(a > 0 && a <= 1) << item.dump();
            if (kind == "text") {
                EXPECT_FALSE(item.at("text").get<std::string>().empty()) << item.dump();
            }
            if (kind == "picture") {
                EXPECT_NE(item.at("file").get<std::string>().find(".svg"), std::string::npos);
            }
        }
        EXPECT_TRUE(kinds.count("picture")) << "the interface is drawn with pictures";
    }
    // The clock's time is on the first wall, as the player reads it.
    bool clock = false;
    // The kind is tested first because at() throws on a missing key, and the text is read from
    // text items alone.
    for (const auto& item : lines[0])
        if (item.at("kind") == "text" && item.at("text") == "00:02") clock = true;
    EXPECT_TRUE(clock);
    EXPECT_NE(lines[0].dump(), lines[1].dump()) << "the close-up changes what is seen";
}

TEST(DisplayCommand, TakesNoArguments) {
    auto r = runKeyhole({"--headless", "--script", "-", "--data-dir", ":memory:"}, "display now\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("line 1:"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kh::test
