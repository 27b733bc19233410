// Where an installed game finds its data folder (PREFIX/share/keyhole beside
// PREFIX/bin/keyhole, or $KEYHOLE_SHARE), and what it says when the folder is
// missing or partial; a game run from its build folder keeps the build's.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/content.h"
#include "platform/data_dirs.h"

namespace kh::test {
namespace {

namespace fs = std::filesystem;

// The program's file name and its folder are dropped and share/keyhole is added, so
// /usr/bin/keyhole gives /usr/share/keyhole. A relative path stays relative, and an unknown
// executable, given as "", gives no folder. The paths need not exist on the machine that runs the
// test.
TEST(DataFolderBeside, IsShareKeyholeBesideTheBinFolder) {
    const struct {
        const char* executable;
        const char* folder;
    } cases[] = {
        {"/usr/bin/keyhole", "/usr/share/keyhole"},
        {"/opt/games/keyhole/bin/keyhole", "/opt/games/keyhole/share/keyhole"},
        {"/home/me/.local/bin/keyhole", "/home/me/.local/share/keyhole"},
        {"unpacked/usr/bin/keyhole", "unpacked/usr/share/keyhole"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(dataFolderBeside(c.executable), c.folder) << c.executable;
}

// Checks two functions as a pair: partsFolderOf goes from the launcher to the folder of the parts,
// and launcherOfPart must lead from a part in that folder back to the same launcher.
TEST(PartsFolder, IsLibexecKeyholeBesideTheBinFolderOrTheBuildsOwnAndLeadsBackToKeyhole) {
    // The build folder keeps its parts inside itself. By the rule for installed games
    // /work/build/keyhole would lead to /work/libexec/keyhole, which is what the last check
    // expects when no build folder is given.
    const std::string build = "/work/build", buildParts = "/work/build/libexec/keyhole";
    const struct {
        const char* launcher;
        const char* parts;
    } cases[] = {
        {"/usr/bin/keyhole", "/usr/libexec/keyhole"},
        {"/opt/games/keyhole/bin/keyhole", "/opt/games/keyhole/libexec/keyhole"},
        {"/home/me/.local/bin/keyhole", "/home/me/.local/libexec/keyhole"},
        {"unpacked/usr/bin/keyhole", "unpacked/usr/libexec/keyhole"},
        {"/work/build/keyhole", "/work/build/libexec/keyhole"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(partsFolderOf(c.launcher, build, buildParts), c.parts) << c.launcher;
        // Both parts must lead back to the one launcher, whichever of them is running.
        for (const char* part : {"keyhole", "keyhole-screenshot"})
            EXPECT_EQ(launcherOfPart(std::string(c.parts) + "/" + part, build, buildParts), c.launcher) << c.parts;
    }
    // Not told of a build, a keyhole in that folder is an installed one.
    EXPECT_EQ(partsFolderOf("/work/build/keyhole", "", ""), "/work/libexec/keyhole");
}

// A scratch prefix with a whole data folder in it, which the cases take
// apart; and a build folder of its own.
class DataFolderTest : public ::testing::Test {
protected:
    // Builds a complete data folder under a new scratch root, so that a case has only to remove
    // what it wants missing. One case also calls this by hand, so all the paths are set anew on
    // each call.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "keyhole-data-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in the buffer it is given, so the text must
        // be modifiable and root can be taken from it only afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        prefix = root / "prefix";
        share = prefix / "share" / "keyhole";
        build = root / "build";
        fs::create_directories(prefix / "bin");
        fs::create_directories(build);
        fs::create_directories(share / "content" / "art");
        fs::create_directories(share / "hints");
        fs::create_directories(share / "sounds");
        // A few bytes in each file are enough: the "whole" case below expects a folder with just
        // these to pass.
        std::ofstream(share / "content" / "00_main.json") << "{\"classes\": []}\n";
        std::ofstream(share / "hints" / "hints.html") << "<!doctype html>\n";
        for (const std::string& name : shippedSounds()) std::ofstream(share / "sounds" / name) << "RIFF";
        // Only a path: no file is made there, so choosing a folder must work from the executable's
        // name and the folders around it.
        executable = (prefix / "bin" / "keyhole").string();
    }
    // Everything the tests create lies under root, so one removal is enough.
    void TearDown() override { fs::remove_all(root); }

    // The message chooseDataFolder throws, "" when it throws none.
    std::string errorOf(const std::string& shareVariable, const std::string& exe, const std::string& buildFolder) {
        try {
            // The chosen folder is dropped, as callers want only the message. An empty result
            // means that the choice was accepted.
            chooseDataFolder(shareVariable, exe, buildFolder);
        } catch (const ContentError& e) {
            return e.what();
        }
        return "";
    }

    // All lie below root, and each SetUp gives them new values. Read them after it, not before.
    fs::path root, prefix, share, build;
    std::string executable;
};

// An empty result means that no installed folder is used and the game keeps the build's own
// content. The variable comes first, then the check for the build folder, then the folder beside
// the executable.
TEST_F(DataFolderTest, TheInstalledFolderIsChosenAndTheBuildFolderKeepsItsOwn) {
    const std::string complete = share.string();
    const std::string elsewhere = (root / "elsewhere" / "bin" / "keyhole").string();
    // In the case with a data folder beside the build folder, prefix/bin is passed as the build
    // folder. The complete share/keyhole next to it would be chosen for an installed game, yet the
    // result must be empty.
    const struct {
        const char* what;
        std::string shareVariable, exe, buildFolder, expected;
    } cases[] = {
        {"installed, built elsewhere", "", executable, build.string(), complete},
        {"installed, not told where it was built", "", executable, "", complete},
        {"run from its build folder", "", (build / "keyhole").string(), build.string(), ""},
        {"run from its build folder, a data folder beside it", "", executable, (prefix / "bin").string(), ""},
        {"run from its build folder through a trailing slash", "", (build / "keyhole").string(),
         build.string() + "/", ""},
        {"not told where it was built, nothing beside it", "", elsewhere, "", ""},
        {"executable unknown", "", "", build.string(), ""},
        {"$KEYHOLE_SHARE over the build folder", complete, (build / "keyhole").string(), build.string(), complete},
        {"$KEYHOLE_SHARE over another install", complete, elsewhere, build.string(), complete},
    };
    for (const auto& c : cases) {
        // Starts as a text that no case expects. Were it empty, a throw would look like a match in
        // the cases that expect no folder.
        std::string chosen = "(threw)";
        try {
            chosen = chooseDataFolder(c.shareVariable, c.exe, c.buildFolder);
        } catch (const ContentError& e) {
            ADD_FAILURE() << c.what << ": " << e.what();
        }
        // Compared as normalised paths, so a "." or a doubled slash does not count as a
        // difference.
        EXPECT_EQ(fs::path(chosen).lexically_normal(), fs::path(c.expected).lexically_normal()) << c.what;
    }
}

TEST_F(DataFolderTest, TheVariableIsMadeAbsoluteForTheHintPagesAddress) {
    // A path relative to the working folder, one with a trailing slash and one ending in "/./"
    // must all come out as the same plain absolute text. The results are compared as strings, so a
    // slash left at the end would fail.
    for (const fs::path& given : {fs::relative(share), share / "", share / "." / ""}) {
        const std::string chosen = chooseDataFolder(given.string(), "", "");
        EXPECT_EQ(chosen, share.string()) << given;
    }
}

TEST_F(DataFolderTest, TheBuildFolderIsRecognisedThroughALink) {
    // The link's path and the build folder's differ as text, so the two have to be compared as
    // folders on disk. If the link were not seen through, this would count as an installed game
    // without a data folder, which the "no folder" case below expects to throw.
    fs::create_symlink(build, root / "link");
    EXPECT_EQ(chooseDataFolder("", (root / "link" / "keyhole").string(), build.string()), "");
}

TEST_F(DataFolderTest, AMissingOrPartialFolderIsOneLineNamingIt) {
    const struct {
        const char* what;
        std::function<void()> spoil;
        const char* says;
    } cases[] = {
        {"whole", [] {}, ""},
        {"no folder", [&] { fs::remove_all(share); }, "no such folder"},
        {"no content files", [&] { fs::remove(share / "content" / "00_main.json"); }, "no content files (content/*.json)"},
        {"no content folder", [&] { fs::remove_all(share / "content"); }, "no content files (content/*.json)"},
        {"no pictures", [&] { fs::remove_all(share / "content" / "art"); }, "no pictures (content/art/)"},
        {"no hint page", [&] { fs::remove(share / "hints" / "hints.html"); }, "no hint page (hints/hints.html)"},
    };
    for (const auto& c : cases) {
        // Each case spoils the folder, so the next needs a whole one. SetUp makes a new root with
        // another name; the lambdas reach share through the fixture when they are called, and so
        // act on the new folder.
        TearDown();
        SetUp();
        c.spoil();
        EXPECT_EQ(missingFromDataFolder(share.string()), c.says) << c.what;
        // Found beside the executable, and named by $KEYHOLE_SHARE: both say which folder.
        for (const std::string& variable : {std::string(), share.string()}) {
            const std::string error = errorOf(variable, executable, build.string());
            // The "whole" case ends here: with no message, the checks on its wording would fail.
            if (*c.says == '\0') {
                EXPECT_EQ(error, "") << c.what;
                continue;
            }
            EXPECT_TRUE(error.starts_with(share.string() + ": ")) << c.what << ": " << error;
            EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
            // The message also says how the folder was found, by the variable or beside which
            // executable, so a player knows what to correct.
            EXPECT_NE(error.find(variable.empty() ? "beside " + executable : std::string("$KEYHOLE_SHARE")),
                      std::string::npos)
                << c.what << ": " << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": " << error;
        }
    }
}

TEST_F(DataFolderTest, EverySoundTheBuildShipsIsNeeded) {
    if (shippedSounds().empty()) GTEST_SKIP() << "this build has no window and ships no sounds";
    for (const std::string& name : shippedSounds()) {
        // One sound is missing at a time and is put back before the next, so the message can only
        // be about this one. The check after the loop shows that the folder is whole again.
        fs::remove(share / "sounds" / name);
        EXPECT_EQ(missingFromDataFolder(share.string()), "no sound sounds/" + name);
        std::ofstream(share / "sounds" / name) << "RIFF";
    }
    EXPECT_EQ(missingFromDataFolder(share.string()), "");
}

TEST(InstalledDataFolder, IsNoneForTheTestsInTheBuildFolder) {
    // The tests run from the build folder: they read the source's content.
    if (getenv(kShareFolderVariable)) GTEST_SKIP() << "$KEYHOLE_SHARE is set";
    // Holds only without the variable, which wins even over the build folder; hence the skip
    // above.
    EXPECT_EQ(installedDataFolder(), "");
}

}  // namespace
}  // namespace kh::test
