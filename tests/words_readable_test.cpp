// Every word a player reads on any screen of the walkthrough can be read:
// 13 stage px or more, wholly on the stage, and on a wall never under the
// item strip (unless the strip draws it), so nothing is cut at the edge of a
// phone's screen or hidden behind the strip.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "display/display_list.h"
#include "headless/session.h"
#include "stage_check.h"

namespace kh::test {
namespace {

constexpr double kSmallestWords = 13;  // stage px
constexpr double kStripRight = 88;     // the strip's right edge on every wall

bool drawnByTheStrip(const Clip* c) {
    for (; c; c = c->parent())
        if (c->name() == "pannals" || c->name() == "called") return true;
    return false;
}

// What makes the words on screen now hard to read, one line each.
std::vector<std::string> unreadable(HeadlessSession& session) {
    const Scene& scene = session.game().scene;
    auto items = display::displayList(scene);
    auto drawer = drawers(scene, items);
    const Rect stage{0, 0, kStageWidth, kStageHeight};
    const int frame = scene.root().currentFrame();
    const bool wall = frame >= 4 && frame <= 14;
    std::vector<std::string> found;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!isWords(items[i])) continue;
        Rect words = wordsOnStage(items[i]);
        if (!overlap(words, stage, 0)) continue;  // parked off the stage: not seen
        std::string who = drawer[i] ? drawer[i]->path() : std::string("the stage");
        std::string fault;
        double size = items[i].shape->size * items[i].s;
        if (size < kSmallestWords - 0.01) fault = "too small (" + std::to_string(size) + " px)";
        else if (!covers(stage, words)) fault = "runs over the edge of the screen";
        else if (wall && !drawnByTheStrip(drawer[i]) && words.x < kStripRight) fault = "under the item strip";
        if (!fault.empty()) found.push_back("\"" + items[i].text + "\" of " + who + ": " + fault);
    }
    return found;
}

TEST(WordsReadable, EveryWordOfEveryScreenOfTheWalkthroughCanBeRead) {
    std::ifstream in(std::string(KEYHOLE_TEST_DATA) + "/walkthrough.keyhole");
    ASSERT_TRUE(in) << "no walkthrough";
    SessionOptions options;
    options.dataDir = ":memory:";
    HeadlessSession session(options);
    std::map<std::string, std::string> first;  // fault -> where first seen
    std::uint64_t shown = 0;
    int line = 0;
    for (std::string text; std::getline(in, text);) {
        ++line;
        std::ostringstream ignored;
        ASSERT_NO_THROW(session.command(text, ignored)) << "line " << line << ": " << text;
        const std::uint64_t now = display::fingerprint(display::displayList(session.game().scene));
        if (now == shown) continue;
        shown = now;
        for (auto& f : unreadable(session)) first.emplace(f, "after line " + std::to_string(line) + ": " + text);
    }
    std::ostringstream report;
    for (auto& [fault, where] : first) report << "\n  " << fault << "\n      first seen " << where;
    EXPECT_TRUE(first.empty()) << first.size() << " words hard to read:" << report.str();
}

}  // namespace
}  // namespace kh::test
