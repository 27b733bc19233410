// The hint page: its content, the page the build writes from it, the
// addresses the openers take, and the hint button through the real program.
#include "platform/hint_page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/content.h"
#include "run_binary.h"

namespace kh::test {
namespace {

// Reads in binary mode so the bytes can be compared exactly with generated text. A file that
// cannot be opened gives an empty string, so callers check for that first.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The page's own escaping, for finding the content's texts in it.
std::string html(const std::string& text) {
    std::string out;
    // Works on one character at a time, so the ampersand of an entity just written is not escaped
    // again: "a<b" becomes "a&lt;b", not "a&amp;lt;b".
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else if (c == '\'') out += "&#39;";
        else out += c;
    }
    return out;
}

const ContentLibrary& gameContent() {
    // The content is loaded on the first call and shared by the later ones. The reference stays
    // valid because the library is static.
    static const ContentLibrary lib = [] {
        ContentLibrary l;
        l.loadDirectory(defaultContentDir());
        return l;
    }();
    return lib;
}

// The sections of a page, one per puzzle, in page order.
struct Section {
    // The number from the section's data-puzzle attribute, or 0 when it has none, which matches no
    // valid puzzle.
    int puzzle;
    std::string body;
};

// Cuts the page at each opening puzzle tag. A section runs up to the next such tag, and the last
// one runs to the end of the page, so it also holds whatever follows the puzzles.
std::vector<Section> sections(const std::string& page) {
    std::vector<Section> out;
    const std::string open = "<details class=\"puzzle\"", mark = "data-puzzle=\"";
    for (std::size_t at = page.find(open); at != std::string::npos;) {
        // Starts one character further on, or the search would find the current tag again and the
        // loop would not advance.
        const std::size_t next = page.find(open, at + 1);
        const std::string body = page.substr(at, next == std::string::npos ? std::string::npos : next - at);
        const std::size_t n = body.find(mark);
        // std::stoi stops at the first character that is not a digit, so the rest of the body does
        // no harm: data-puzzle="13" gives 13.
        out.push_back({n == std::string::npos ? 0 : std::stoi(body.substr(n + mark.size())), body});
        at = next;
    }
    return out;
}

TEST(HintContent, EveryPuzzleOnceWithEveryStepInTheWalkthroughsOrder) {
    const auto& hints = gameContent().hints();
    std::vector<int> order;
    for (const PuzzleHint& h : hints) order.push_back(h.puzzle);
    // The order the walkthrough solves them in.
    EXPECT_EQ(order, (std::vector<int>{1, 4, 2, 3, 7, 13, 11, 12, 5, 14, 6, 8, 17, 9, 10, 15, 16}));
    for (const PuzzleHint& h : hints) {
        // Each step says more than the one before; none is a copy of another.
        EXPECT_NE(h.nudge, h.hint) << h.title;
        EXPECT_NE(h.hint, h.answer) << h.title;
    }
}

TEST(HintContent, LoaderRefusesABadHintsSectionWithOneLine) {
    // The valid fields without the puzzle number. Cases put their own number or an extra field in
    // front, so just one thing is wrong in each.
    const std::string good = R"("room": "Hall", "title": "A safe", "nudge": "n", "hint": "h", "answer": "a")";
    struct Case {
        const char* what;
        std::string doc;
        std::string error;
    };
    // Hints are counted from 1, and some messages add the puzzle number in brackets. Puzzle 18 is
    // one past the upper limit, and a nudge of a single space counts as empty.
    const Case cases[] = {
        {"not a list", R"({"hints": {}})", "t.json: \"hints\" must be a list"},
        {"not an object", R"({"hints": [3]})", "t.json: hint 1: a hint must be an object"},
        {"no puzzle", "{\"hints\": [{" + good + "}]}", "t.json: hint 1: needs \"puzzle\", a puzzle number"},
        {"puzzle out of range", "{\"hints\": [{\"puzzle\": 18, " + good + "}]}",
         "t.json: hint 1: puzzle 18 is not one of 1 to 17"},
        {"a step missing", R"({"hints": [{"puzzle": 2, "room": "Hall", "title": "A safe", "nudge": "n", "hint": "h"}]})",
         "t.json: hint 1 (puzzle 2): needs \"answer\", a text"},
        {"an empty step", R"({"hints": [{"puzzle": 2, "room": "Hall", "title": "A safe", "nudge": " ", "hint": "h", "answer": "a"}]})",
         "t.json: hint 1 (puzzle 2): \"nudge\" is empty"},
        {"an unknown field", "{\"hints\": [{\"puzzle\": 2, \"clip\": \"x\", " + good + "}]}",
         "t.json: hint 1: unknown field \"clip\""},
        {"a puzzle twice", "{\"hints\": [{\"puzzle\": 2, " + good + "}, {\"puzzle\": 2, " + good + "}]}",
         "t.json: hint 2 (puzzle 2): puzzle 2 has a hint already"},
    };
    for (const Case& c : cases) {
        // Each case gets a new library, so a hint left by one case cannot count as a duplicate in
        // the next.
        ContentLibrary lib;
        try {
            lib.loadText(c.doc, "t.json");
            // Reached only when nothing was thrown. The failure is recorded without leaving the
            // test, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const ContentError& e) {
            EXPECT_EQ(std::string(e.what()), c.error) << c.what;
        }
    }
    ContentLibrary lib;
    // The accepted counterpart: an extra key beside the hints list is allowed, and a document
    // without classes loads and leaves the class list empty.
    lib.loadText("{\"note\": \"x\", \"hints\": [{\"puzzle\": 3, " + good + "}]}", "t.json");
    ASSERT_EQ(lib.hints().size(), 1u);
    EXPECT_EQ(lib.hints()[0].puzzle, 3);
    EXPECT_EQ(lib.hints()[0].answer, "a");
    EXPECT_TRUE(lib.classes().empty());
}

TEST(HintPage, TheBuiltPageIsTheContentsEveryPuzzleInOrderWithItsThreeSteps) {
    const std::string built = readFile(hintDirectory() + "/" + kHintPageName);
    ASSERT_FALSE(built.empty()) << "the build writes " << hintDirectory() << "/" << kHintPageName;
    const auto& hints = gameContent().hints();
    // Compares the page on disk byte for byte with one generated now from the same content. The
    // checks after it then examine the structure of that page.
    EXPECT_EQ(built, hintPageHtml(hints)) << "the built page is behind the content: rebuild";
    const auto found = sections(built);
    ASSERT_EQ(found.size(), hints.size());
    // The loader refuses repeated puzzles and numbers outside its range, so a count equal to the
    // maximum means that no puzzle is left out.
    ASSERT_EQ(found.size(), static_cast<std::size_t>(kPuzzleHintMax));
    for (std::size_t i = 0; i < hints.size(); ++i) {
        const PuzzleHint& h = hints[i];
        const std::string& body = found[i].body;
        EXPECT_EQ(found[i].puzzle, h.puzzle) << "section " << i + 1;
        EXPECT_NE(body.find("id=\"puzzle-" + std::to_string(h.puzzle) + "\""), std::string::npos) << h.title;
        EXPECT_NE(body.find("<span class=\"room\">" + html(h.room) + "</span>"), std::string::npos) << h.title;
        EXPECT_NE(body.find("<span class=\"title\">" + html(h.title) + "</span>"), std::string::npos) << h.title;
        // The three steps, each folded away until asked for, in this order.
        std::size_t at = 0;
        // The first element names std::pair so that the list's type can be deduced; the plain
        // braces after it convert to the same type.
        for (auto [cls, text] : {std::pair{"nudge", &h.nudge}, {"hint", &h.hint}, {"answer", &h.answer}}) {
            const std::string step = std::string("<details class=\"step ") + cls + "\"><summary>";
            // The search starts behind the previous step's tag, so steps in the wrong order are
            // not found and the test stops here.
            const std::size_t s = body.find(step, at);
            ASSERT_NE(s, std::string::npos) << h.title << ": " << cls;
            // Includes the closing tags, so the step's text must fill the whole paragraph and not
            // just begin it.
            const std::size_t p = body.find("</summary><p>" + html(*text) + "</p></details>", s);
            EXPECT_NE(p, std::string::npos) << h.title << ": " << cls;
            at = s + step.size();
        }
        // Visits every details tag in the section, the puzzle's own included, and looks only at
        // the text before its closing bracket. The word "open" in a hint's text therefore cannot
        // trip the check.
        for (std::size_t tag = body.find("<details"); tag != std::string::npos; tag = body.find("<details", tag + 1))
            EXPECT_EQ(body.substr(tag, body.find('>', tag) - tag).find(" open"), std::string::npos)
                << h.title << ": the page opens a puzzle only by its script";
    }
}

TEST(HintPage, TextIsEscapedAndTheFragmentListsTheSolvedPuzzles) {
    // One made-up hint carries all the characters that need escaping, spread over the room, the
    // title and the nudge.
    const std::string page = hintPageHtml({{2, "Hall & <stairs>", "The \"safe\"", "it's", "b", "c"}});
    EXPECT_NE(page.find("Hall &amp; &lt;stairs&gt;"), std::string::npos);
    EXPECT_NE(page.find("The &quot;safe&quot;"), std::string::npos);
    EXPECT_NE(page.find("it&#39;s"), std::string::npos);
    EXPECT_EQ(page.find("<stairs>"), std::string::npos);

    // Without solved puzzles the address stays as it is, with no empty fragment added.
    EXPECT_EQ(withSolvedPuzzles("hints.html", {}), "hints.html");
    EXPECT_EQ(withSolvedPuzzles("hints.html", {1}), "hints.html#solved=1");
    EXPECT_EQ(withSolvedPuzzles("file:///a/hints.html", {1, 3, 16}), "file:///a/hints.html#solved=1,3,16");
    // The planner's next puzzle comes first; without one, the old fragment.
    EXPECT_EQ(withNextStep("hints.html", 7, {1, 3}), "hints.html#next=7&solved=1,3");
    EXPECT_EQ(withNextStep("hints.html", 7, {}), "hints.html#next=7");
    // A next puzzle of 0 stands for none, and the result is then the same as from
    // withSolvedPuzzles.
    EXPECT_EQ(withNextStep("hints.html", 0, {1}), "hints.html#solved=1");
    EXPECT_TRUE(isHintPageAddress("hints.html#next=7&solved=1,3", ""));
    // An empty directory gives the relative address used in the browser. An absolute one gives a
    // file address with its spaces written as %20.
    EXPECT_EQ(hintPageAddress(""), "hints.html");
    EXPECT_EQ(hintPageAddress("/opt/key hole/hints"), "file:///opt/key%20hole/hints/hints.html");
    // Both calls use their default directory here: the address the program builds for itself must
    // pass its own check.
    EXPECT_TRUE(isOpenableAddress(hintPageAddress())) << hintPageAddress();
}

TEST(HintPage, OpenersTakeWebAddressesAndTheGamesOwnPagesOnly) {
    // The folder name has a space in it, so the escaped addresses below match only after decoding.
    const std::string desk = "/opt/key hole/hints";
    struct Case {
        std::string url;
        // The expected answers for the same address: desktop with the hint folder given, browser
        // with an empty one.
        bool desktop, browser;
    };
    // Several refused addresses lie close to a good one. The folder hintsx begins with the right
    // name but is another folder, %2e%2e turns into .. when decoded, and %2 is an escape cut
    // short. A relative page name is accepted only in the browser, a file address only on the
    // desktop.
    const Case cases[] = {
        {"https://example.com/help", true, true},
        {"http://example.com/", true, true},
        {"file:///opt/key%20hole/hints/hints.html", true, false},
        {"file:///opt/key%20hole/hints/hints.html#solved=1,3,16", true, false},
        {"file:///opt/key%20hole/hints/more/other.html", true, false},
        {"hints.html", false, true},
        {"hints.html#solved=1,2", false, true},
        // Other files and folders.
        {"file:///etc/passwd", false, false},
        {"file:///opt/key%20hole/hints/notes.txt", false, false},
        {"file:///opt/key%20hole/hints/../secret.html", false, false},
        {"file:///opt/key%20hole/hints/%2e%2e/secret.html", false, false},
        {"file:///opt/key%20hole/hints//hints.html", false, false},
        {"file:///opt/key%20hole/hints", false, false},
        {"file:///opt/key%20hole/hintsx/hints.html", false, false},
        {"file:///opt/key hole/hints/hints.html?x=1", false, false},
        {"file:///opt/key%20hole/hints/hints.html#x<script>", false, false},
        {"file:///opt/key%20hole/hints/hints%00.html", false, false},
        {"file:///opt/key%2", false, false},
        {"file://host/opt/key%20hole/hints/hints.html", false, false},
        {"other.html", false, false},
        {"hints.html#\"onload", false, false},
        {"/hints.html", false, false},
        // Other schemes and things that are no address.
        {"javascript:alert(1)", false, false},
        {"mailto:a@b.c", false, false},
        {"ftp://example.com/", false, false},
        {"-h", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isOpenableAddress(c.url, desk), c.desktop) << "desktop: " << c.url;
        EXPECT_EQ(isOpenableAddress(c.url, ""), c.browser) << "browser: " << c.url;
    }
}

// Up to the mantel safe and through its lock (puzzle 1), by the walkthrough's
// steps: the diary page, two Right arrows, the dials.
const char* kSolveMantelSafe =
    "click holder/dor/d4\nwait 100\nclick holder/dor/m4/clue_1_2/mc\nwait 500\nclick holder/Down_btn\n"
    "press Right_btn\nwait 100\npress Right_btn\nwait 100\n"
    "click holder/dor/d1\nwait 100\nclick holder/dor/m1/puzzle_1/rc\n"
    "click holder/dor/m1/puzzle_1/d2\nclick holder/dor/m1/puzzle_1/d2\nclick holder/dor/m1/puzzle_1/d2\n"
    "click holder/dor/m1/puzzle_1/d2\nclick holder/dor/m1/puzzle_1/d2\nclick holder/dor/m1/puzzle_1/d2\n"
    "click holder/dor/m1/puzzle_1/d2\nclick holder/dor/m1/puzzle_1/d2\nclick holder/dor/m1/puzzle_1/d2\n"
    "click holder/dor/m1/puzzle_1/d3\nwait 1300\npress holder/dor/m1/puzzle_1/pt2\nwait 500\n"
    "click holder/Down_btn\nwait 100\n";

TEST(HintButton, OpensTheHintPageAtTheFirstOpenPuzzleAndDumpShowsEachAddressOnce) {
    // Five dumps mark the stages: before the button, after its first click, after the safe is
    // solved, after the second click, and once more with nothing in between.
    const std::string script = std::string(kToMain) + "wait 100\ndump\nclick walk_btn\nwait 100\ndump\n" +
                               kSolveMantelSafe + "dump\nclick walk_btn\nwait 100\ndump\ndump\n";
    auto r = runKeyhole({"--headless", "--script", "-", "--data-dir", ":memory:"}, script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto dumps = printedLines(r.out);
    ASSERT_EQ(dumps.size(), 5u) << r.out;
    // Taken from the same function with its default directory, so the expected address fits
    // whatever folder this build uses.
    const std::string page = hintPageAddress();
    using List = std::vector<std::string>;
    EXPECT_EQ(dumps[0]["urls_opened"].get<List>(), List{}) << "nothing opened before the button";
    // A new game on the front door: the way out starts with the diary, the
    // clue of the mantel safe, so the page opens there.
    EXPECT_EQ(dumps[1]["urls_opened"].get<List>(), List{page + "#next=1"}) << "nothing solved: the diary's puzzle";
    // Stops here if the lock steps did not work, since the addresses checked below would then
    // belong to an unsolved game.
    ASSERT_EQ(dumps[2]["MyVar"]["PuzzleArr"][1], "Done") << "the mantel safe is open";
    // The first click's address was already shown by the dump before this one, so it must not come
    // back.
    EXPECT_EQ(dumps[2]["urls_opened"].get<List>(), List{});
    ASSERT_EQ(dumps[3]["urls_opened"].size(), 1u);
    const std::string opened = dumps[3]["urls_opened"][0];
    // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
    // test.
    EXPECT_EQ(opened.rfind(page + "#next=", 0), 0u) << opened;
    EXPECT_NE(opened.find("&solved=1"), std::string::npos) << opened;
    // The trailing "&" keeps a two-digit number such as 10 from being taken for puzzle 1.
    EXPECT_EQ(opened.find("#next=1&"), std::string::npos) << "the mantel safe is done: " << opened;
    EXPECT_EQ(dumps[4]["urls_opened"].get<List>(), List{}) << "each address is shown by one dump only";
}

}  // namespace
}  // namespace kh::test
