#include "desktop/window.h"

#include "display/advert_hit.h"
#include "display/display_json.h"
#include "shell/controller_dump.h"

#include <algorithm>
#include <cmath>
#include <malloc.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "headless/session.h"
#include "script/expect.h"
#include "system/sqlite_store.h"
#include "platform/store.h"

namespace kh::desktop {

void DesktopHost::keepScreenOn(bool on) {
    screenOn_ = on;
    apply();
}

void DesktopHost::setInFront(bool front) {
    inFront_ = front;
    apply();
}

void DesktopHost::apply() const {
    if (screenOn_ && inFront_) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
}

HardwareKey hardwareKeyOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK: return HardwareKey::Back;
        case SDLK_F1:
        case SDLK_MENU:
        case SDLK_APPLICATION: return HardwareKey::Menu;
        case SDLK_F3:
        case SDLK_AC_SEARCH:
        case SDLK_FIND: return HardwareKey::Search;
        default: return HardwareKey::Other;
    }
}

namespace {

std::unique_ptr<StoreProvider> makeStores(const std::string& dataDir) {
    if (dataDir == ":memory:") return std::make_unique<MemoryStoreProvider>();
    return std::make_unique<SqliteStoreProvider>(dataDir.empty() ? defaultDataDir() : dataDir);
}

// Two things SDL's video start does that this game has no use for are
// skipped while it starts (together about 14 of its 24 ms under Xvfb):
// with no session bus at hand, the bus library launches one (a new process)
// only for SDL to find nothing on it; and the input method reads the whole
// table of compose keys of a UTF-8 locale, while the game takes no typed text.
// A player's own settings are kept: only what is unset is set, and unset again.
class QuickVideoStart {
public:
    QuickVideoStart() {
        std::error_code ec;
        const char* run = std::getenv("XDG_RUNTIME_DIR");
        bool bus = std::getenv("DBUS_SESSION_BUS_ADDRESS") ||
                   (run && *run && std::filesystem::exists(std::string(run) + "/bus", ec));
        if (!bus) setForNow("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null");
        if (!std::getenv("XCOMPOSEFILE")) setForNow("XCOMPOSEFILE", "/dev/null");
    }
    ~QuickVideoStart() {
        for (const char* name : set_) unsetenv(name);
    }
    QuickVideoStart(const QuickVideoStart&) = delete;
    QuickVideoStart& operator=(const QuickVideoStart&) = delete;

private:
    void setForNow(const char* name, const char* value) {
        if (setenv(name, value, 0) == 0) set_.push_back(name);
    }
    std::vector<const char*> set_;
};

}  // namespace

WindowSession::WindowSession(WindowOptions options, std::ostream& trace)
    : options_(std::move(options)), trace_(trace), host_(options_.os) {
#ifdef __GLIBC__
    // Pictures are rasterised and freed as the screens change: large blocks
    // go back to the system when freed instead of staying in the heap.
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
#endif
    content_.loadDirectory(options_.contentDir.empty() ? defaultContentDir() : options_.contentDir);
    content_.validate();
    stores_ = makeStores(options_.dataDir);
    // The sound device is looked for once the first frame is on screen.
    sound_ = std::make_unique<MixerSound>(defaultSoundDir(), MixerSound::Reporter{}, false);
    ads_ = std::make_unique<SimulatedAdService>(scheduler_);
    game_ = std::make_unique<Game>(content_, Services{*sound_, *stores_, network_, urls_, host_, *ads_}, scheduler_);
    game_->start();

    // The window shows the whole stage at one pixel per unit unless told otherwise.
    int w = options_.width > 0 ? options_.width : static_cast<int>(game_->scene.width);
    int h = options_.height > 0 ? options_.height : static_cast<int>(game_->scene.height);
    // The first screen's pictures are drawn while the window is being opened.
    std::string font = findFont();
    painter_ = std::make_unique<Painter>(nullptr, font);
    painter_->setArtDirectory(game_->scene.content().artDirectory());
    prefetch(w, h);

    // The game itself decides when the screen saver is held off.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    bool driverChosen = chosen && *chosen;
    bool desktop = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    // With no desktop to talk to, only the console's own display is worth a try.
    if (!driverChosen && !desktop) SDL_SetHint(SDL_HINT_VIDEODRIVER, "kmsdrm");
    // What is built so far is taken down again when the window cannot be had.
    auto fail = [this](const char* what) {
        std::string why = SDL_GetError();
        release();
        return std::runtime_error(std::string(what) + " (" + why + ")");
    };
    {
        QuickVideoStart quick;
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            std::string why = SDL_GetError();
            release();
            throw std::runtime_error("cannot open a window (no display: " + why + ")");
        }
    }
    // SDL falls back to drawing nowhere; a player would see nothing. Tests ask for it by name.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
        release();
        throw std::runtime_error("cannot open a window (no display found)");
    }
    window_ = SDL_CreateWindow("Keyhole", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) throw fail("cannot open a window");
    RendererFacts facts = machineFacts(driver, options_.renderer);
    if (!facts.wanted.empty() && facts.wanted != "auto" && facts.wanted != "hardware" && facts.wanted != "software")
        std::cerr << "keyhole: renderer \"" << facts.wanted
                  << "\" is none of hardware, software, auto; the machine's choice is used\n";
    rendererChoice_ = chooseRenderer(facts);
    if (rendererChoice_.kind == RendererKind::Hardware) {
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        renderer_ = SDL_CreateRenderer(window_, -1,
                                       SDL_RENDERER_ACCELERATED | (options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
        if (!renderer_) rendererChoice_ = {RendererKind::Software, "no hardware renderer"};
    }
    if (!renderer_) {
        // The window's own surface, drawn into in memory: SDL is told not to
        // put a GL texture behind it, which would load GL after all.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) throw fail("cannot draw in the window");
    if (options_.trace) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer_, &info);
        trace_ << "window " << driver << " " << (info.name ? info.name : "?") << " (" << rendererChoice_.why << ")"
               << std::endl;
    }
    if (font.empty())
        std::cerr << "keyhole: no font found (install fonts-dejavu-core or set KEYHOLE_FONT); text is not drawn\n";
    painter_->setRenderer(renderer_);
}

WindowSession::~WindowSession() { release(); }

void WindowSession::release() {
    game_.reset();
    painter_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    sound_.reset();
    SDL_Quit();
}

namespace {
// The longest the loop sleeps, in real time, and the most game time that
// passes before the picture is looked at again whatever the timers say (the
// network is polled on frame ticks and may change what is shown).
constexpr double kMaxSleepMs = 250;
constexpr std::int64_t kLookAtLeastEveryMs = 1000;
// While pictures are rasterised ahead of need, the loop wakes this often to upload them.
constexpr double kUploadSleepMs = 16;
}  // namespace

int WindowSession::run() {
    Uint64 last = SDL_GetTicks64();
    double carry = 0;
    for (;;) {
        Uint64 now = SDL_GetTicks64();
        // A long stall (the machine slept) does not replay minutes of game.
        double ms = static_cast<double>(std::min<Uint64>(now - last, 1000)) * options_.speed + carry;
        last = now;
        auto whole = static_cast<std::int64_t>(ms);
        carry = ms - static_cast<double>(whole);
        ++wakes_;
        if (!step(whole)) break;
        // Sleep until something can change or something happens.
        double until = static_cast<double>(nextMoment() - scheduler_.now()) - carry;
        double cap = painter_->pictures().idle() ? kMaxSleepMs : kUploadSleepMs;
        int wait = static_cast<int>(std::clamp(std::ceil(until / options_.speed), 1.0, cap));
        SDL_WaitEventTimeout(nullptr, wait);
    }
    return exitCode_;
}

std::int64_t WindowSession::nextMoment() const {
    if (dirty_) return scheduler_.now();
    std::int64_t next = std::min(scheduler_.nextDue(), lookedAt_ + kLookAtLeastEveryMs);
    if (moving_) next = std::min(next, scheduler_.nextFrameTime());
    if (scriptPos_ < options_.script.size()) next = std::min(next, scriptWaitUntil_);
    if (options_.quitAfterMs > 0) next = std::min(next, options_.quitAfterMs);
    return std::max(next, scheduler_.now());
}

void WindowSession::handlePending() {
    SDL_Event e;
    while (!over_ && SDL_PollEvent(&e)) handle(e);
}

bool WindowSession::step(std::int64_t elapsedMs) {
    handlePending();
    if (over_) return false;
    if (elapsedMs > 0) {
        // Game time always moves; the picture is looked at only when
        // something could have changed in it meanwhile.
        if (nextMoment() <= scheduler_.now() + elapsedMs) dirty_ = true;
        game_->advance(elapsedMs);
    }
    runScript();
    if (over_) return false;
    urls_.reap();
    if (options_.trace) {
        Clip& top = game_->scene.root();
        if (top.currentFrame() != lastFrame_) {
            lastFrame_ = top.currentFrame();
            trace_ << "frame " << lastFrame_ << " " << top.currentLabel() << std::endl;
        }
    }
    if (host_.quitRequested()) {
        finish();
        return false;
    }
    present();
    if (presented_ > 0) sound_->open();
    if ((options_.maxFrames > 0 && presented_ >= options_.maxFrames) ||
        (options_.quitAfterMs > 0 && scheduler_.now() >= options_.quitAfterMs)) {
        finish();
        return false;
    }
    return true;
}

void WindowSession::prefetch(int outputWidth, int outputHeight) {
    int frame = game_->scene.started() ? game_->scene.root().currentFrame() : 0;
    if (frame == prefetchedFrame_ && outputWidth == prefetchedW_ && outputHeight == prefetchedH_) return;
    painter_->prefetch(game_->scene, outputWidth, outputHeight);
    prefetchedFrame_ = frame, prefetchedW_ = outputWidth, prefetchedH_ = outputHeight;
}

namespace {
// True while a frame tick changes something on stage: a clip plays.
bool somethingPlays(const Scene& scene) {
    bool plays = false;
    scene.forEach([&](Clip& c) { plays = plays || (c.playing() && c.totalFrames() > 1); });
    return plays;
}
}  // namespace

void WindowSession::present() {
    // Pictures finished ahead of need are uploaded as they come.
    painter_->pictures().upload();
    if (!dirty_ && !exposed_) return;  // nothing can have changed: nothing to build or draw
    dirty_ = false;
    lookedAt_ = scheduler_.now();
    ++looks_;
    moving_ = game_->scheduler.activeTweens() > 0 || somethingPlays(game_->scene);
    // Pictures the next taps may show are rasterised off the frame loop:
    // asked for whenever the screen or the window size changes.
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    prefetch(ow, oh);
    auto items = displayList(game_->scene, {outlines_, ads_.get()});
    std::uint64_t fp = fingerprint(items);
    if (!exposed_ && fp == shown_) return;  // nothing moved: nothing to draw
    painter_->paint(items, game_->scene.width, game_->scene.height);
    SDL_RenderPresent(renderer_);
    shown_ = fp;
    exposed_ = false;
    if (presented_++ == 0 && options_.trace) trace_ << "presented" << std::endl;
}

void WindowSession::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_WINDOWEVENT:
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: dirty_ = true; break;
        default: return;  // nothing the game or the picture follows
    }
    switch (e.type) {
        case SDL_QUIT: finish(); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: finish(); break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: deactivate(); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN: activate(); break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED: exposed_ = true; break;
                default: break;
            }
            break;
        case SDL_KEYDOWN: {
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_h) {
                outlines_ = true;
                break;
            }
            HardwareKey k = hardwareKeyOf(e.key.keysym.sym);
            if (k == HardwareKey::Other) break;
            // The back key closes a showing advert first, as on a phone.
            if (k == HardwareKey::Back && ads_->interstitialShowing()) ads_->closeInterstitial();
            else game_->key(k);
            break;
        }
        case SDL_KEYUP:
            if (e.key.keysym.sym == SDLK_h) outlines_ = false;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches come as finger events; the mouse copies SDL makes of them are left out.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            pointer(e.button.x, e.button.y, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: {
            bool down = e.type == SDL_FINGERDOWN;
            if (down && fingerDown_) break;  // only the first finger on the screen counts
            if (!down && (!fingerDown_ || e.tfinger.fingerId != primaryFinger_)) break;
            fingerDown_ = down;
            primaryFinger_ = e.tfinger.fingerId;
            int w = 1, h = 1;
            SDL_GetWindowSize(window_, &w, &h);
            pointer(e.tfinger.x * w, e.tfinger.y * h, down);
            break;
        }
        default: break;
    }
}

void WindowSession::pointer(double wx, double wy, bool down) {
    int w = 1, h = 1;
    SDL_GetWindowSize(window_, &w, &h);
    Scene& scene = game_->scene;
    // The stage fills the window exactly, anchored at the top-left corner.
    double x = wx * scene.width / std::max(w, 1), y = wy * scene.height / std::max(h, 1);
    // The adverts take the taps on them, as in every front-end.
    display::pointerThroughAdverts(scene, ads_.get(), x, y, down);
}

void WindowSession::runScript() {
    while (!over_ && scriptPos_ < options_.script.size() && scheduler_.now() >= scriptWaitUntil_) {
        std::size_t n = scriptPos_++;
        dirty_ = true;
        try {
            if (auto command = script::parseLine(options_.script[n])) play(*command);
            // What the line sent arrives before the next line looks for its target,
            // as a player's tap lands before the next one is aimed.
            handlePending();
        } catch (const ScriptError& e) {
            std::cerr << "line " << n + 1 << ": " << e.what() << "\n";
            exitCode_ = 2;
            finish();
        }
    }
}

void WindowSession::pushPointer(double stageX, double stageY, bool down) {
    int w = 1, h = 1;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(window_);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(stageX * w / game_->scene.width);
    e.button.y = static_cast<Sint32>(stageY * h / game_->scene.height);
    SDL_PushEvent(&e);
}

void WindowSession::play(const script::Command& command) {
    auto windowEvent = [&](SDL_WindowEventID what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = SDL_GetWindowID(window_);
        SDL_PushEvent(&e);
    };
    // Every command arrives as the window's own input where a player has one.
    std::visit(script::Overloaded{
                   [&](const script::Wait& c) { scriptWaitUntil_ = scheduler_.now() + c.ms; },
                   [&](const script::Press& c) {
                       Clip* target = resolveTarget(game_->scene, c.target);
                       if (!target) throw ScriptError("unknown target " + shortQuote(c.target));
                       auto [x, y] = pressPoint(game_->scene, *target);
                       pushPointer(x, y, true);
                       if (c.release) pushPointer(x, y, false);
                   },
                   [&](const script::Tap& c) {
                       auto [x, y] = tapPoint(game_->scene, static_cast<double>(c.x), static_cast<double>(c.y));
                       pushPointer(x, y, true);
                       pushPointer(x, y, false);
                   },
                   [&](const script::Key& c) {
                       SDL_Event e{};
                       e.type = SDL_KEYDOWN;
                       e.key.windowID = SDL_GetWindowID(window_);
                       e.key.keysym.sym = c.key == HardwareKey::Back   ? SDLK_ESCAPE
                                          : c.key == HardwareKey::Menu ? SDLK_F1
                                                                       : SDLK_F3;
                       SDL_PushEvent(&e);
                       e.type = SDL_KEYUP;
                       SDL_PushEvent(&e);
                   },
                   [&](const script::Background&) { windowEvent(SDL_WINDOWEVENT_FOCUS_LOST); },
                   [&](const script::Foreground&) { windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); },
                   // The window follows the machine's own connection; only the
                   // headless runner can switch one.
                   [&](const script::Network&) {
                       throw ScriptError("network cannot be played in the window, which follows the machine's own "
                                         "connection (the headless runner plays it)");
                   },
                   [&](const script::Ads& c) {
                       if (c.action == script::Ads::Action::Fill) ads_->setFill(true);
                       else if (c.action == script::Ads::Action::Fail) ads_->setFill(false);
                       else ads_->closeInterstitial();
                   },
                   [&](const script::Quit&) { windowEvent(SDL_WINDOWEVENT_CLOSE); },
                   [&](const script::Dump&) { trace_ << dump().dump() << std::endl; },
                   [&](const script::Tree&) { trace_ << treeJson(game_->scene.root()).dump() << std::endl; },
                   [&](const script::Display&) {
                       trace_ << display::seenJson(displayList(game_->scene, {false, ads_.get()}), game_->scene.width,
                                                   game_->scene.height)
                                     .dump()
                              << std::endl;
                   },
                   [&](const script::Expect& c) { script::check(c, dump()); },
               },
               command);
}

void WindowSession::activate() {
    if (active_ || over_) return;
    active_ = true;
    host_.setInFront(true);
    game_->activate();
}

void WindowSession::deactivate() {
    if (!active_) return;
    active_ = false;
    host_.setInFront(false);
    game_->deactivate();
}

void WindowSession::finish() {
    if (over_) return;
    // Closing is a deactivation first, so the game is saved.
    deactivate();
    over_ = true;
    urls_.reap();
    if (!options_.dumpOnExit.empty()) {
        std::ofstream out(options_.dumpOnExit);
        out << dump().dump() << "\n";
        if (!out) std::cerr << "keyhole: cannot write " << options_.dumpOnExit << "\n";
    }
}

nlohmann::json WindowSession::dump() {
    Clip& top = game_->scene.root();
    nlohmann::json j;
    j["frame"] = top.currentFrame();
    j["label"] = top.currentLabel();
    j["input_enabled"] = game_->input.allowed();
    j["time_ms"] = scheduler_.now();
    j["active"] = active_;
    j["screen_on"] = host_.screenOn();
    j["presented"] = presented_;
    sound_->open();  // asked before the first frame, it is looked for now
    j["sound"] = sound_->silent() ? "silent" : "on";
    j["MyVar"] = recordToJson(game_->record);
    nlohmann::json fields;
    dumpControllerFields(*game_, fields);
    j["Ads"] = fields;
    return j;
}

}  // namespace kh::desktop
