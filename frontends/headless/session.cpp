/*
 * Runs a game without a window from text commands. Construction opens the stores and the simulated
 * adverts, then starts the game on content it loads or is handed; the order matters, as the game
 * is built from those services. A script goes down from run to command to play: run feeds the
 * lines, command parses one, and play carries it out on the game, its scene or the test doubles. A
 * ScriptError from any step comes back up to run, which turns it into exit code 2. Dumps and
 * expects share one builder of JSON, and two counters mark what dumps have already reported.
 */
#include "headless/session.h"
#include "headless/plan_command.h"

#include "display/advert_hit.h"
#include "display/display_json.h"
#include "shell/controller_dump.h"
#include "display/display_list.h"

#include <cmath>
#include <iostream>

#include <nlohmann/json.hpp>

#include "platform/sim_ads.h"
#include "script/expect.h"
#include "system/sqlite_store.h"

namespace kh {

// Content handed over in the options is used in place and ownContent_ stays empty; otherwise the
// session loads and validates its own before the game sees it. The body reads options_, since the
// parameter has been moved from.
HeadlessSession::HeadlessSession(SessionOptions options) : options_(std::move(options)) {
    openServices();
    if (options_.content) {
        startGame(*options_.content);
        return;
    }
    ownContent_.loadDirectory(options_.contentDir.empty() ? defaultContentDir() : options_.contentDir);
    ownContent_.validate();
    startGame(ownContent_);
}

// The content argument decides here: neither options_.content nor contentDir is looked at, and
// nothing is loaded or validated.
HeadlessSession::HeadlessSession(SessionOptions options, const ContentLibrary& content) : options_(std::move(options)) {
    openServices();
    startGame(content);
}

// Fills in the pointers startGame dereferences, so it has to run first. savedStores counts only
// together with ":memory:"; with any other folder the SQLite stores are opened and it is ignored.
void HeadlessSession::openServices() {
    host.os = options_.os;
    // ":memory:" keeps the stores in memory, for runs that must leave no trace.
    if (options_.dataDir == ":memory:")
        stores = options_.savedStores ? options_.savedStores->committedCopy() : std::make_unique<MemoryStoreProvider>();
    else stores = std::make_unique<SqliteStoreProvider>(options_.dataDir.empty() ? defaultDataDir() : options_.dataDir);
    // The adverts get the same scheduler as the game, so both go by one clock.
    adService = std::make_unique<SimulatedAdService>(scheduler);
}

void HeadlessSession::startGame(const ContentLibrary& content) {
    game_ = std::make_unique<Game>(content, Services{sound, *stores, network, urls, host, *adService}, scheduler);
    game_->start();
}

// Members are destroyed in reverse order of declaration, so game_ goes before the content, stores,
// adverts and scheduler it was built on. Keep it declared after them.
HeadlessSession::~HeadlessSession() = default;

Clip* HeadlessSession::resolve(const std::string& target) const { return resolveTarget(game_->scene, target); }

// The target serves only to find a point, which is worked out once, before the press: the release
// then lands in the same place even if the press moves the clip.
void HeadlessSession::pointerAt(Clip& target, bool release) {
    auto [x, y] = pressPoint(game_->scene, target);
    // Through the adverts, as a finger on the window would go.
    auto* ads = dynamic_cast<SimulatedAdService*>(adService.get());
    display::pointerThroughAdverts(game_->scene, ads, x, y, true);
    if (release) display::pointerThroughAdverts(game_->scene, ads, x, y, false);
}

nlohmann::json HeadlessSession::dump() { return dumpJson(true); }

nlohmann::json HeadlessSession::dumpJson(bool markReported, std::string_view path) {
    // An expect looks at one value: the fields around it are not made.
    std::string_view only = path.substr(0, path.find('.'));
    // For MyVar.PuzzleArr.7 the first part is MyVar and inside is PuzzleArr.7; for label, which
    // has no dot, inside is empty. An empty path leaves the first part empty too, and then wanted
    // lets every field through.
    std::string_view inside = only.size() < path.size() ? path.substr(only.size() + 1) : std::string_view{};
    auto wanted = [only](std::string_view key) { return only.empty() || only == key; };
    Clip& top = game_->scene.root();
    nlohmann::json j;
    if (wanted("frame")) j["frame"] = top.currentFrame();
    if (wanted("label")) j["label"] = top.currentLabel();
    if (wanted("input_enabled")) j["input_enabled"] = game_->input.allowed();
    if (wanted("time_ms")) j["time_ms"] = game_->scheduler.now();
    if (wanted("MyVar")) j["MyVar"] = recordToJson(game_->record, inside.substr(0, inside.find('.')));
    if (wanted("Ads")) {
        nlohmann::json adsFields;
        dumpControllerFields(*game_, adsFields);
        j["Ads"] = adsFields;
    }
    if (wanted("sounds")) {
        auto played = nlohmann::json::array();
        // The counter is an index into the list: with 5 sounds played and 3 reported, items 3 and
        // 4 go out, and the counter moves to 5 only when marking.
        for (size_t i = soundsReported_; i < sound.played.size(); ++i) played.push_back(sound.played[i]);
        if (markReported) soundsReported_ = sound.played.size();
        j["sounds"] = played;
    }
    if (wanted("urls_opened")) {
        auto opened = nlohmann::json::array();
        for (size_t i = urlsReported_; i < urls.opened.size(); ++i) opened.push_back(urls.opened[i]);
        if (markReported) urlsReported_ = urls.opened.size();
        j["urls_opened"] = opened;
    }
    // Null if adService is another kind of service; the adverts field is then left out.
    auto* sim = dynamic_cast<SimulatedAdService*>(adService.get());
    if (sim && wanted("adverts"))
        j["adverts"] = {{"banner", sim->bannerShown()},
                        {"interstitialReady", sim->interstitialReady()},
                        {"interstitialShowing", sim->interstitialShowing()}};
    if (j.is_null()) j = nlohmann::json::object();  // a field no dump has
    return j;
}

nlohmann::json HeadlessSession::tree() const { return treeJson(game_->scene.root()); }

bool HeadlessSession::command(const std::string& line, std::ostream& out) {
    // "plan": the way out of the game in progress (headless/plan_command.h).
    if (line == "plan" || line.rfind("plan #", 0) == 0 || line.rfind("plan ", 0) == 0) {
        // Position 4 is just past the word. For "plan" alone or with trailing spaces the search
        // finds nothing, and for "plan # why" it stops at the #, so both pass; "plan 3" stops at
        // the 3 and throws.
        if (line.find_first_not_of(' ', 4) != std::string::npos && line[line.find_first_not_of(' ', 4)] != '#')
            throw ScriptError("plan takes nothing after it");
        printPlanInProgress(*this, options_, out);
        return true;
    }
    auto parsed = script::parseLine(line);
    // A line that parses to no command does nothing and lets the script go on.
    return parsed ? play(*parsed, out) : true;
}

// std::visit picks the lambda for the command's type; a new command type without one does not
// compile. The lambdas return nothing, so Quit reports through the local flag.
bool HeadlessSession::play(const script::Command& command, std::ostream& out) {
    auto simulatedAds = [&]() -> SimulatedAdService& {
        auto* sim = dynamic_cast<SimulatedAdService*>(adService.get());
        if (!sim) throw ScriptError("ads needs the simulated advertising service");
        return *sim;
    };
    bool quit = false;
    std::visit(script::Overloaded{
                   [&](const script::Wait& c) { game_->advance(c.ms); },
                   [&](const script::Press& c) {
                       Clip* target = resolve(c.target);
                       if (!target) throw ScriptError("unknown target " + shortQuote(c.target));
                       pointerAt(*target, c.release);
                   },
                   [&](const script::Tap& c) {
                       // Throws for a point off the stage before anything is pressed.
                       auto [x, y] = tapPoint(game_->scene, static_cast<double>(c.x), static_cast<double>(c.y));
                       auto* ads = dynamic_cast<SimulatedAdService*>(adService.get());
                       display::pointerThroughAdverts(game_->scene, ads, x, y, true);
                       display::pointerThroughAdverts(game_->scene, ads, x, y, false);
                   },
                   [&](const script::Key& c) { game_->key(c.key); },
                   [&](const script::Background&) { game_->deactivate(); },
                   [&](const script::Foreground&) { game_->activate(); },
                   [&](const script::Network& c) { network.setConnected(c.connected); },
                   [&](const script::Ads& c) {
                       SimulatedAdService& sim = simulatedAds();
                       if (c.action == script::Ads::Action::Fill) sim.setFill(true);
                       else if (c.action == script::Ads::Action::Fail) sim.setFill(false);
                       else sim.closeInterstitial();
                   },
                   [&](const script::Quit&) { quit = true; },
                   [&](const script::Dump&) { out << dump().dump() << "\n"; },
                   [&](const script::Tree&) { out << tree().dump() << "\n"; },
                   [&](const script::Display&) {
                       display::DisplayOptions shown;
                       shown.ads = dynamic_cast<SimulatedAdService*>(adService.get());
                       out << display::seenJson(display::displayList(game_->scene, shown), game_->scene.width,
                                                game_->scene.height)
                                  .dump()
                           << "\n";
                   },
                   [&](const script::Expect& c) {
                       script::check(c, dumpJson(false, c.path));
                   },
               },
               command);
    // The host's flag is looked at after every command, so a key or click that makes the game ask
    // to quit ends the script just as quit does.
    return !quit && !host.quitRequested;
}

int HeadlessSession::run(std::istream& script, std::ostream& out, std::ostream& err) {
    std::string line;
    // n counts every line read, those without a command too, so the number in the message matches
    // the script's own lines. Only ScriptError is caught here; other exceptions go on to the
    // caller.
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
