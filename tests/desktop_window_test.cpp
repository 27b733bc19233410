// The window session driven by SDL events (the dummy video driver): mouse and
// touch input with the stage stretched over the window, window events as the
// app's lifecycle, keys, and the game's sounds through the sound device.
#ifdef KEYHOLE_HAVE_DESKTOP
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/window.h"
#include "run_binary.h"

namespace kh::desktop {
namespace {

// Drives a window session by pushing SDL events on the queue and then calling step(), which
// handles them and moves game time on by the given milliseconds. The fixture's helpers turn clip
// positions into window pixels and build mouse, touch, window and key events; nothing they push
// takes effect before the next step(). The tests then read the root clip's frame, the sound state,
// the saved data or the counters of looks and presented frames. Tests outside the fixture run the
// sound object alone, start the program without a display, and read the sound files from disk.
class Window : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        // A fresh directory for each test, so no saved game from another one is found at start.
        dataDir = test::freshDir("window");
    }
    void TearDown() override {
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    std::unique_ptr<WindowSession> open(int w = 400, int h = 240) {
        WindowOptions o;
        o.dataDir = dataDir;
        o.width = w, o.height = h;
        o.vsync = false;
        auto s = std::make_unique<WindowSession>(o, trace);
        // One turn with no game time, so a test begins with a session that is already running
        // while the game's clock has not moved.
        EXPECT_TRUE(s->step(0));
        return s;
    }
    // Window pixels of the centre of a clip on the top-level clip.
    static SDL_FPoint centre(WindowSession& s, const std::string& path) {
        Clip* c = s.game().scene.root().find(path);
        EXPECT_TRUE(c) << path;
        // The failed expectation above does not leave the function, so a missing clip has to be
        // turned away here before it is used.
        if (!c) return {0, 0};
        Rect b = c->stageBounds();
        int w, h;
        // Asked anew on every call, so the same clip is still hit after the window has been
        // resized.
        SDL_GetWindowSize(s.window(), &w, &h);
        // Scales each direction by itself: a clip centred at stage 600, 240 is at pixel 300, 120
        // in a 400x240 window.
        return {static_cast<float>((b.x + b.w / 2) * w / 800), static_cast<float>((b.y + b.h / 2) * h / 480)};
    }
    // The last parameter is the device the event claims to come from; passing SDL_TOUCH_MOUSEID
    // makes it look like SDL's mouse copy of a touch.
    static void mouse(SDL_FPoint p, bool down, Uint32 which = 0) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
        e.button.x = static_cast<int>(p.x), e.button.y = static_cast<int>(p.y);
        SDL_PushEvent(&e);
    }
    // Press and release are queued together, so a single step() handles both.
    static void click(SDL_FPoint p) {
        mouse(p, true);
        mouse(p, false);
    }
    static void finger(WindowSession& s, SDL_FingerID id, SDL_FPoint p, bool down) {
        int w, h;
        SDL_GetWindowSize(s.window(), &w, &h);
        SDL_Event e{};
        e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
        e.tfinger.fingerId = id;
        // SDL gives touch positions as a share of the window from 0 to 1, so pixel 10 in a window
        // 400 wide becomes 0.025.
        e.tfinger.x = p.x / static_cast<float>(w), e.tfinger.y = p.y / static_cast<float>(h);
        SDL_PushEvent(&e);
    }
    static void window(WindowSession& s, SDL_WindowEventID what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = SDL_GetWindowID(s.window());
        SDL_PushEvent(&e);
    }
    static void key(SDL_Keycode k, bool down = true) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
    }
    // The tests tell where the game is by this number: 2 after the loader, 3 after play_btn, 4 on
    // the first wall and 5 on the wall after Right_btn.
    static int frame(WindowSession& s) { return s.game().scene.root().currentFrame(); }

    std::string dataDir;
    // Sessions write here, and as a member it outlives the ones the test bodies hold.
    std::ostringstream trace;
};

TEST_F(Window, MouseAndPrimaryTouchPlayThroughToTheWallsAtAnyWindowSize) {
    auto s = open(400, 240);
    ASSERT_TRUE(s->step(7000));
    ASSERT_EQ(2, frame(*s)) << "loader done";

    click(centre(*s, "play_btn"));  // in a window half the stage's size
    ASSERT_TRUE(s->step(100));
    ASSERT_EQ(3, frame(*s));

    // A second finger is not the pointer: its tap on the button does nothing.
    finger(*s, 1, {10, 10}, true);
    // Finger 1 is still down, far from the button, which is what makes this one the second finger.
    finger(*s, 2, centre(*s, "next_btn"), true);
    finger(*s, 2, centre(*s, "next_btn"), false);
    finger(*s, 1, {10, 10}, false);
    ASSERT_TRUE(s->step(100));
    EXPECT_EQ(3, frame(*s));
    // The mouse copies SDL makes of touches are not a second pointer either.
    mouse(centre(*s, "next_btn"), true, SDL_TOUCH_MOUSEID);
    ASSERT_TRUE(s->step(100));
    EXPECT_EQ(3, frame(*s));

    // All earlier fingers have been lifted, so a new id is taken as the pointer; the id itself
    // does not matter.
    finger(*s, 7, centre(*s, "next_btn"), true);
    finger(*s, 7, centre(*s, "next_btn"), false);
    ASSERT_TRUE(s->step(3000));
    ASSERT_EQ(4, frame(*s)) << "first wall";

    // Resized to another shape, the stage still fills the window exactly.
    SDL_SetWindowSize(s->window(), 1000, 300);
    // Pushed by the test itself, so that the check does not rest on the driver reporting the new
    // size.
    window(*s, SDL_WINDOWEVENT_RESIZED);
    // At 1000x300 the stage is stretched 1.25 times across and 0.625 times down. The press alone
    // turns the wall, so no release follows.
    mouse(centre(*s, "Right_btn"), true);
    ASSERT_TRUE(s->step(100));
    EXPECT_EQ(5, frame(*s));
    EXPECT_GT(s->presentedFrames(), 3);
}

TEST_F(Window, FocusAndClosingAreTheAppsLifecycleAndClosingSaves) {
    auto s = open();
    EXPECT_TRUE(s->active()) << "shown at start";
    EXPECT_TRUE(s->host().screenOn()) << "the game keeps the screen on";
    EXPECT_FALSE(SDL_IsScreenSaverEnabled()) << "while in front";
    ASSERT_TRUE(s->step(7000));
    click(centre(*s, "play_btn"));
    ASSERT_TRUE(s->step(100));
    click(centre(*s, "next_btn"));
    ASSERT_TRUE(s->step(2000));
    ASSERT_EQ(4, frame(*s));

    window(*s, SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(s->step(100));
    EXPECT_FALSE(s->active());
    EXPECT_TRUE(s->game().gameClock.heldAway) << "play is held while in the background";
    EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "the screen may sleep while the game is away";
    window(*s, SDL_WINDOWEVENT_MINIMIZED);  // already away: no second deactivation
    ASSERT_TRUE(s->step(100));
    // This one event brings the app back after two events that took it away, so the two are not
    // counted against each other.
    window(*s, SDL_WINDOWEVENT_RESTORED);
    ASSERT_TRUE(s->step(100));
    EXPECT_TRUE(s->active());
    EXPECT_FALSE(s->game().gameClock.heldAway);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());

    // Queued before the close event and handled in the same turn, so the game is already on frame
    // 5 when closing saves it.
    mouse(centre(*s, "Right_btn"), true);
    window(*s, SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(s->step(100)) << "closing ends the session";
    EXPECT_FALSE(s->active());
    EXPECT_TRUE(s->game().gameClock.heldAway) << "closing is a deactivation first";
    EXPECT_EQ(5, frame(*s));
    EXPECT_FALSE(s->step(100)) << "and stays over";
    s.reset();

    // The next start continues on the wall the window was closed on (the
    // save at focus loss was one wall earlier).
    auto r = test::runKeyhole({"--headless", "--script", "-", "--data-dir", dataDir},
                              "wait 7000\nclick loadbtn\nwait 100\ndump\n");
    ASSERT_EQ(0, r.exitCode) << r.err;
    // The save made at focus loss was on frame 4, so a 5 here can only come from the save at
    // closing.
    EXPECT_EQ(5, nlohmann::json::parse(r.out)["frame"]) << r.out;
}

TEST_F(Window, KeysReachTheGameAndHOnlyShowsOutlines) {
    EXPECT_EQ(HardwareKey::Back, hardwareKeyOf(SDLK_ESCAPE));
    EXPECT_EQ(HardwareKey::Back, hardwareKeyOf(SDLK_BACKSPACE));
    EXPECT_EQ(HardwareKey::Menu, hardwareKeyOf(SDLK_F1));
    EXPECT_EQ(HardwareKey::Search, hardwareKeyOf(SDLK_F3));
    EXPECT_EQ(HardwareKey::Other, hardwareKeyOf(SDLK_h));

    auto s = open();
    ASSERT_TRUE(s->step(7000));
    auto before = s->dump();
    key(SDLK_h);
    // No game time passes in these turns, so a difference between the two dumps would have to come
    // from the key.
    ASSERT_TRUE(s->step(0));
    EXPECT_TRUE(s->outlines());
    key(SDLK_h, false);
    ASSERT_TRUE(s->step(0));
    EXPECT_FALSE(s->outlines());
    auto after = s->dump();
    // Showing and hiding the outlines draws new frames, so this counter is taken out before the
    // comparison.
    before.erase("presented"), after.erase("presented");
    EXPECT_EQ(before, after) << "outlines change nothing in the game";

    // Back on the loader's frame leaves the app.
    s.reset();
    // The old session was reset first; assigning alone would build the new one while the old one
    // still existed.
    s = open();
    key(SDLK_ESCAPE);
    EXPECT_FALSE(s->step(10));
    EXPECT_TRUE(s->host().quitRequested());
}

TEST_F(Window, MusicLoopsOnceFirstWallIsReachedAndEffectsPlay) {
    auto s = open();
    ASSERT_FALSE(s->sound().silent()) << "the disk driver is a sound device";
    ASSERT_TRUE(s->step(7000));
    EXPECT_FALSE(s->sound().musicPlaying());
    click(centre(*s, "play_btn"));
    ASSERT_TRUE(s->step(100));
    click(centre(*s, "next_btn"));
    ASSERT_TRUE(s->step(2000));
    EXPECT_EQ("bgSound", s->sound().looping());
    EXPECT_TRUE(s->sound().musicPlaying());
    for (const char* effect : {"Button", "click", "object"}) {
        // Silences what earlier clicks or the previous round started, so the count below comes
        // from this effect.
        s->sound().haltEffects();
        s->sound().playOnce(effect);
        EXPECT_GE(s->sound().effectsPlaying(), 1) << effect;
    }
    window(*s, SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(s->step(10));
    EXPECT_FALSE(s->sound().musicPlaying()) << "sound stops in the background";
}

TEST_F(Window, AShowingAdvertCoversTheGameUntilTappedAway) {
    auto s = open();
    ASSERT_TRUE(s->step(7000));
    ASSERT_EQ(2, frame(*s));
    SimulatedAdService& ads = s->ads();
    // The order matters: create, load, let the load delay pass in game time, and only then show.
    ads.createInterstitial("test");
    ads.loadInterstitial();
    ASSERT_TRUE(s->step(SimulatedAdService::kLoadDelayMs));
    ads.showInterstitial();
    ASSERT_TRUE(ads.interstitialShowing());
    // Drawn over the whole game in the content's look.
    std::string err;
    // Drawn separately at stage size, so the pixel read below has the same numbers as its stage
    // position.
    SurfacePtr shown = renderPicture(s->game().scene, 800, 480, {false, &ads}, findFont(), err);
    ASSERT_TRUE(shown) << err;
    Uint8 r, g, b;
    // The pitch is in bytes and a pixel takes four, so dividing by 4 gives the pixels per row;
    // this is row 100, column 100.
    SDL_GetRGB(static_cast<Uint32*>(shown->pixels)[100 * (shown->pitch / 4) + 100], shown->format, &r, &g, &b);
    EXPECT_EQ(0xf4, r);
    EXPECT_EQ(0xf4, g);

    auto close = interstitialCloseArea(s->game().scene.content());
    ASSERT_TRUE(close) << "the content's interstitial has a close button";
    click(centre(*s, "play_btn"));
    ASSERT_TRUE(s->step(100));
    EXPECT_TRUE(ads.interstitialShowing()) << "a tap beside the close button leaves it open";
    EXPECT_EQ(2, frame(*s)) << "and does not reach the button beneath";
    int w, h;
    SDL_GetWindowSize(s->window(), &w, &h);
    // The close area is given in stage units and is no clip, so centre() cannot be used and the
    // same scaling is done by hand.
    click({static_cast<float>((close->x + close->w / 2) * w / 800), static_cast<float>((close->y + close->h / 2) * h / 480)});
    ASSERT_TRUE(s->step(100));
    EXPECT_FALSE(ads.interstitialShowing()) << "the close button closes it";
    // The same click that did nothing under the advert now works, which shows that the advert was
    // what stopped it.
    click(centre(*s, "play_btn"));
    ASSERT_TRUE(s->step(100));
    EXPECT_EQ(3, frame(*s));
}

// A script played in the window: its presses arrive as mouse events.
TEST_F(Window, ScriptPlaysThroughTheWindowsOwnInput) {
    WindowOptions o;
    o.dataDir = dataDir;
    o.width = 400, o.height = 240;
    o.vsync = false;
    // The lines after "quit" must not run: a second dump would add a second line to the trace. One
    // line also carries a trailing comment, which must not become part of the target's name.
    o.script = {"wait 7000", "click play_btn", "wait 200", "click next_btn  # into play", "wait 2000",
                "press Right_btn", "wait 100", "dump", "quit", "wait 100", "dump"};
    WindowSession s(o, trace);
    int turns = 0;
    // The waits add up to 9300 ms before quitting, about 282 turns of 33 ms, well under the cap.
    while (s.step(33) && ++turns < 1000) {
    }
    EXPECT_LT(turns, 1000) << "quit ends the session";
    EXPECT_EQ(0, s.run()) << "already over";
    auto last = trace.str();
    ASSERT_EQ(1u, std::count(last.begin(), last.end(), '\n')) << "one dump before quitting: " << last;
    auto j = nlohmann::json::parse(last);
    EXPECT_EQ(5, j["frame"]);
    // The dump was taken before quitting, so it still says active, while the session itself no
    // longer is.
    EXPECT_TRUE(j["active"]);
    EXPECT_FALSE(s.active()) << "closed";
}

TEST_F(Window, TheWholeLevelPlaysThroughTheWindowsOwnInput) {
    // The walkthrough's taps arrive as mouse events, each handled before the
    // next line looks for its target, as the headless runner's do.
    WindowOptions o;
    o.dataDir = ":memory:";
    o.vsync = false;
    std::ifstream in(std::string(KEYHOLE_TEST_DATA) + "/walkthrough.keyhole");
    ASSERT_TRUE(in) << "walkthrough script missing";
    for (std::string line; std::getline(in, line);) o.script.push_back(line);
    testing::internal::CaptureStderr();
    WindowSession s(o, trace);
    int turns = 0;
    // Stops at the final pages or after 5000 turns, whichever comes first, so a walkthrough that
    // gets stuck ends in a failed check, not a hang.
    while (s.step(500) && ++turns < 5000 && s.game().scene.root().currentLabel() != "finalpages") {
    }
    std::string err = testing::internal::GetCapturedStderr();
    // Script errors begin with the word "line" and a number, so finding none means that every line
    // played was carried out.
    EXPECT_EQ(err.find("line "), std::string::npos) << err;
    EXPECT_EQ("finalpages", s.game().scene.root().currentLabel());
    EXPECT_EQ(s.game().record.PuzzleArr.size(), 18u);
    // Entries 1 to 17 are the puzzles; the list has 18 entries because it counts from 0, and entry
    // 0 is not checked.
    for (std::size_t p = 1; p <= 17; ++p) EXPECT_TRUE(s.game().record.PuzzleArr.saysDone(p)) << "puzzle " << p;
}

// Nothing is built or drawn again while nothing changes: on a wall where
// nothing moves, the picture is looked at only when a timer (the clock) is
// due, however often the loop turns.
TEST_F(Window, AnIdleWallIsLookedAtOnlyWhenATimerIsDue) {
    auto s = open();
    ASSERT_TRUE(s->step(7000));
    click(centre(*s, "play_btn"));
    ASSERT_TRUE(s->step(100));
    click(centre(*s, "next_btn"));
    ASSERT_TRUE(s->step(3000));
    ASSERT_EQ(4, frame(*s));
    // The counters have been running since the session opened, so only their growth from here on
    // is judged.
    std::int64_t looks = s->looks(), presented = s->presentedFrames(), start = s->game().scheduler.now();
    // 300 turns of 33 ms make 9900 ms, so a clock due once a second gives about ten looks; the
    // limit of 15 leaves some room.
    for (int turn = 0; turn < 300; ++turn) ASSERT_TRUE(s->step(33));  // ten seconds, a turn a frame
    EXPECT_GE(s->game().scheduler.now() - start, 9900) << "game time went on";
    EXPECT_LE(s->looks() - looks, 15) << "about once a second, not 300 times";
    EXPECT_LE(s->presentedFrames() - presented, 15);
    // Nothing due: a turn builds nothing.
    looks = s->looks();
    for (int turn = 0; turn < 100; ++turn) ASSERT_TRUE(s->step(0));
    EXPECT_EQ(looks, s->looks());
    // Any input is looked at at once, and a change is drawn at once.
    std::int64_t drawn = s->presentedFrames();
    mouse(centre(*s, "Right_btn"), true);
    ASSERT_TRUE(s->step(0));
    EXPECT_EQ(5, frame(*s));
    // Exactly one more frame: the change is not put off to a later turn, and it is not drawn
    // twice.
    EXPECT_EQ(drawn + 1, s->presentedFrames()) << "the next wall is on screen in the same turn";
}

// Run as a player runs it, the loop sleeps until the next moment that can
// change something instead of turning every frame.
TEST_F(Window, TheLoopSleepsBetweenTheMomentsThatCanChangeThePicture) {
    WindowOptions o;
    o.dataDir = dataDir;
    o.width = 400, o.height = 240;
    o.vsync = false;
    o.speed = 40;
    // The waits add up to 10200 ms, which is why the stepping below stops there and run() has the
    // remaining 10000 ms to itself.
    o.script = {"wait 7000", "click play_btn", "wait 200", "click next_btn", "wait 3000"};
    o.quitAfterMs = 10200 + 10000;  // ten seconds on the first wall
    WindowSession s(o, trace);
    while (s.game().scheduler.now() < 10200) ASSERT_TRUE(s.step(100));
    ASSERT_EQ(4, s.game().scene.root().currentFrame());
    EXPECT_EQ(0, s.run());
    EXPECT_GE(s.game().scheduler.now(), o.quitAfterMs);
    // The stepping above took about 102 turns of 100 ms, far over this limit, so the count is
    // about the sleeping loop in run().
    EXPECT_LE(s.wakes(), 40) << "a wake for each second's clock and a few more, not one a frame (300)";
    // A wait still lasts its game time: the script's moments wake the loop.
    EXPECT_EQ(4, s.game().scene.root().currentFrame());
}

TEST_F(Window, BadScriptLineEndsTheSessionNamingTheLine) {
    // Each pair is a bad line and the words its message must contain. They cover an unknown
    // command, a bad number, a target that is not there and an unknown key.
    for (auto [line, words] : {std::pair{"hop 3", "unknown command hop"}, {"wait soon", "wait time"},
                               {"press no_such_clip", "unknown target no_such_clip"}, {"key home", "unknown key"}}) {
        WindowOptions o;
        o.dataDir = dataDir;
        o.vsync = false;
        o.script = {"wait 10", line};
        testing::internal::CaptureStderr();
        int rc;
        {
            WindowSession s(o, trace);
            // No cap on the turns here: the bad line itself has to end the session.
            while (s.step(33)) {
            }
            rc = s.run();
        }
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(2, rc) << line;
        EXPECT_NE(std::string::npos, err.find("line 2: ")) << err;
        EXPECT_NE(std::string::npos, err.find(words)) << err;
    }
}

TEST(NoDisplay, TheWindowSaysWhatToDoInstead) {
    // Copied into a string before the variable is removed, since the pointer from getenv may not
    // be valid afterwards.
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    // The child process inherits this environment, so it finds neither an X nor a Wayland display
    // and no dummy driver to fall back on.
    auto r = test::runKeyhole({"--data-dir", test::freshDir("nodisplay")});
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(1, r.exitCode);
    EXPECT_NE(std::string::npos, r.err.find("cannot open a window")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("--headless")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("--screenshot")) << r.err;
}

TEST(Sound, NoDeviceMeansSilentWithOneLine) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::vector<std::string> lines;
    {
        MixerSound sound(defaultSoundDir(), [&](const std::string& l) { lines.push_back(l); });
        EXPECT_TRUE(sound.silent());
        // These calls must add no further lines to the one about the missing device.
        sound.playLoop("bgSound");
        sound.playOnce("Button");
        sound.stopAll();
    }
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("playing silent")) << lines[0];
}

TEST(Sound, MissingSoundFileIsNamedOnceAndTheGameGoesOn) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    std::vector<std::string> lines;
    {
        MixerSound sound(test::freshDir("nosounds"), [&](const std::string& l) { lines.push_back(l); });
        ASSERT_FALSE(sound.silent());
        sound.playOnce("Button");
        // Each sound is asked for twice, so four calls must leave just two lines, in the order the
        // files were first missed.
        sound.playOnce("Button");
        sound.playLoop("bgSound");
        sound.playLoop("bgSound");
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_EQ(2u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("Button.wav")) << lines[0];
    EXPECT_NE(std::string::npos, lines[1].find("bgSound.wav")) << lines[1];
}

// The synthesised sounds: present, audible, of a sensible length, and the
// music's end runs into its start without a step, so that its loop does not click.
// The sound files as written at build time: RIFF chunks, 16-bit PCM samples.
struct Wav {
    // Becomes true only once a data chunk has been read after a format chunk that says 16-bit PCM.
    bool ok = false;
    int channels = 0, rate = 0;
    std::vector<Sint16> samples;
};

Wav readWav(const std::string& path) {
    Wav w;
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // WAV numbers have their low byte first, so the bytes 44 ac in hex give 44100. Going through
    // unsigned char keeps bytes from 0x80 up from turning negative.
    auto u16 = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                                                                  static_cast<unsigned char>(bytes[at + 1]) << 8); };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return w;
    bool format = false;
    // Goes on only while a whole chunk header of 8 bytes is left: 4 for the name and 4 for the
    // size.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        std::string id = bytes.substr(at, 4);
        std::size_t size = u32(at + 4), body = at + 8;
        // A chunk that claims to run past the end of the file stops the reading, before any of its
        // bytes are touched.
        if (body + size > bytes.size()) return w;
        if (id == "fmt " && size >= 16) {
            format = u16(body) == 1 && u16(body + 14) == 16;  // PCM, 16 bits
            w.channels = static_cast<int>(u16(body + 2));
            w.rate = static_cast<int>(u32(body + 4));
        } else if (id == "data" && format) {
            w.samples.resize(size / 2);
            for (std::size_t i = 0; i < w.samples.size(); ++i)
                w.samples[i] = static_cast<Sint16>(u16(body + 2 * i));
            w.ok = true;
        }
        // Chunks of odd size are padded to an even one, so a chunk of 3 bytes moves the position
        // on by 4.
        at = body + size + (size & 1);
    }
    return w;
}

TEST(Sound, SynthesisedSoundsAreAudibleAndTheMusicLoopsCleanly) {
    struct Expect {
        const char* name;
        double minSeconds, maxSeconds;
        int minPeak;  // the music is mixed about 8 LU under the effects
    };
    for (auto e : {Expect{"bgSound", 90, 300, 5000}, Expect{"Button", 0.03, 0.5, 8000}, Expect{"click", 0.01, 0.3, 8000},
                   Expect{"object", 0.1, 1.5, 8000}}) {
        std::string path = defaultSoundDir() + "/" + e.name + ".wav";
        Wav wav = readWav(path);
        ASSERT_TRUE(wav.ok) << path << " is not a 16-bit PCM WAV file";
        // Checked before the channel count is used as a divisor below.
        ASSERT_GT(wav.channels, 0) << path;
        const std::vector<Sint16>& s = wav.samples;
        std::size_t len = s.size() * 2;
        // Samples of all channels are stored in turn, so dividing gives the moments in time: 88200
        // stereo samples at 44100 a second last one second.
        size_t n = s.size() / wav.channels;
        double seconds = static_cast<double>(n) / wav.rate;
        EXPECT_GE(seconds, e.minSeconds) << e.name;
        EXPECT_LE(seconds, e.maxSeconds) << e.name;
        int peak = 0;
        // Widened to int first, since the lowest 16-bit value, -32768, has no positive counterpart
        // in 16 bits.
        for (size_t i = 0; i < len / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
        EXPECT_GT(peak, e.minPeak) << e.name << " is audible";
        EXPECT_LT(peak, 32000) << e.name << " stays under full scale";
        if (std::string(e.name) == "bgSound") {
            EXPECT_EQ(wav.rate, 44100);
            // The first and last stored samples meet where the loop goes round; a gap under 500,
            // of a full scale of 32768, is small enough.
            EXPECT_LT(std::abs(static_cast<int>(s[0]) - static_cast<int>(s[len / 2 - 1])), 500);
        }
    }
}

}  // namespace
}  // namespace kh::desktop
#endif
