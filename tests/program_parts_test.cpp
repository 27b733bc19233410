// keyhole itself loads none of the window's libraries, the screenshot part
// none of the sound's; the window and --screenshot still answer to keyhole's
// own command lines, through the parts it hands over to.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_binary.h"

namespace kh::test {
namespace {

// The shared libraries a program loads, as the dynamic loader lists them
// (what ldd prints: every library, also those the libraries need).
std::vector<std::string> loadedLibraries(const std::string& program) {
    RunResult r = runProgram(program, {}, "", {"LD_TRACE_LOADED_OBJECTS=1"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> names;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string name;
        if (words >> name) names.push_back(std::filesystem::path(name).filename().string());
    }
    return names;
}

bool loads(const std::vector<std::string>& libraries, const std::string& prefix) {
    for (const std::string& name : libraries)
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

// The window's stack: SDL and what it and its font, picture and sound
// libraries bring (display servers, sound servers, text shaping, codecs).
const char* const kWindowLibraries[] = {
    "libSDL2",     "libfreetype", "libharfbuzz", "libglib-",  "libgobject-", "libX11",     "libxcb",
    "libwayland-", "libdecor-",   "libxkbcommon", "libpulse", "libasound",   "libGL",      "libEGL",
    "libdrm",      "libgbm",      "libpng",      "libjpeg",  "libtiff",     "libwebp",    "libstb",
    "libdbus-",    "libfluidsynth", "libjack",   "libFLAC",  "libmpg123",   "libvorbis",  "libopus",
};
// A mixer library and its decoders and players: neither part needs them, the
// window mixing its plain PCM sounds on SDL's own audio device.
const char* const kSoundOnlyLibraries[] = {"libSDL2_mixer", "libfluidsynth", "libjack", "libmodplug",
                                           "libinstpatch", "libvorbisfile", "libopusfile", "libreadline"};

TEST(ProgramLibraries, KeyholeLoadsOnlyWhatAHeadlessRunNeeds) {
    const auto libraries = loadedLibraries(KEYHOLE_BINARY);
    // What it does load is seen, so the list below is read right.
    EXPECT_TRUE(loads(libraries, "libc.so")) << ::testing::PrintToString(libraries);
    EXPECT_TRUE(loads(libraries, "libsqlite3")) << ::testing::PrintToString(libraries);
    for (const char* window : kWindowLibraries) EXPECT_FALSE(loads(libraries, window)) << window;
}

#ifdef KEYHOLE_WINDOW_PART
TEST(ProgramLibraries, TheScreenshotPartDrawsWithoutTheSoundLibraries) {
    const auto window = loadedLibraries(KEYHOLE_WINDOW_PART);
    const auto screenshot = loadedLibraries(KEYHOLE_SCREENSHOT_PART);
    for (const char* needed : {"libSDL2-2.0", "libSDL2_ttf", "libSDL2_image"}) {
        EXPECT_TRUE(loads(window, needed)) << needed;
        EXPECT_TRUE(loads(screenshot, needed)) << needed;
    }
    for (const char* sound : kSoundOnlyLibraries) {
        EXPECT_FALSE(loads(screenshot, sound)) << sound;
        EXPECT_FALSE(loads(window, sound)) << sound << ": the window plays sound without it";
    }
}

// The window through keyhole (SDL's dummy drivers): the script from standard
// input reaches the window part, its dump comes out on keyhole's standard
// output, and its exit code is keyhole's.
TEST(ThroughKeyhole, TheWindowPlaysAScriptFromStandardInputAndEndsWithItsExitCode) {
    const std::vector<std::string> dummy = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"};
    const std::vector<std::string> args = {"--script", "-", "--data-dir", ":memory:", "--speed", "1000", "--no-vsync"};
    const struct {
        const char* last;  // the line after the way to the first wall
        int exitCode;
    } cases[] = {
        {"expect label \"main\"\ndump\nquit\n", 0},
        {"expect label \"nowhere\"\nquit\n", 2},
    };
    for (const auto& c : cases) {
        RunResult r = runProgram(KEYHOLE_BINARY, args, std::string(kToMain) + "wait 500\n" + c.last, dummy);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.last << r.err;
        if (c.exitCode == 0) {
            EXPECT_EQ(lastDump(r.out)["label"], "main") << r.out;
            EXPECT_TRUE(lastDump(r.out).contains("presented")) << "the window's own dump";
        } else {
            EXPECT_NE(r.err.find("line 6: expected label to be \"nowhere\""), std::string::npos) << r.err;
        }
    }
}

TEST(ThroughKeyhole, APartRunAloneSendsTheOtherModesBackToKeyhole) {
    const struct {
        const char* part;
        std::vector<std::string> args;
    } cases[] = {
        {KEYHOLE_WINDOW_PART, {"--headless", "--script", "-"}},
        {KEYHOLE_WINDOW_PART, {"--screenshot", "x.png"}},
        {KEYHOLE_SCREENSHOT_PART, {"--headless", "--script", "-"}},
        {KEYHOLE_SCREENSHOT_PART, {}},
    };
    for (const auto& c : cases) {
        RunResult r = runProgram(c.part, c.args);
        EXPECT_EQ(r.exitCode, 2) << c.part;
        EXPECT_NE(r.err.find("run keyhole itself"), std::string::npos) << r.err;
    }
}
#endif

}  // namespace
}  // namespace kh::test
