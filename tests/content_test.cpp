// Content files are checked on load: every problem is one clear message that
// names the file and what is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/content.h"

namespace kh {
namespace {

// Puts one text through loading and validation and gives back the message of the ContentError that
// either step throws, or an empty string when both accept it. An exception of another type is not
// caught here and fails the calling test.
std::string loadError(const std::string& json) {
    // A fresh library for each call: many cases define a class A, and a shared library would
    // answer the second one with "class defined twice" in place of the problem under test.
    ContentLibrary lib;
    try {
        lib.loadText(json, "walls.json");
        // Some problems show only once the whole text is known, since a child may name a class
        // that stands later in it. Both steps share one try block, so the table need not say which
        // of them finds a problem.
        lib.validate();
    } catch (const ContentError& e) {
        return e.what();
    }
    // An empty string holds none of the expected texts, so JSON that is wrongly accepted fails its
    // case in the table below.
    return "";
}

// Runs each broken text through loadError and looks for a telling part of the message. The rest of
// the wording is free to change, but the quoted parts are fixed here, with the class and child
// names that lead to the place.
TEST(Content, ProblemsAreReportedWithFileAndPlace) {
    struct Case {
        const char* json;
        // Matched with find, so it may stand anywhere in the message. It must not be empty, as an
        // empty text is found in every string, even in the result for accepted JSON.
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
        // Rows of copies of one class.
        {R"({"classes": [{"name": "A", "children": [{"name": "d", "count": 3, "step": [5, 0], "art": []}]}]})",
         "class A, child d: copies given by \"count\" share one class"},
        {R"({"classes": [{"name": "A", "children": [{"name": "d", "class": "B", "count": 3}]}, {"name": "B"}]})",
         "class A, child d: copies given by \"count\" need \"step\""},
        {R"({"classes": [{"name": "A", "children": [{"name": "d", "class": "B", "count": 0, "step": [1, 0]}]},
                         {"name": "B"}]})",
         "class A, child d: \"count\" must be a whole number"},
        {R"({"classes": [{"name": "A", "children": [{"name": "d", "class": "B", "count": 2, "step": [1]}]}, {"name": "B"}]})",
         "class A, child d: step needs 2 numbers"},
        {R"({"classes": [{"name": "A", "children": [{"name": "d", "class": "B", "count": 4, "step": [1, 1],
                                                     "columns": 0}]}, {"name": "B"}]})",
         "class A, child d: \"columns\" must be a whole number"},
        {R"({"classes": [{"name": "A", "children": [{"name": "d", "class": "B", "step": [1, 0]}]}, {"name": "B"}]})",
         "class A, child d: \"step\" and \"columns\" place copies: they need \"count\""},
    };
    for (auto& c : cases) {
        std::string err = loadError(c.json);
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.json << "\n gave: " << err;
        // Some of the raw strings above run over two lines, so a message that quoted such an input
        // whole would fail here.
        EXPECT_EQ(err.find('\n'), std::string::npos) << "one line: " << err;
    }
}

// Wall places a Holder, and Holder places "dor" as ViewA. The override sits on Wall's child under
// the grandchild's name and puts ViewB there for this one placing, without a second Holder class.
TEST(Content, OverridesChangeTheClassOfAGrandchild) {
    ContentLibrary lib;
    lib.loadText(R"({"classes": [
        {"name": "Wall", "children": [{"name": "holder", "class": "Holder", "overrides": {"dor": {"class": "ViewB", "x": 7}}}]},
        {"name": "Holder", "children": [{"name": "dor", "class": "ViewA"}]},
        {"name": "ViewA"}, {"name": "ViewB"}]})",
                 "t.json");
    // Validation has to accept the override because Holder does place a "dor"; the table above
    // holds the opposite case, an override of a name the class does not place. Holder, ViewA and
    // ViewB are all defined after their first use, which is allowed.
    EXPECT_NO_THROW(lib.validate());
    // An override's class is optional, hence value(): it throws if the class was not stored, and
    // at() does the same if the name is not there, so either loss fails the test.
    EXPECT_EQ(lib.get("Wall").children[0].overrides.at("dor").className.value(), "ViewB");
}

// A row or grid of copies of one class: the names count up from 1 and each
// copy stands one step on, in order.
TEST(Content, ACountedChildPlacesARowOrAGridOfCopies) {
    struct Case {
        const char* child;
        std::vector<std::tuple<std::string, double, double>> placed;  // name, x, y in order
    };
    // With "columns" the copies fill a row, then start the next one. For "c", two columns and step
    // [50, 60], copy 2 stands at 330 + 50 = 380, copy 3 is back at x 330 with y 74 + 60 = 134, and
    // copy 5 opens the third row at 74 + 2 * 60 = 194. Without "columns" each copy adds the whole
    // step, so "s" goes from y 20 to 65.5. These numbers are exact in binary, so plain equality
    // works.
    const Case cases[] = {
        {R"({"name": "d", "class": "Dial", "count": 3, "x": 278, "y": 190, "step": [90, 0], "frames": 2})",
         {{"d1", 278, 190}, {"d2", 368, 190}, {"d3", 458, 190}}},
        {R"({"name": "s", "class": "Dial", "count": 2, "x": 10, "y": 20, "step": [0, 45.5]})",
         {{"s1", 10, 20}, {"s2", 10, 65.5}}},
        {R"({"name": "c", "class": "Dial", "count": 5, "columns": 2, "x": 330, "y": 74, "step": [50, 60]})",
         {{"c1", 330, 74}, {"c2", 380, 74}, {"c3", 330, 134}, {"c4", 380, 134}, {"c5", 330, 194}}},
        {R"({"name": "one", "class": "Dial", "count": 1, "x": 4, "y": 5, "step": [9, 9]})", {{"one1", 4, 5}}},
    };
    for (const auto& c : cases) {
        ContentLibrary lib;
        // The counted entry stands between two plain children, "rc" and "pt1", so the test also
        // sees that the copies take the entry's place in the order and are not added at the end.
        lib.loadText(std::string(R"({"classes": [{"name": "Dial", "frames": 4},
            {"name": "Lock", "frames": 2, "children": [{"name": "rc"}, )") + c.child + R"(, {"name": "pt1"}]}]})",
                     "locks.json");
        ASSERT_NO_THROW(lib.validate());
        const auto& kids = lib.get("Lock").children;
        // The two extra children are "rc" and "pt1". This must be an ASSERT: the lines below use
        // front(), back() and kids[i + 1], which would read past the end of a shorter list.
        ASSERT_EQ(kids.size(), c.placed.size() + 2) << c.child;
        EXPECT_EQ(kids.front().name, "rc");
        EXPECT_EQ(kids.back().name, "pt1") << "the copies stand where the entry stands among the children";
        for (std::size_t i = 0; i < c.placed.size(); ++i) {
            const ChildDef& d = kids[i + 1];
            EXPECT_EQ(d.name, std::get<0>(c.placed[i])) << c.child;
            EXPECT_EQ(d.className, "Dial");
            EXPECT_EQ(d.x, std::get<1>(c.placed[i])) << d.name;
            EXPECT_EQ(d.y, std::get<2>(c.placed[i])) << d.name;
        }
    }
    // Every other field is the same for all copies, in an extension as well.
    ContentLibrary lib;
    // The extension adds to a Wall defined in the same text, so classes have to be taken in before
    // extensions. The entry has no x or y and is not about places; it carries frames, text and
    // vars to see them repeated on both copies.
    lib.loadText(R"({"classes": [{"name": "Dial", "frames": 4}, {"name": "Wall", "frames": 3}],
        "extend": [{"class": "Wall", "children": [
            {"name": "m", "class": "Dial", "count": 2, "step": [1, 0], "frames": [2, 3], "text": "ab", "vars": {"n": 7}}]}]})",
                 "walls.json");
    const auto& kids = lib.get("Wall").children;
    ASSERT_EQ(kids.size(), 2u);
    for (const ChildDef& d : kids) {
        EXPECT_EQ(d.from, 2);
        EXPECT_EQ(d.to, 3);
        EXPECT_EQ(d.text, "ab");
        // at() throws when a copy has no "n", so a copy that lost its vars fails the test.
        EXPECT_EQ(d.vars.at("n"), 7);
    }
    EXPECT_EQ(kids[1].name, "m2");
}

// Loads the real content folder and pins a few frame counts and labels. Changing these in the
// content means changing them here too. Loading and validating are ASSERTs because the lookups
// after them mean nothing on content that was refused.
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
        // Reached only if loading returned normally. Without it, a loader that took a missing
        // folder for an empty one would pass.
        FAIL() << "no error";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/keyhole-content"), std::string::npos);
    }
}

}  // namespace
}  // namespace kh
