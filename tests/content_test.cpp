// Content files are checked on load: every problem is one clear message that
// names the file and what is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/content.h"

namespace kh {
namespace {

std::string loadError(const std::string& json) {
    ContentLibrary lib;
    try {
        lib.loadText(json, "walls.json");
        lib.validate();
    } catch (const ContentError& e) {
        return e.what();
    }
    return "";
}

TEST(Content, ProblemsAreReportedWithFileAndPlace) {
    struct Case {
        const char* json;
        const char* expected;  // part of the message
    };
    const Case cases[] = {
        {R"({"classes": [)", "walls.json: not valid JSON"},
        {R"({"clips": []})", "walls.json: expected an object"},
        {R"({"classes": [{"frames": 2}]})", "a class needs a \"name\""},
        {R"({"classes": [{"name": "A", "children": [{"name": "b", "class": "Missing"}]}]})",
         "walls.json: class A, child b: unknown class \"Missing\""},
        {R"({"classes": [{"name": "A", "frames": 2, "labels": {"x": 3}}]})", "class A: label x on frame 3 of 2"},
        {R"({"classes": [{"name": "A", "frames": 2, "children": [{"name": "b", "frames": [3, 4], "art": []}]}]})",
         "class A, child b: exists from frame 3"},
        {R"({"classes": [{"name": "A", "art": [{"rect": [0, 0, 5]}]}]})", "rect needs 4 numbers"},
        {R"({"classes": [{"name": "A", "art": [{"rect": [0, 0, 5, 5], "fill": "red"}]}]})", "bad colour \"red\""},
        {R"({"classes": [{"name": "A", "art": [{"star": [0, 0, 5, 5]}]}]})", "unknown shape"},
        {R"({"classes": [{"name": "A", "children": [{"name": "b", "class": "A"}]}]})", "contains itself"},
        {R"({"classes": [{"name": "A"}, {"name": "A"}]})", "class A: class defined twice"},
        {R"({"classes": [{"name": "A", "children": [{"name": "b", "class": "B", "overrides": {"c": {"class": "Z"}}}]},
                         {"name": "B"}]})",
         "override of \"c\", which class B does not place"},
        {R"({"extend": [{"class": "Nope", "children": []}]})", "extension of Nope: class not defined in an earlier file"},
        {R"({"classes": [{"name": "A", "colour": 3}]})", "class A: unknown field \"colour\""},
    };
    for (auto& c : cases) {
        std::string err = loadError(c.json);
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.json << "\n gave: " << err;
        EXPECT_EQ(err.find('\n'), std::string::npos) << "one line: " << err;
    }
}

TEST(Content, OverridesChangeTheClassOfAGrandchild) {
    ContentLibrary lib;
    lib.loadText(R"({"classes": [
        {"name": "Wall", "children": [{"name": "holder", "class": "Holder", "overrides": {"dor": {"class": "ViewB", "x": 7}}}]},
        {"name": "Holder", "children": [{"name": "dor", "class": "ViewA"}]},
        {"name": "ViewA"}, {"name": "ViewB"}]})",
                 "t.json");
    EXPECT_NO_THROW(lib.validate());
    EXPECT_EQ(lib.get("Wall").children[0].overrides.at("dor").className.value(), "ViewB");
}

TEST(Content, TheGamesOwnContentLoadsAndValidates) {
    ContentLibrary lib;
    ASSERT_NO_THROW(lib.loadDirectory(defaultContentDir()));
    ASSERT_NO_THROW(lib.validate());
    const ClipClass& top = lib.get("MainTimeline");
    EXPECT_EQ(top.frames, 15);
    EXPECT_EQ(top.frameOfLabel("instrcutionpage"), 3);
    EXPECT_EQ(top.frameOfLabel("finalpages"), 15);
    EXPECT_EQ(lib.get("LoaderAnimation").frames, 176);
}

TEST(Content, MissingDirectoryIsReported) {
    ContentLibrary lib;
    try {
        lib.loadDirectory("/nonexistent/keyhole-content");
        FAIL() << "no error";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/keyhole-content"), std::string::npos);
    }
}

}  // namespace
}  // namespace kh
