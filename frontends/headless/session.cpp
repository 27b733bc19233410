#include "headless/session.h"

#include "display/display_json.h"
#include "display/display_list.h"

#include <cmath>
#include <functional>
#include <iostream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sim_ads.h"
#include "platform/sqlite_store.h"

namespace kh {
namespace {

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}


nlohmann::json clipToJson(const Clip& c) {
    nlohmann::json j{{"name", c.name()}, {"class", c.className()}, {"frame", c.currentFrame()},
                     {"x", c.x},         {"y", c.y},               {"alpha", c.alpha},
                     {"visible", c.visible}};
    if (!c.text.empty()) j["text"] = c.text;
    auto kids = nlohmann::json::array();
    for (auto& k : c.children()) kids.push_back(clipToJson(*k));
    j["children"] = std::move(kids);
    return j;
}

}  // namespace

HeadlessSession::HeadlessSession(SessionOptions options) : options_(std::move(options)) {
    host.os = options_.os;
    // ":memory:" keeps the stores in memory, for runs that must leave no trace.
    if (options_.dataDir == ":memory:") stores = std::make_unique<MemoryStoreProvider>();
    else stores = std::make_unique<SqliteStoreProvider>(options_.dataDir.empty() ? defaultDataDir() : options_.dataDir);
    adService = std::make_unique<SimulatedAdService>(scheduler);
    content_.loadDirectory(options_.contentDir.empty() ? defaultContentDir() : options_.contentDir);
    content_.validate();
    game_ = std::make_unique<Game>(content_, Services{sound, *stores, network, urls, host, *adService}, scheduler);
    game_->start();
}

HeadlessSession::~HeadlessSession() = default;

Clip* HeadlessSession::resolve(const std::string& target) const { return resolveTarget(game_->scene, target); }

void HeadlessSession::pointerAt(Clip& target, bool release) {
    auto [x, y] = pressPoint(game_->scene, target);
    game_->scene.pointerDown(x, y);
    if (release) game_->scene.pointerUp(x, y);
}

nlohmann::json HeadlessSession::dump() {
    Clip& top = game_->scene.root();
    nlohmann::json j;
    j["frame"] = top.currentFrame();
    j["label"] = top.currentLabel();
    j["input_enabled"] = game_->ads->inputEnabled();
    j["time_ms"] = game_->scheduler.now();
    j["MyVar"] = recordToJson(game_->MyVar);
    nlohmann::json adsFields;
    game_->ads->dumpFields(adsFields);
    j["Ads"] = adsFields;
    auto played = nlohmann::json::array();
    for (size_t i = soundsReported_; i < sound.played.size(); ++i) played.push_back(sound.played[i]);
    soundsReported_ = sound.played.size();
    j["sounds"] = played;
    auto opened = nlohmann::json::array();
    for (size_t i = urlsReported_; i < urls.opened.size(); ++i) opened.push_back(urls.opened[i]);
    urlsReported_ = urls.opened.size();
    j["urls_opened"] = opened;
    if (auto* sim = dynamic_cast<SimulatedAdService*>(adService.get()))
        j["adverts"] = {{"banner", sim->bannerShown()},
                        {"interstitialReady", sim->interstitialReady()},
                        {"interstitialShowing", sim->interstitialShowing()}};
    return j;
}

nlohmann::json HeadlessSession::tree() const { return clipToJson(game_->scene.root()); }

bool HeadlessSession::command(const std::string& raw, std::ostream& out) {
    std::string line = raw.substr(0, raw.find('#'));
    auto w = words(line);
    if (w.empty()) return true;
    const std::string& cmd = w[0];
    auto args = [&](size_t n) {
        if (w.size() != n + 1)
            throw ScriptError(cmd + " takes " + std::to_string(n) + (n == 1 ? " argument" : " arguments"));
    };
    if (cmd == "wait") {
        args(1);
        game_->advance(scriptNumber(w[1], "wait time", 0, kLongestWaitMs));
    } else if (cmd == "press" || cmd == "click") {
        args(1);
        Clip* target = resolve(w[1]);
        if (!target) throw ScriptError("unknown target " + shortQuote(w[1]));
        pointerAt(*target, cmd == "click");
    } else if (cmd == "tap") {
        args(2);
        const std::int64_t tapX = scriptNumber(w[1], "x", -kFarthestTap, kFarthestTap);
        const std::int64_t tapY = scriptNumber(w[2], "y", -kFarthestTap, kFarthestTap);
        auto [x, y] = tapPoint(game_->scene, static_cast<double>(tapX), static_cast<double>(tapY));
        game_->scene.pointerDown(x, y);
        game_->scene.pointerUp(x, y);
    } else if (cmd == "key") {
        args(1);
        HardwareKey k;
        if (w[1] == "back") k = HardwareKey::Back;
        else if (w[1] == "menu") k = HardwareKey::Menu;
        else if (w[1] == "search") k = HardwareKey::Search;
        else throw ScriptError("unknown key " + shortQuote(w[1]) + " (back, menu or search)");
        game_->key(k);
    } else if (cmd == "background") {
        args(0);
        game_->deactivate();
    } else if (cmd == "foreground") {
        args(0);
        game_->activate();
    } else if (cmd == "network") {
        args(1);
        if (w[1] != "on" && w[1] != "off") throw ScriptError("network takes on or off");
        network.setConnected(w[1] == "on");
    } else if (cmd == "ads") {
        args(1);
        auto* sim = dynamic_cast<SimulatedAdService*>(adService.get());
        if (!sim) throw ScriptError("ads needs the simulated advertising service");
        if (w[1] == "fill") sim->setFill(true);
        else if (w[1] == "fail") sim->setFill(false);
        else if (w[1] == "close") sim->closeInterstitial();
        else throw ScriptError("ads takes fill, fail or close");
    } else if (cmd == "quit") {
        args(0);
        return false;
    } else if (cmd == "dump") {
        args(0);
        out << dump().dump() << "\n";
    } else if (cmd == "tree") {
        args(0);
        out << tree().dump() << "\n";
    } else if (cmd == "display") {
        args(0);
        display::DisplayOptions shown;
        shown.ads = dynamic_cast<SimulatedAdService*>(adService.get());
        out << display::seenJson(display::displayList(game_->scene, shown), game_->scene.width, game_->scene.height).dump() << "\n";
    } else {
        throw ScriptError("unknown command " + shortQuote(cmd));
    }
    return !host.quitRequested;
}

int HeadlessSession::run(std::istream& script, std::ostream& out, std::ostream& err) {
    std::string line;
    for (int n = 1; std::getline(script, line); ++n) {
        try {
            if (!command(line, out)) break;
        } catch (const ScriptError& e) {
            err << "line " << n << ": " << e.what() << "\n";
            return 2;
        }
    }
    out.flush();
    return 0;
}

}  // namespace kh
