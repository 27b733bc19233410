// Pictures in content: the SVG subset every renderer draws alike, load
// errors that name the file and the class, and the art set as a whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/content.h"
#include "platform/svg_rules.h"

namespace kh {
namespace {

namespace fs = std::filesystem;

// Wraps the body in a root element that keeps to the rules by default, so that a case can break
// just one of them. The size argument replaces viewBox, width and height together.
std::string svg(const std::string& body, const std::string& size = R"~(viewBox="0 0 40 20" width="40" height="20")~") {
    return R"~(<svg xmlns="http://www.w3.org/2000/svg" )~" + size + ">" + body + "</svg>";
}

// Defines gradient "g" in absolute user-space coordinates for bodies that fill with url(#g). The ~
// in the raw string delimiters is needed because text such as url(#g)" holds the )" that would end
// a plain raw string.
const std::string kGradient =
    R"~(<defs><linearGradient id="g" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="40" y2="0">)~"
    R"~(<stop offset="0" stop-color="#5a3a20"/><stop offset="1" stop-color="#f0d890"/></linearGradient></defs>)~";

TEST(SvgRules, ThePicturesEveryRendererDrawsAlikePassAndTheOthersSayWhy) {
    struct Case {
        const char* name;
        std::string text;
        const char* problem;  // empty: keeps to the rules
    };
    // Cases expected to pass must keep the default 40 by 20 size, since the loop checks those
    // numbers for each of them. The first also shows that an XML declaration and a comment may
    // come before the root.
    const Case cases[] = {
        {"shapes, groups and a gradient",
         "<?xml version=\"1.0\"?><!-- a lamp -->" +
             svg(kGradient + R"~(<g transform="translate(2 2)"><rect x="0" y="0" width="10" height="10" fill="url(#g)"/>)~"
                             R"~(<path d="M0 0L5 5" stroke="#2a1c10" style="stroke-width:2"/></g>)~"),
         ""},
        {"text vanishes in the window", svg("<text x=\"1\" y=\"10\">hi</text>"), "element <text>"},
        {"use vanishes in the window", svg("<use href=\"#a\"/>"), "element <use>"},
        {"style sheets", svg("<style>rect{fill:red}</style>"), "element <style>"},
        {"filters", svg("<filter id=\"f\"/>"), "element <filter>"},
        {"bounding-box gradient is flat in the window",
         svg(R"~(<linearGradient id="g" x1="0" x2="1"><stop offset="0"/></linearGradient><rect width="4" height="4" fill="url(#g)"/>)~"),
         "gradientUnits"},
        {"relative gradient coordinates",
         svg(R"~(<radialGradient id="g" gradientUnits="userSpaceOnUse" cx="50%" cy="5" r="4"/>)~"), "absolute"},
        {"gradient transforms", svg(R"~(<linearGradient id="g" gradientUnits="userSpaceOnUse" gradientTransform="rotate(9)"/>)~"),
         "gradientTransform"},
        {"a gradient borrowed from another", svg(kGradient + R"~(<linearGradient id="h" gradientUnits="userSpaceOnUse" href="#g"/>)~"),
         "href"},
        {"see-through gradient fill", svg(kGradient + R"~(<rect width="4" height="4" fill="url(#g)" fill-opacity="0.5"/>)~"),
         "fill-opacity on a gradient fill"},
        {"see-through gradient stroke in a style",
         svg(kGradient + R"~(<rect width="4" height="4" style="stroke:url(#g);stroke-opacity:0.5"/>)~"), "stroke-opacity"},
        {"see-through flat fill is fine", svg(R"~(<rect width="4" height="4" fill="#2a1c10" fill-opacity="0.5"/>)~"), ""},
        {"a fill naming no gradient", svg(R"~(<rect width="4" height="4" fill="url(#nowhere)"/>)~"), "names no gradient"},
        {"a fill from another file", svg(R"~(<rect width="4" height="4" fill="url(other.svg#g)"/>)~"), "only references"},
        {"no viewBox", R"~(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"></svg>)~", "viewBox"},
        {"viewBox off the origin", svg("", R"~(viewBox="5 0 40 20" width="40" height="20")~"), "0 0 W H"},
        {"size unlike the viewBox", svg("", R"~(viewBox="0 0 40 20" width="80" height="20")~"), "width and height"},
        {"not SVG at all", "<html><body/></html>", "start with <svg>"},
        {"cut off", R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4" width="4" height="4"><rect x="1)~", "unclosed"},
        {"a DOCTYPE", "<!DOCTYPE svg>" + svg(""), "DOCTYPE"},
        {"empty file", "", "no SVG element"},
    };
    for (const Case& c : cases) {
        SvgFacts facts;
        // Returns an empty string when the text keeps to the rules, otherwise the problem; the
        // picture's size comes back through facts.
        std::string problem = svgRuleBreak(c.text, facts);
        if (!*c.problem) {
            EXPECT_EQ(problem, "") << c.name;
            EXPECT_EQ(facts.width, 40) << c.name;
            EXPECT_EQ(facts.height, 20) << c.name;
        } else {
            // Only a piece of the message is compared, so the wording around it can change without
            // breaking the case.
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": said \"" << problem << "\"";
        }
    }
}

class PictureContent : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // directories.
        dir = fs::temp_directory_path() / ("keyhole-pictures-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left; a directory that does
        // not exist is no error.
        fs::remove_all(dir);
        // Image names in the content are relative to art, so this folder is where "hall/lamp.svg"
        // is looked up.
        fs::create_directories(dir / "art" / "hall");
        write("art/hall/lamp.svg", svg(kGradient + R"~(<rect width="40" height="20" fill="url(#g)"/>)~"));
        write("art/hall/broken.svg", svg("<text>lamp</text>"));
    }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // anything loads it. An existing file is overwritten, and its directory must already exist.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    // Loads one content file placing the given shape in class Lamp; returns the error or "".
    std::string load(const std::string& shape) {
        // The same file is rewritten on each call, so the directory holds one definition of Lamp
        // however often a test loads.
        write("10_lamp.json", R"~({"classes": [{"name": "Lamp", "art": [)~" + shape + "]}]}");
        try {
            // A new library for each call, so that nothing from an earlier load remains in it.
            ContentLibrary lib;
            lib.loadDirectory(dir.string());
            // Copied out because the library is destroyed on return. When loading fails this line
            // is not reached and loaded keeps its former value, so callers check the result first.
            loaded = lib.find("Lamp")->art.at(0).shapes.at(0);
            return "";
        } catch (const ContentError& e) {
            return e.what();
        }
    }
    fs::path dir;
    Shape loaded;
};

TEST_F(PictureContent, APlacedPictureKnowsItsFileBoxAndSizeAndTakesNoTapsUnlessAsked) {
    ASSERT_EQ(load(R"~({"image": "hall/lamp.svg", "box": [10, 20, 80, 40]})~"), "");
    EXPECT_EQ(loaded.kind, Shape::Kind::Image);
    EXPECT_EQ(loaded.image, "hall/lamp.svg");
    EXPECT_EQ(loaded.x, 10);
    EXPECT_EQ(loaded.w, 80);
    // The picture's own size, 40 by 20, is kept apart from the box it is placed in, here 80 by 40.
    EXPECT_EQ(loaded.imageWidth, 40);
    EXPECT_EQ(loaded.imageHeight, 20);
    EXPECT_FALSE(loaded.hit);
    ASSERT_EQ(load(R"~({"image": "hall/lamp.svg", "box": [0, 0, 8, 4], "hit": true})~"), "");
    EXPECT_TRUE(loaded.hit);
}

TEST_F(PictureContent, ABadPictureIsOneLineNamingTheFileTheClassAndWhat) {
    struct Case {
        const char* shape;
        const char* says;
    };
    // The fixture writes neither ../secret.svg nor hall/lamp.png, yet the expected complaint is
    // about the name and not about a missing file.
    const Case cases[] = {
        {R"~({"image": "hall/missing.svg", "box": [0, 0, 8, 4]})~", "hall/missing.svg: missing or unreadable"},
        {R"~({"image": "hall/broken.svg", "box": [0, 0, 8, 4]})~", "hall/broken.svg: line 1: element <text>"},
        {R"~({"image": "../secret.svg", "box": [0, 0, 8, 4]})~", "not a plain .svg name"},
        {R"~({"image": "/etc/passwd.svg", "box": [0, 0, 8, 4]})~", "not a plain .svg name"},
        {R"~({"image": "hall/lamp.png", "box": [0, 0, 8, 4]})~", "not a plain .svg name"},
        {R"~({"image": "hall/lamp.svg"})~", "needs \"box\""},
        {R"~({"image": "hall/lamp.svg", "box": [0, 0, 0, 4]})~", "positive size"},
    };
    for (const Case& c : cases) {
        std::string err = load(c.shape);
        // The content file and the class must be named whatever the fault, so the prefix is
        // checked apart from the piece that differs by case.
        EXPECT_NE(err.find("10_lamp.json: class Lamp: "), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.shape << " said: " << err;
        EXPECT_EQ(err.find('\n'), std::string::npos) << err;
    }
}

TEST(PictureIndex, ABuildThatShipsItsPicturesBesideTheContentChecksNamesAgainstItsList) {
    ContentLibrary lib;
    // Must come before loadText, which checks the names against this list. No picture file is read
    // here: the 40 by 20 found below comes from the index.
    lib.usePictureIndex({{"hall/lamp.svg", {40, 20}}});
    lib.loadText(R"~({"classes": [{"name": "Lamp", "art": [{"image": "hall/lamp.svg", "box": [0, 0, 8, 4]}]}]})~", "a.json");
    const Shape& s = lib.get("Lamp").art.at(0).shapes.at(0);
    EXPECT_EQ(s.imageWidth, 40);
    EXPECT_EQ(s.imageHeight, 20);
    EXPECT_EQ(lib.pictures(), std::vector<std::string>{"hall/lamp.svg"});
    // Caught by hand instead of with EXPECT_THROW because the message is examined too; ADD_FAILURE
    // covers the case where nothing is thrown.
    try {
        lib.loadText(R"~({"classes": [{"name": "Lost", "art": [{"image": "hall/lost.svg", "box": [0, 0, 8, 4]}]}]})~", "b.json");
        ADD_FAILURE() << "a picture the build does not ship was taken";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("b.json: class Lost: picture hall/lost.svg: not among the pictures"),
                  std::string::npos)
            << e.what();
    }
}

// The game's own art: every file keeps to the rules, is placed by the
// content, and is no copy of another file.
TEST(ArtSet, EveryPictureKeepsToTheRulesIsPlacedAndIsNoCopy) {
    std::string contentDir = defaultContentDir();
    ContentLibrary lib;
    lib.loadDirectory(contentDir);  // loading checks every placed picture
    std::set<std::string> placed;
    for (auto& p : lib.pictures()) placed.insert(p);
    std::map<std::string, std::string> byBytes;
    fs::path art = fs::path(contentDir) / "art";
    // Comes after the load, so the content is still checked when there is no art folder.
    // GTEST_SKIP returns from the test at once.
    if (!fs::exists(art)) GTEST_SKIP() << "no art yet";
    for (auto& e : fs::recursive_directory_iterator(art)) {
        if (!e.is_regular_file() || e.path().extension() != ".svg") continue;
        // generic_string gives forward slashes on every platform, matching names as the content
        // writes them, such as "hall/lamp.svg".
        std::string rel = fs::relative(e.path(), art).generic_string();
        // Binary mode keeps line endings as they are, so the copy check compares the exact bytes.
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        SvgFacts facts;
        // Checked here as well because loading looks only at placed pictures; a file placed
        // nowhere would otherwise be reported for that alone.
        EXPECT_EQ(svgRuleBreak(ss.str(), facts), "") << rel;
        EXPECT_TRUE(placed.count(rel)) << rel << " is placed nowhere in the content";
        // emplace leaves an existing entry alone, so for a repeated content fresh is false and
        // it->second names the file met first. Files that differ by a single space do not count as
        // copies.
        auto [it, fresh] = byBytes.emplace(ss.str(), rel);
        EXPECT_TRUE(fresh) << rel << " is a copy of " << it->second << ": place one file twice instead";
    }
}

}  // namespace
}  // namespace kh
