#pragma once
// The game in an SDL window: real services, mouse and touch input, window
// events as the app's lifecycle, keys as the hardware keys, and the picture
// redrawn at the game's frame rate whenever it changes.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <nlohmann/json_fwd.hpp>

#include "desktop/renderer.h"
#include "desktop/renderer_choice.h"
#include "desktop/sound.h"
#include "platform/content.h"
#include "system/linux_network.h"
#include "platform/scheduler.h"
#include "platform/services.h"
#include "platform/sim_ads.h"
#include "platform/store.h"
#include "system/url_opener.h"
#include "script/script_line.h"
#include "shell/game.h"

namespace kh::desktop {

// The application host of the window: the screen saver is held off while the
// game asks for the screen to stay on and the window is in front.
class DesktopHost : public AppHost {
public:
    explicit DesktopHost(std::string os) : os_(std::move(os)) {}
    void keepScreenOn(bool on) override;
    void quit() override { quitRequested_ = true; }
    std::string operatingSystem() const override { return os_; }
    void setInFront(bool front);
    bool quitRequested() const { return quitRequested_; }
    bool screenOn() const { return screenOn_; }

private:
    void apply() const;
    std::string os_;
    bool quitRequested_ = false;
    bool screenOn_ = false;
    bool inFront_ = false;
};

struct WindowOptions {
    std::string contentDir;  // empty: the default content directory
    std::string dataDir;     // empty: the game's data directory; ":memory:" keeps nothing
    std::string os = "linux";
    int width = 0, height = 0;  // window size in pixels; 0: the stage size
    double speed = 1;           // game time per real time (tests and benchmarks)
    bool trace = false;         // prints "frame N LABEL" on stdout when the screen changes
    std::string dumpOnExit;     // writes the final state as JSON there
    // Script lines (script/script_line.h) played in the window as a player
    // would: presses, taps and keys arrive as its own input events. Every
    // command but network plays; after the last one the window stays for the player.
    std::vector<std::string> script;
    std::int64_t maxFrames = 0; // quits after this many presented pictures (benchmarks)
    std::int64_t quitAfterMs = 0; // quits once this much game time has passed (benchmarks)
    bool vsync = true;
    // "hardware" or "software"; empty: $KEYHOLE_RENDERER, else the GPU when
    // the machine has one that draws (desktop/renderer_choice.h).
    std::string renderer;
};

// Keys the game treats as hardware keys.
HardwareKey hardwareKeyOf(SDL_Keycode key);

class WindowSession {
public:
    // Opens the window; throws std::runtime_error when there is no display,
    // ContentError when the content is broken.
    explicit WindowSession(WindowOptions options, std::ostream& trace);
    ~WindowSession();
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    // Runs until the window closes or the game quits; returns the exit code
    // (2 after a bad script line, reported on stderr as "line N: ...").
    int run();
    // One turn of the loop: the waiting events, elapsedMs of game time, and
    // the picture if it changed. False once the session is over.
    bool step(std::int64_t elapsedMs);
    void handle(const SDL_Event& e);
    void handlePending();  // every event waiting in the queue, handled now

    Game& game() { return *game_; }
    SimulatedAdService& ads() { return *ads_; }
    MixerSound& sound() { return *sound_; }
    DesktopHost& host() { return host_; }
    Painter& painter() { return *painter_; }
    bool active() const { return active_; }
    bool outlines() const { return outlines_; }
    std::int64_t presentedFrames() const { return presented_; }
    // How often the picture was looked at again (its display list built)
    // because something may have changed, and how often run() woke.
    std::int64_t looks() const { return looks_; }
    std::int64_t wakes() const { return wakes_; }
    // The game time at which something can next change the picture: a timer,
    // a tween's end, the next frame tick while something moves, the script's
    // next line. The loop sleeps until then or until input arrives.
    std::int64_t nextMoment() const;
    const RendererChoice& rendererChoice() const { return rendererChoice_; }
    SDL_Window* window() const { return window_; }
    nlohmann::json dump();

private:
    void pointer(double wx, double wy, bool down);
    void activate();
    void deactivate();
    void finish();
    void present();
    void openRenderer(const std::string& driver);
    void prefetch(int outputWidth, int outputHeight);  // when the screen or the output size changed
    void release();
    void runScript();
    void play(const script::Command& command);  // throws ScriptError
    void pushPointer(double stageX, double stageY, bool down);

    WindowOptions options_;
    std::ostream& trace_;
    Scheduler scheduler_;
    ContentLibrary content_;
    std::unique_ptr<StoreProvider> stores_;
    LinuxNetworkInfo network_;
    SystemUrlOpener urls_;
    DesktopHost host_;
    std::unique_ptr<SimulatedAdService> ads_;
    std::unique_ptr<MixerSound> sound_;
    std::unique_ptr<Game> game_;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Painter> painter_;
    int prefetchedFrame_ = -1, prefetchedW_ = 0, prefetchedH_ = 0;  // what the pictures were last asked for
    bool active_ = false;
    bool outlines_ = false;
    bool over_ = false;
    bool pointerDown_ = false;
    SDL_FingerID primaryFinger_ = 0;
    bool fingerDown_ = false;
    std::uint64_t shown_ = 0;  // fingerprint of the picture on screen
    bool exposed_ = true;
    // Something may have changed since the picture was last looked at: input,
    // a script line, a timer or tween, a frame tick while something moves.
    bool dirty_ = true;
    bool moving_ = false;  // a tween runs or a clip on stage plays: every frame tick changes it
    std::int64_t lookedAt_ = 0;  // game time of the last look
    std::int64_t presented_ = 0, looks_ = 0, wakes_ = 0;
    RendererChoice rendererChoice_;
    int lastFrame_ = 0;
    std::size_t scriptPos_ = 0;
    std::int64_t scriptWaitUntil_ = 0;
    int exitCode_ = 0;
};

}  // namespace kh::desktop
