// No word of ours on screen: what the player reads belongs to the house (a
// name on a box, a note, a number engraved on a plate, the digits of a dial,
// the clock) and never to the people who made it: no class or clip name, no
// hotspot tag, no item number, no "Close-up N" or "holds: ...", no note in
// brackets such as "(take 29)" or "(tap)", no advert where none can show, and
// no label that gives away an answer. Checked on every screen the walkthrough
// passes through and the shell's own screens, and on every text the content
// can draw.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "display/display_list.h"
#include "headless/session.h"
#include "platform/content.h"
#include "platform/sim_ads.h"
#include "stage_check.h"

namespace kh::test {
namespace {

struct Forbidden {
    const char* what;
    std::regex pattern;
};

// Each kind of developer word, with the pattern that finds it.
const std::vector<Forbidden>& forbidden() {
    using R = std::regex;
    static const std::vector<Forbidden> all{
        // Symbol23_56, RoomView1_m1, ItemIcon29, Panel1, d1, m4, pt2, md10
        {"a class, clip or hotspot name", R(R"(\b[A-Za-z]+\d)")},
        {"a name joined by an underscore", R(R"([A-Za-z0-9]_|_[A-Za-z0-9])")},
        {"a name in camel case", R(R"(\b[a-z]+[A-Z]|\b[A-Z][a-z]+[A-Z])")},
        {"a close-up's number or what it is", R(R"(close-up\s*\d|this close-up)", R::icase)},
        {"what a close-up holds", R(R"(\bholds:)", R::icase)},
        // (take 29), (use glass lens), (tap), (pressed), (page 4), (hotspot d3)
        {"a note in brackets", R(R"([()\[\]])")},
        // "29 ledger page", "10  folded note"; a die face ("5 pips") is the world's
        {"an item number before its name", R(R"(^\s*\d+\s+(?!pips?\b)[A-Za-z])")},
        {"a numbered part", R(R"(\b(dial|switch|door|hole|row|column|socket|slot|button)s?\s+\d)", R::icase)},
        {"a page number", R(R"(^\s*page\s+\d+\s*$)", R::icase)},
        {"the game's own terms",
         R(R"(\b(hotspot|fixture|pickup|clue view|puzzle\s*\d|spots?[- ]\d|joined)\b)", R::icase)},
        {"an advert", R(R"(advert)", R::icase)},
        {"an answer handed over", R(R"(\b(code|answer|solution|combination)\b)", R::icase)},
    };
    return all;
}

// What kind of developer word the words carry; "" when none.
std::string faultIn(const std::string& words) {
    for (auto& f : forbidden())
        if (std::regex_search(words, f.pattern)) return f.what;
    return "";
}

// The item an icon class shows on a frame, 0 for any other class: an icon
// must not show its own item number (another number on it, like the "46"
// engraved on a brass plate, is the world's).
int itemShownBy(const std::string& className, int frame) {
    static const std::regex icon(R"(ItemIcon(\d+))");
    std::smatch m;
    if (std::regex_match(className, m, icon)) return std::stoi(m[1]);
    return className == "FlyIcon" ? frame : 0;
}

std::string itemNumberFault(const std::string& words, const std::string& className, int frame) {
    int item = itemShownBy(className, frame);
    static const std::regex bare(R"(^\s*(\d+)\s*$)");
    std::smatch m;
    if (item && std::regex_match(words, m, bare) && std::stoi(m[1]) == item) return "the item number on its icon";
    return "";
}

// The words the Android build's simulated adverts may show, drawn by their
// own classes; the desktop and browser builds show no adverts.
bool advertClass(const std::string& className) {
    return className == display::kBannerClass || className == display::kInterstitialClass;
}

TEST(NoWordsOfOurs, PatternsFindDeveloperWordsAndSpareTheWorlds) {
    struct Case {
        const char* words;
        bool ours;
    };
    const Case cases[] = {
        {"Symbol23_56", true},
        {"RoomView1_m1", true},
        {"d1", true},
        {"(hotspot d3)", true},
        {"Close-up 4: side table with diary", true},
        {"(this close-up is clue view 7)", true},
        {"holds: single pickup 29", true},
        {"(take 29)", true},
        {"(use glass lens)", true},
        {"(tap)", true},
        {"(pressed)", true},
        {"House plan  (page 4)", true},
        {"page 2", true},
        {"29 ledger page", true},
        {"10  folded note", true},
        {"dial 3", true},
        {"switch 1", true},
        {"13 joined", true},
        {"advertisement", true},
        {"Test banner advert", true},
        {"the code is 0910", true},
        {"spot-31 fixture", true},
        {"pickup_29", true},
        {"walkBtn", true},
        // The world's own words.
        {"coat stand", false},
        {"writing desk", false},
        {"46", false},
        {"0", false},
        {"5 pips", false},
        {"1 pip", false},
        {"09:10", false},
        {"8   9   _   _", false},
        {"_  _  5  2", false},
        {"Diary, page 1:", false},
        {"Behind the painting: 9 4 7 2 3", false},
        {"a label: \"in the order of the doors\"", false},
        {"servants' stair key", false},
        {"front-door key", false},
        {"KEYHOLE", false},
        {"Score", false},
        {"You escaped!", false},
        {"lid OPEN", false},
        {"X", false},
    };
    for (const Case& c : cases) EXPECT_EQ(!faultIn(c.words).empty(), c.ours) << c.words << ": " << faultIn(c.words);
    EXPECT_EQ(itemNumberFault("29", "ItemIcon29", 1), "the item number on its icon");
    EXPECT_EQ(itemNumberFault("46", "ItemIcon28", 1), "") << "the number engraved on the plate";
    EXPECT_EQ(itemNumberFault("12", "FlyIcon", 12), "the item number on its icon");
    EXPECT_EQ(itemNumberFault("12", "CountdownText", 12), "");
}

// The developer words drawn on the stage now, one line each, with the clip
// that draws them.
std::vector<std::string> wordsOfOursShown(HeadlessSession& session) {
    const Scene& scene = session.game().scene;
    display::DisplayOptions options;
    options.ads = dynamic_cast<const SimulatedAdService*>(session.adService.get());
    auto items = display::displayList(scene, options);
    auto drawer = drawers(scene, items);
    const Rect stage{0, 0, kStageWidth, kStageHeight};
    std::vector<std::string> found;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!isWords(items[i]) || !overlap(wordsOnStage(items[i]), stage, 0)) continue;
        const std::string& words = items[i].text;
        // Drawn without a clip of the scene: a simulated advert's class.
        const bool advert = !drawer[i];
        std::string fault = faultIn(words);
        if (drawer[i] && fault.empty())
            fault = itemNumberFault(words, drawer[i]->className(), drawer[i]->currentFrame());
        if (fault.empty() || (advert && session.host.os == "android" && fault == "an advert")) continue;
        std::string who = drawer[i] ? drawer[i]->path() + " [" + drawer[i]->className() + "]" : "a simulated advert";
        found.push_back("\"" + words + "\" (" + fault + "), drawn by " + who);
    }
    return found;
}

// The faults of a run, each once, with the screen it was first seen on.
class Findings {
public:
    void look(HeadlessSession& session, const std::string& when) {
        const Clip& top = session.game().scene.root();
        const std::string screen =
            "frame " + std::to_string(top.currentFrame()) + " (" + top.currentLabel() + ") " + when;
        for (auto& f : wordsOfOursShown(session))
            if (first_.emplace(f, screen).second) order_.push_back(f);
    }
    std::string report() const {
        std::ostringstream out;
        for (auto& f : order_) out << "\n  " << f << "\n      first seen on " << first_.at(f);
        return out.str();
    }
    std::size_t size() const { return order_.size(); }

private:
    std::map<std::string, std::string> first_;
    std::vector<std::string> order_;
};

SessionOptions inMemory(const std::string& os) {
    SessionOptions o;
    o.dataDir = ":memory:";
    o.os = os;
    return o;
}

void run(HeadlessSession& session, const std::string& line) {
    std::ostringstream ignored;
    ASSERT_TRUE(session.command(line, ignored)) << line;
}

// A line of a script run, or what went wrong with it.
std::string tryLine(HeadlessSession& session, const std::string& line) {
    try {
        std::ostringstream ignored;
        if (!session.command(line, ignored)) return "the game quit";
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Every line of the walkthrough that changes the picture, the final page included.
TEST(NoWordsOfOurs, NoneIsDrawnOnAnyScreenOfTheWalkthrough) {
    std::ifstream in(std::string(KEYHOLE_TEST_DATA) + "/walkthrough.keyhole");
    ASSERT_TRUE(in) << "no walkthrough";
    HeadlessSession session(inMemory("linux"));
    Findings findings;
    findings.look(session, "on the loader");
    std::uint64_t shown = display::fingerprint(display::displayList(session.game().scene));
    int line = 0, screens = 1;
    bool finished = true;
    for (std::string text; std::getline(in, text);) {
        ++line;
        if (std::string error = tryLine(session, text); !error.empty()) {
            ADD_FAILURE() << "the walkthrough stops at line " << line << ": " << text << ": " << error;
            finished = false;
            break;
        }
        const std::uint64_t now = display::fingerprint(display::displayList(session.game().scene));
        if (now == shown) continue;
        shown = now;
        ++screens;
        findings.look(session, "after line " + std::to_string(line) + ": " + text);
    }
    if (finished) {
        EXPECT_EQ(session.game().scene.root().currentLabel(), "finalpages") << "the walkthrough ends on the final page";
        EXPECT_GT(screens, 500);
    }
    EXPECT_EQ(findings.size(), 0u) << findings.report();
}

// The loader, the play page, the instructions, the menu, the no-network
// notice and the hint offer on the desktop; the exit dialog on Android.
TEST(NoWordsOfOurs, NoneIsDrawnOnTheShellScreens) {
    Findings findings;
    {
        HeadlessSession session(inMemory("linux"));
        findings.look(session, "on the loader");
        auto step = [&](const std::string& lines, const std::string& screen) {
            std::istringstream script(lines);
            for (std::string l; std::getline(script, l);) run(session, l);
            findings.look(session, "on " + screen);
        };
        step("wait 3000", "the loader, loading");
        step("wait 4000", "the play page");
        step("click play_btn\nwait 100", "the instruction page");
        step("click next_btn\nwait 100", "the first wall");
        step("press menubtn\nwait 5000", "the menu");
        step("click menubg/menuClose_btn\nnetwork off\nwait 2000", "the no-network notice");
        step("network on\nwait 1000", "the wall again");
        Clip* offer = session.game().scene.root().find("watch_vid");
        ASSERT_NE(offer, nullptr);
        offer->visible = true;  // the game itself never brings it up
        session.game().scene.root().bringToFront(*offer);
        findings.look(session, "the hint offer");
    }
    {
        HeadlessSession session(inMemory("android"));
        for (const char* l : {"wait 7000", "click play_btn", "wait 100", "click next_btn", "wait 2000", "key back",
                              "wait 900"})
            run(session, l);
        Clip* dialog = session.game().scene.root().find("ext_level");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->y, 0) << "the exit dialog is shown";
        findings.look(session, "the exit dialog on Android");
    }
    EXPECT_EQ(findings.size(), 0u) << findings.report();
}

// Every text every class can draw: its text shapes, and the words its
// children are given. The simulated adverts' classes may say "advert": only
// the Android build draws them.
TEST(NoWordsOfOurs, NoTextOfAnyClassIsOurs) {
    ContentLibrary lib;
    lib.loadDirectory(defaultContentDir());
    std::map<std::string, std::vector<std::string>> found;  // the fault, and where it stands
    auto check = [&](const std::string& words, const ClipClass& cls, int frame, const std::string& where) {
        if (words.empty()) return;
        std::string fault = faultIn(words);
        if (fault == "an advert" && advertClass(cls.name)) fault.clear();
        if (fault.empty()) fault = itemNumberFault(words, cls.name, frame);
        if (!fault.empty()) found["\"" + words + "\" (" + fault + ") in " + cls.name].push_back(where);
    };
    for (auto& entry : lib.classes()) {
        const ClipClass& cls = entry.second;  // a plain reference: the lambda below captures it
        for (auto& layer : cls.art)
            for (auto& shape : layer.shapes)
                if (shape.kind == Shape::Kind::Text)
                    check(shape.text, cls, layer.from,
                          " on frames " + std::to_string(layer.from) + "-" +
                              (layer.to == INT_MAX ? std::string("end") : std::to_string(layer.to)));
        std::function<void(const std::string&, const std::map<std::string, ChildOverride>&)> overrides =
            [&](const std::string& path, const std::map<std::string, ChildOverride>& os) {
                for (auto& [child, o] : os) {
                    if (o.text) check(*o.text, cls, 1, ", given to " + path + "/" + child);
                    overrides(path + "/" + child, o.children);
                }
            };
        for (auto& def : cls.children) {
            check(def.text, cls, def.from, ", given to its child " + def.name);
            overrides(def.name, def.overrides);
        }
    }
    std::ostringstream all;
    for (auto& [fault, where] : found) {
        all << "\n  " << fault << where.front();
        if (where.size() > 1) all << " and " << where.size() - 1 << " more";
    }
    EXPECT_TRUE(found.empty()) << found.size() << " texts of ours:" << all.str();
}

}  // namespace
}  // namespace kh::test
