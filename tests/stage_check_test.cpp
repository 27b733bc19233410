// The picture check itself, on a small stage: a button with its words, and
// one thing at a time that a player would find wrong with it (or would not).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/content.h"
#include "platform/scene.h"
#include "stage_check.h"

namespace kh::test {
namespace {

// One row of the table: the test puts a 120 by 60 button at (buttonX, 100), runs stageProblems
// over the whole stage and compares the outcome with expected.
struct StageCase {
    const char* name;
    // JSON objects without a leading comma, which the test adds. They follow the button in the
    // list of children, so they are drawn over it.
    const char* others;      // more children of the stage, after the button
    double buttonX;          // where the button stands
    const char* buttonArt;   // the button's art
    const char* expected;    // part of what is found ("" for nothing wrong)
    bool holdInput = false;  // the stage holds input back from its children
};

// GoogleTest finds this through the argument's type when it reports a parameter; without it the
// struct would be printed as raw bytes.
void PrintTo(const StageCase& c, std::ostream* os) { *os << c.name; }

const char* kWordsButton = R"([{"rect": [0, 0, 120, 60], "fill": "#405070"},
                               {"text": "open me", "box": [0, 20, 120, 20], "size": 14}])";
const char* kBareButton = R"([{"rect": [0, 0, 120, 60], "fill": "#405070"}])";
const char* kPictureButton = R"([{"image": "lamp.svg", "box": [0, 0, 120, 60]}, {"rect": [10, 5, 100, 50], "hit": true}])";

// The art directory of the small stage: one picture.
std::string artDirectory() {
    // The lambda runs once per process, and the process id in the path keeps test processes
    // running side by side from writing the same file.
    static const std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("keyhole-stage-art-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        // The temporary stream closes at the end of this statement, so the picture is complete on
        // disk before the path is handed out.
        std::ofstream(d / "lamp.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 12 6" width="12" height="6">)"
                                         R"(<rect width="12" height="6" fill="#c8963c"/></svg>)";
        return d.string();
    }();
    return dir;
}

std::vector<StageCase> stageCases() {
    // With the button at 100 its area is x 100 to 220, y 100 to 160, and its words lie within y
    // 120 to 140, so a caption at 118 meets them and one at 170 does not. At 740 the button ends
    // at 860, 60 past the stage; at -500 it ends at -380 and does not count as armed. The foot and
    // the other button both cover the part left in view, 740 to 800, but only the other button is
    // armed, which makes the overhang a fault.
    return {
        {"allWell", "", 100, kWordsButton, ""},
        {"offTheRightEdge", "", 740, kWordsButton, "stands off the stage"},
        {"parkedWhollyOffTheStage", "", -500, kWordsButton, ""},
        {"coveredByAnotherTapArea",
         R"({"name": "cover", "x": 90, "y": 90, "art": [{"rect": [0, 0, 140, 80], "fill": "#00000000"}]})", 100,
         kWordsButton, "no tap on it reaches it"},
        {"wordsUnderArtThatLetsTapsThrough",
         R"({"name": "decor", "x": 130, "y": 115, "art": [{"rect": [0, 0, 60, 20], "fill": "#303030", "hit": false}]})",
         100, kWordsButton, "under the art of decor"},
        {"wordsUnderSeeThroughArtShow",
         R"({"name": "veil", "x": 100, "y": 100, "art": [{"rect": [0, 0, 120, 60], "fill": "#30303040", "hit": false}]})",
         100, kWordsButton, ""},
        {"wordsRunOverByOtherWords",
         R"({"name": "caption", "x": 100, "y": 118, "art": [{"text": "a caption", "box": [0, 0, 120, 20], "size": 14, "hit": false}]})",
         100, kWordsButton, "run over by \"a caption\""},
        {"wordsBesideOtherWords",
         R"({"name": "caption", "x": 100, "y": 170, "art": [{"text": "a caption", "box": [0, 0, 120, 20], "size": 14, "hit": false}]})",
         100, kWordsButton, ""},
        {"scrolledOutUnderPlainArtThatTakesItsTaps",
         R"({"name": "foot", "x": 730, "y": 90, "art": [{"rect": [0, 0, 70, 80], "fill": "#202020"}]})", 740,
         kWordsButton, ""},
        {"offTheEdgeAndCoveredByAnotherButton",
         R"({"name": "other", "class": "Other", "x": 730, "y": 90})", 740, kWordsButton, "stands off the stage"},
        {"noWords", "", 100, kBareButton, "shows no picture and no words of its own"},
        {"aPictureShowsWhatItIs", "", 100, kPictureButton, ""},
        {"wordsUnderAPicture",
         R"({"name": "decor", "x": 130, "y": 110, "art": [{"image": "lamp.svg", "box": [0, 0, 60, 30]}]})", 100,
         kWordsButton, "under the art of decor"},
        {"inputHeldBack", "", 100, kBareButton, "", true},
    };
}

class StageCheck : public ::testing::TestWithParam<StageCase> {};

TEST_P(StageCheck, FindsWhatAPlayerWouldFindWrong) {
    const StageCase& c = GetParam();
    std::string others = *c.others ? std::string(", ") + c.others : "";
    // The stage's own rect has hit off, so it takes no taps meant for the button. The class Other
    // is defined in each case but placed in just one.
    std::string json = R"({"classes": [{"name": "Stage", "art": [{"rect": [0, 0, 800, 480], "hit": false}], "children": [
        {"name": "button", "x": )" + std::to_string(c.buttonX) + R"(, "y": 100, "art": )" + c.buttonArt + "}" +
                       others + R"(]}, {"name": "Other", "art": [{"rect": [0, 0, 70, 80], "fill": "#202020"},
        {"text": "other", "box": [0, 0, 70, 20], "size": 14}]}]})";
    ContentLibrary lib;
    lib.setArtDirectory(artDirectory());
    lib.loadText(json, "stage.json");
    lib.validate();
    Scene scene{lib};
    Clip& stage = scene.start("Stage");
    stage.mouseChildren = !c.holdInput;
    // Having a handler is what arms a clip; it can stay empty because the check asks hitTest and
    // fires no taps.
    stage.need("button").onClick = [](Clip&) {};
    if (Clip* other = stage.child("other")) other->onClick = [](Clip&) {};
    auto problems = stageProblems(scene, stage);
    std::string all;
    for (auto& p : problems) all += p + "\n";
    // An empty text is found in any string, so these cases need their own check that nothing was
    // reported.
    if (!*c.expected) {
        EXPECT_TRUE(problems.empty()) << all;
        return;
    }
    EXPECT_NE(all.find(c.expected), std::string::npos) << all;
    // A backward search from position 0 can match only at the start, so the first fault must begin
    // with the button's path.
    EXPECT_EQ(problems[0].rfind("button", 0), 0u) << "names the clip: " << all;
}

INSTANTIATE_TEST_SUITE_P(Cases, StageCheck, ::testing::ValuesIn(stageCases()),
                         [](const auto& row) { return std::string(row.param.name); });

// What the open close-up covers of the wall behind it is left alone; what it
// holds counts even when nothing reaches it.
TEST(StageCheckOpen, CoveredOnPurposeBehindTheOpenCloseUpButNotInsideIt) {
    ContentLibrary lib;
    // The close-up's art spans x 96 to 800, y 70 to 378, and so covers wall_spot. Inside it the
    // lid, x 290 to 430, y 190 to 270, is drawn after inner and hides all of its x 300 to 420, y
    // 200 to 260.
    lib.loadText(R"({"classes": [{"name": "Stage", "children": [
        {"name": "wall_spot", "x": 100, "y": 100, "art": [{"rect": [0, 0, 120, 60]},
                                                        {"text": "wall spot", "box": [0, 20, 120, 20], "size": 14}]},
        {"name": "closeup", "art": [{"rect": [96, 70, 704, 308], "fill": "#202020"}], "children": [
          {"name": "inner", "x": 300, "y": 200, "art": [{"rect": [0, 0, 120, 60]},
                                                      {"text": "inner", "box": [0, 20, 120, 20], "size": 14}]},
          {"name": "lid", "x": 290, "y": 190, "art": [{"rect": [0, 0, 140, 80], "fill": "#303030"}]}]}]}]})",
                 "stage.json");
    lib.validate();
    Scene scene{lib};
    Clip& stage = scene.start("Stage");
    stage.need("wall_spot").onClick = [](Clip&) {};
    stage.find("closeup/inner")->onClick = [](Clip&) {};
    auto problems = stageProblems(scene, stage.need("closeup"));
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(problems.empty());
    for (auto& p : problems) EXPECT_EQ(p.rfind("closeup/inner", 0), 0u) << p;
}

}  // namespace
}  // namespace kh::test
