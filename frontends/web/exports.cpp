// The game as a WebAssembly module: the page (or a test under node) calls
// these functions to move game time on, pass the player's input and the
// page's lifecycle, and fetch the picture to draw. Texts returned stay valid
// until the next call that returns text.
#include <emscripten.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "display/display_json.h"
#include "display/display_list.h"
#include "headless/session.h"
#include "platform/compiled_content.h"
#include "platform/content.h"
#include "platform/error_line.h"
#include "platform/scheduler.h"
#include "platform/text_store.h"
#include "shell/controller_dump.h"
#include "shell/game.h"
#include "sounds/synth.h"
#include "web/browser_services.h"
#include "web/packed_content.h"

namespace {

using namespace kh;

// The content is packed into the module at build time, compiled
// (web/packed_content.h): it was checked when it was made. Errors name it as
// the file it was made from, in the folder it stands for.
constexpr const char* kPackedContent = "/content";

struct WebGame {
    Scheduler scheduler;
    ContentLibrary content;
    web::LocalStorage storage;
    TextStoreProvider stores{storage};
    web::PageSound sound;
    web::BrowserNetwork network;
    web::NewTabOpener urls;
    web::PageHost host;
    web::NoAdverts ads;
    std::unique_ptr<Game> game;
    bool active = false;
    bool outlines = false;
    bool drawn = false;
    std::uint64_t shown = 0;  // fingerprint of the last list handed out
    std::size_t soundsReported = 0;
};

std::unique_ptr<WebGame> g;
std::string text;  // the last text handed to the page
std::map<std::string, std::vector<float>> soundSamples;  // made on first request
bool broken = false;  // a class of the content did not read: the game stopped

const char* hand(std::string s) {
    text = std::move(s);
    return text.c_str();
}

bool running() { return !broken && g && g->game && !g->host.quitRequested(); }

// A class of the packed content is read when first used; one that does not
// read (a fault of the build) stops the game where it is, with no more play
// or saving, and its one line on the console.
template <class Step>
void guarded(Step step) {
    try {
        step();
    } catch (const ContentError& e) {
        broken = true;
        errorLine(std::string("keyhole: ") + e.what());
    }
}

}  // namespace

extern "C" {

// Builds the game and shows the loader. 0 on success, 3 when the packed
// content is broken (said on the console).
EMSCRIPTEN_KEEPALIVE int keyhole_start() {
    if (g) return 0;
    auto fresh = std::make_unique<WebGame>();
    try {
        fresh->content.loadCompiledBytes(
            CompiledBytes::inPlace(std::string_view(reinterpret_cast<const char*>(web::kPackedContentBytes),
                                                    web::kPackedContentSize)),
            std::string(kPackedContent) + "/" + kCompiledContentName, kPackedContent);
        WebGame& w = *fresh;
        w.game = std::make_unique<Game>(w.content, Services{w.sound, w.stores, w.network, w.urls, w.host, w.ads},
                                        w.scheduler);
    } catch (const ContentError& e) {
        errorLine(std::string("keyhole: ") + e.what());
        return 3;
    }
    g = std::move(fresh);
    guarded([] { g->game->start(); });
    return broken ? 3 : 0;
}

// Binds the content's classes the start left for their first clip, and
// reads the rest of its classes, ahead of need: the page calls it when idle
// after the first frame, so the first tap on the play page does not pay for them.
EMSCRIPTEN_KEEPALIVE void keyhole_prepare() {
    if (!running()) return;
    guarded([] {
        g->game->behaviours.bindDeferred();
        g->content.readAllClasses();
    });
}

// Moves game time on: timers, tweens and frames.
EMSCRIPTEN_KEEPALIVE void keyhole_advance(int ms) {
    if (running() && ms > 0) guarded([ms] { g->game->advance(ms); });
}

// Pointer down (1) or up (0) at stage coordinates (800 x 480).
EMSCRIPTEN_KEEPALIVE void keyhole_pointer(int down, double x, double y) {
    if (!running()) return;
    guarded([=] {
        if (down) g->game->scene.pointerDown(x, y);
        else g->game->scene.pointerUp(x, y);
    });
}

// 0 back, 1 menu, 2 search.
EMSCRIPTEN_KEEPALIVE void keyhole_key(int key) {
    static constexpr HardwareKey kKeys[] = {HardwareKey::Back, HardwareKey::Menu, HardwareKey::Search};
    if (running() && key >= 0 && key < 3) guarded([key] { g->game->key(kKeys[key]); });
}

// The page became visible / hidden: the app's activation and deactivation
// (the game saves on deactivation). Repeats are ignored.
EMSCRIPTEN_KEEPALIVE void keyhole_activate() {
    if (!running() || g->active) return;
    g->active = true;
    guarded([] { g->game->activate(); });
}

EMSCRIPTEN_KEEPALIVE void keyhole_deactivate() {
    if (!running() || !g->active) return;
    g->active = false;
    guarded([] { g->game->deactivate(); });
}

EMSCRIPTEN_KEEPALIVE void keyhole_network(int online) {
    if (g) g->network.report(online != 0);
}

// Marks everything a tap would reach (while the player holds H).
EMSCRIPTEN_KEEPALIVE void keyhole_outlines(int on) {
    if (g) g->outlines = on != 0;
}

EMSCRIPTEN_KEEPALIVE int keyhole_quit_requested() { return g && g->host.quitRequested() ? 1 : 0; }

// What the scene shows now, as JSON (display/display_json.h); "" when it
// has not changed since the last call, unless force.
EMSCRIPTEN_KEEPALIVE const char* keyhole_display_list(int force) {
    if (!g || !g->game) return hand("[]");
    auto items = display::displayList(g->game->scene, {g->outlines, nullptr});
    std::uint64_t fp = display::fingerprint(items);
    if (!force && g->drawn && fp == g->shown) return hand("");
    g->shown = fp;
    g->drawn = true;
    return hand(display::toJson(items).dump());
}

// Every picture the content names (files under art/), as a JSON list: the
// page loads them at start, ahead of need.
EMSCRIPTEN_KEEPALIVE const char* keyhole_pictures() {
    if (!g) return hand("[]");
    return hand(nlohmann::json(g->content.pictures()).dump());
}

// The state as the headless runner's dump reports it, plus the page's side.
EMSCRIPTEN_KEEPALIVE const char* keyhole_dump() {
    if (!g || !g->game) return hand("null");
    Game& game = *g->game;
    Clip& top = game.scene.root();
    nlohmann::json j;
    j["frame"] = top.currentFrame();
    j["label"] = top.currentLabel();
    j["input_enabled"] = game.input.allowed();
    j["time_ms"] = game.scheduler.now();
    j["active"] = g->active;
    j["screen_on"] = g->host.screenOn();
    j["online"] = g->network.online();
    j["quit"] = g->host.quitRequested();
    j["MyVar"] = recordToJson(game.record);
    nlohmann::json fields;
    dumpControllerFields(game, fields);
    j["Ads"] = fields;
    auto played = nlohmann::json::array();
    for (std::size_t i = g->soundsReported; i < g->sound.played.size(); ++i) played.push_back(g->sound.played[i]);
    g->soundsReported = g->sound.played.size();
    j["sounds"] = played;
    j["opened"] = g->urls.opened;
    return hand(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// [x, y, w, h] on stage of a script target (headless/session.h), or null.
EMSCRIPTEN_KEEPALIVE const char* keyhole_target_box(const char* target) {
    if (!g || !g->game) return hand("null");
    Clip* c = resolveTarget(g->game->scene, target);
    if (!c) return hand("null");
    Rect b = c->stageBounds();
    return hand(nlohmann::json{b.x, b.y, b.w, b.h}.dump());
}

// The synthesised sounds: names as a JSON list, then each one's mono samples
// at keyhole_sound_rate().
EMSCRIPTEN_KEEPALIVE const char* keyhole_sound_names() { return hand(nlohmann::json(sounds::soundNames()).dump()); }

EMSCRIPTEN_KEEPALIVE int keyhole_sound_rate() { return sounds::kRate; }

EMSCRIPTEN_KEEPALIVE const float* keyhole_sound_samples(const char* name) {
    auto& s = soundSamples[name];
    if (s.empty())
        for (double v : sounds::synthesise(name)) s.push_back(static_cast<float>(v));
    return s.data();
}

EMSCRIPTEN_KEEPALIVE int keyhole_sound_length(const char* name) {
    keyhole_sound_samples(name);
    return static_cast<int>(soundSamples[name].size());
}

}  // extern "C"
