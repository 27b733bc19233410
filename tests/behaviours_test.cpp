// The kinds of thing content classes name, and how the game binds them when
// it is built: unknown kinds, kinds or scripts given twice, rules reaching
// their binder, and the one top-level class the game starts from.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game_fixture.h"
#include "platform/compiled_content.h"

namespace kh::test {
namespace {

// The message of the ContentError that building a game over `content` throws,
// or "" when none is thrown.
std::string buildError(const ContentLibrary& content) {
    try {
        GameHarness h("linux", content);
    } catch (const ContentError& e) {
        return e.what();
    }
    return "";
}

ContentLibrary realPlus(const std::string& json, const std::string& file) {
    ContentLibrary lib = realContent();
    lib.loadText(json, file);
    lib.validate();
    return lib;
}

}  // namespace

TEST(Behaviours, AClassNamingAnUnknownKindStopsTheGameWithOneLineNamingFileAndClass) {
    const std::string error =
        buildError(realPlus(R"({"classes": [{"name": "StrayLamp", "behaviour": "floating lamp"}]})", "stray.json"));
    ASSERT_NE(error, "") << "a class of a kind the game does not know must not pass";
    EXPECT_NE(error.find("stray.json"), std::string::npos) << error;
    EXPECT_NE(error.find("StrayLamp"), std::string::npos) << error;
    EXPECT_NE(error.find("floating lamp"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// Every kind the real content names is one the game defines, and defining
// any of them again is a fault of the game.
TEST(Behaviours, EveryKindOfTheContentIsDefinedOnceAndASecondDefinitionIsALogicError) {
    GameHarness h;
    std::set<std::string> kinds;
    for (const auto& [name, cls] : realContent().classes())
        if (!cls.behaviour.empty()) kinds.insert(cls.behaviour);
    ASSERT_TRUE(kinds.count(kTopLevelKind));
    for (const std::string& kind : kinds) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(h.game->behaviours.defines(kind));
        EXPECT_THROW(h.game->defineBehaviour(kind, [](Clip&, int) {}), std::logic_error);
    }
}

// A class bound to its kind cannot be given a second script: that would
// leave one of the two silently unused.
TEST(Behaviours, AClassGivenTwoScriptsIsAContentError) {
    GameHarness h;
    const std::string top = h.game->topClass().name;
    EXPECT_THROW(h.game->scene.registerScript(top, [] { return std::make_unique<FrameScript>([](Clip&, int) {}); }),
                 ContentError);
    try {
        h.game->scene.registerScript(top, [] { return std::make_unique<FrameScript>([](Clip&, int) {}); });
        ADD_FAILURE() << "a second script for " << top << " was taken";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find(top), std::string::npos) << e.what();
    }
}

// The binder reads each class once, when the game is built, with its own
// rules (inline child classes included); every clip of the class then runs
// what it made.
TEST(Behaviours, AClassesRulesReachItsKindsBinderOnceAndEveryClipRunsTheResult) {
    ContentLibrary lib;
    lib.loadText(R"({"classes": [
        {"name": "Shelf", "children": [
          {"name": "left", "class": "Label"},
          {"name": "right", "class": "Label"},
          {"name": "inner", "behaviour": "label", "rules": {"word": "inline"}},
          {"name": "plain", "class": "Plain"}]},
        {"name": "Label", "behaviour": "label", "rules": {"word": "brass"}},
        {"name": "Plain"}]})",
                 "labels.json");
    lib.validate();
    GameHarness h;
    std::map<std::string, std::string> wordOf;  // class -> word its binder read
    int binds = 0;
    Behaviours kinds;
    kinds.define("label", [&](Game& game, const ClipClass& cls) -> ScriptFactory {
        EXPECT_EQ(&game, h.game.get());
        ++binds;
        if (!cls.rules || !cls.rules->contains("word")) ruleError(cls, "needs a \"word\"");
        const std::string word = (*cls.rules)["word"].get<std::string>();
        wordOf[cls.name] = word;
        return [word] { return std::make_unique<FrameScript>([word](Clip& c, int) { c.text = word; }); };
    });
    Scene scene(lib);
    kinds.bindAll(*h.game, lib, scene);
    EXPECT_EQ(binds, 2) << "one binding per class, not per clip";
    EXPECT_EQ(wordOf["Label"], "brass");
    Clip& shelf = scene.start("Shelf");
    EXPECT_EQ(shelf.child("left")->text, "brass");
    EXPECT_EQ(shelf.child("right")->text, "brass");
    EXPECT_EQ(shelf.child("inner")->text, "inline");
    EXPECT_EQ(wordOf[shelf.child("inner")->className()], "inline");
    EXPECT_EQ(shelf.child("plain")->text, "") << "a class of no kind only shows itself";
}

TEST(Behaviours, ABinderRejectingItsRulesNamesFileClassAndKind) {
    ContentLibrary lib;
    lib.loadText(R"({"classes": [{"name": "Label", "behaviour": "label", "rules": {"colour": "red"}}]})",
                 "labels.json");
    GameHarness h;
    Behaviours kinds;
    kinds.define("label", [](Game&, const ClipClass& cls) -> ScriptFactory {
        if (!cls.rules->contains("word")) ruleError(cls, "needs a \"word\"");
        return nullptr;
    });
    Scene scene(lib);
    try {
        kinds.bindAll(*h.game, lib, scene);
        ADD_FAILURE() << "rules without their word were taken";
    } catch (const ContentError& e) {
        EXPECT_EQ(std::string(e.what()), "labels.json: class Label (label): needs a \"word\"");
    }
}

// Content checked when it was compiled binds each class at its first clip
// (kept for the next), or all at once when asked; the same content from JSON
// is bound whole when the game is built. An unknown kind is an error at once
// in both.
TEST(Behaviours, CompiledContentBindsAClassAtItsFirstClipJsonContentAtOnce) {
    const std::string json = R"({"classes": [
        {"name": "Shelf", "children": [
          {"name": "left", "class": "Label"}, {"name": "right", "class": "Label"}]},
        {"name": "Label", "behaviour": "label", "rules": {"word": "brass"}},
        {"name": "Spare", "behaviour": "label", "rules": {"word": "tin"}}]})";
    ContentLibrary source;
    source.loadText(json, "labels.json");
    source.validate();
    ContentLibrary compiled;
    compiled.loadCompiledBytes(CompiledContent::write(source, "/labels", {}), "/labels/content.khc", "/labels");
    ASSERT_TRUE(compiled.checkedAtBuild());
    GameHarness h;
    struct Case {
        const ContentLibrary& lib;
        int atBuild, atFirstScreen;  // binds after bindAll, after the shelf is shown
    };
    for (const Case& c : {Case{source, 2, 2}, Case{compiled, 0, 1}}) {
        SCOPED_TRACE(c.atBuild);
        int binds = 0;
        Behaviours kinds;
        kinds.define("label", [&](Game&, const ClipClass& cls) -> ScriptFactory {
            ++binds;
            const std::string word = (*cls.rules)["word"].get<std::string>();
            return [word] { return std::make_unique<FrameScript>([word](Clip& clip, int) { clip.text = word; }); };
        });
        Scene scene(c.lib);
        kinds.bindAll(*h.game, c.lib, scene);
        EXPECT_EQ(binds, c.atBuild);
        Clip& shelf = scene.start("Shelf");
        EXPECT_EQ(shelf.child("left")->text, "brass");
        EXPECT_EQ(shelf.child("right")->text, "brass");
        EXPECT_EQ(binds, c.atFirstScreen) << "one binding per class, not per clip";
        kinds.bindDeferred();
        kinds.bindDeferred();
        EXPECT_EQ(binds, 2);
        EXPECT_NE(scene.makeScript("Spare"), nullptr);
        EXPECT_EQ(binds, 2);
    }
    ContentLibrary stray;
    stray.loadText(R"({"classes": [{"name": "Lamp", "behaviour": "floating lamp"}]})", "stray.json");
    ContentLibrary strayCompiled;
    strayCompiled.loadCompiledBytes(CompiledContent::write(stray, "/stray", {}), "/stray/content.khc", "/stray");
    Behaviours none;
    Scene scene(strayCompiled);
    EXPECT_THROW(none.bindAll(*h.game, strayCompiled, scene), ContentError);
}

// The game starts from the one class of the kind "top level"; none or two is
// a one-line error naming what is wrong, found when the game is built.
TEST(TopLevel, ExactlyOneClassIsTheTopLevelElseAOneLineError) {
    struct Case {
        const char* what;
        const char* json;
        std::vector<std::string> mentioned;  // empty: no error
    };
    const Case cases[] = {
        {"one", R"({"classes": [{"name": "House", "behaviour": "top level"}, {"name": "Shed"}]})", {}},
        {"none", R"({"classes": [{"name": "House"}, {"name": "Shed"}]})", {"no class", "top level"}},
        {"two", R"({"classes": [{"name": "House", "behaviour": "top level"}, {"name": "Shed", "behaviour": "top level"}]})",
         {"top.json: class House", "top.json: class Shed", "top level"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ContentLibrary lib;
        lib.loadText(c.json, "top.json");
        if (c.mentioned.empty()) {
            EXPECT_EQ(topLevelClass(lib).name, "House");
            continue;
        }
        try {
            topLevelClass(lib);
            ADD_FAILURE() << "taken";
        } catch (const ContentError& e) {
            const std::string message = e.what();
            for (const std::string& m : c.mentioned) EXPECT_NE(message.find(m), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

TEST(TopLevel, TheGameStartsFromTheTopLevelClassAndASecondOneStopsItBeingBuilt) {
    GameHarness h;
    h.start();
    EXPECT_EQ(h.top().className(), topLevelClass(realContent()).name);
    EXPECT_EQ(h.top().className(), h.game->topClass().name);

    const std::string error = buildError(realPlus(
        R"({"classes": [{"name": "SecondHouse", "behaviour": "top level", "frames": 15}]})", "second.json"));
    EXPECT_NE(error.find("second.json: class SecondHouse"), std::string::npos) << error;
    EXPECT_NE(error.find(h.game->topClass().source), std::string::npos) << error;
}

}  // namespace kh::test

namespace kh::test {

// The clips the shell drives are of their kinds in the real content: a class
// that lost its "behaviour" would leave its clip on the stage doing nothing.
TEST(ShellKinds, TheClipsTheShellDrivesAreOfTheirKinds) {
    struct Case {
        const char* path;  // "" is the top-level clip
        const char* kind;
    };
    const Case onTheLoader[] = {
        {"", "top level"},
        {"mainloadmc", "loader animation"},
        {"Exitbgshow", "exit dialog trigger"},
        {"popUp", "no-network notice"},
        {"popUp/quitNotice", "quit notice"},
    };
    const Case onThePlayPage[] = {{"privacy_btn", "privacy link"}, {"ext_level", "exit dialog"}};
    const Case onTheFirstWall[] = {
        {"tmt", "clock display"},
        {"txt1", "countdown text"},
        {"watch_vid", "hint offer"},
        {"pannals", "inventory strip"},
        {"panel", "inspection panel"},
        {"menubg/sndset", "sound settings"},
        {"menubg/sndset/bg_snd", "sound switch"},
        {"menubg/sndset/e_snd", "sound switch"},
        {"menubg/menuClose_btn", "menu close button"},
        {"adStrip", "advert decoration"},
        {"nMc", "end overlay"},
        // Shown on later frames of their holders.
        {"nMc/ins", "end overlay animation"},
        {"popUp/recheck", "network recheck"},
        {"panel/close_btn", "inspection close button"},
    };
    GameHarness h;
    auto check = [&](const auto& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            Clip* clip = *c.path ? h.top().find(c.path) : &h.top();
            ASSERT_NE(clip, nullptr);
            EXPECT_EQ(realContent().get(clip->className()).behaviour, c.kind);
        }
    };
    h.start();
    check(onTheLoader);
    h.wait(7000);
    check(onThePlayPage);
    h.toMain();
    h.at("nMc").gotoAndStop("a2");
    h.at("popUp").gotoAndStop(2);
    h.at("panel").gotoAndStop(2);
    check(onTheFirstWall);
}

}  // namespace kh::test
