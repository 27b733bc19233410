#pragma once
// One running game: its clock, scene tree, record and the parts of its
// controller, over the platform services a front-end hands in. Every
// front-end and every test runs the game through this class.
//
// The parts, each reaching the others through the game:
//   input         shell/input_gate.h    blocks and allows input
//   screens       shell/screens.h       loader, play page, instructions, start and continue
//   gameClock     shell/game_clock.h    clock, score, countdown
//   lifecycle     shell/lifecycle.h     activation, keys, exit dialog
//   menu          shell/menu.h          menu, music and effects switches, hint, links
//   endOfGame     shell/end_of_game.h   end of game, final page
//   saveSlot      state/save_slot.h     save and continue
//   strip         inventory/strip.h     inventory strip, selection, counted items
//   walls         rooms/walls.h         wall frames and arrows
//   panels        rooms/panels.h        close-up panels
//   adverts       ads/adverts.h         banner and interstitial pacing
//   connectivity  ads/connectivity.h    no-network watch
#include <functional>
#include <memory>
#include <string>

#include "ads/adverts.h"
#include "ads/connectivity.h"
#include "inventory/strip.h"
#include "platform/content.h"
#include "platform/hint_page.h"
#include "platform/scene.h"
#include "platform/scheduler.h"
#include "platform/services.h"
#include "platform/store.h"
#include "shell/behaviours.h"
#include "rooms/panels.h"
#include "rooms/walls.h"
#include "shell/end_of_game.h"
#include "shell/game_clock.h"
#include "shell/input_gate.h"
#include "shell/lifecycle.h"
#include "shell/menu.h"
#include "shell/screens.h"
#include "state/game_record.h"
#include "state/save_slot.h"

namespace kh {

struct Services {
    SoundService& sound;
    StoreProvider& stores;
    NetworkInfo& network;
    UrlOpener& urls;
    AppHost& host;
    AdService& ads;
};

// The only settings of the game: the hint page and privacy addresses and
// the advertising identifiers. The hint page is the one shipped with the
// game (platform/hint_page.h); the hint button adds the solved puzzles.
struct GameSettings {
    std::string walkthroughUrl = hintPageAddress();
    std::string privacyUrl = "https://keyhole-game.example/privacy";
    std::string adAppId = "keyhole-app";
    std::string bannerUnitId = "keyhole-banner";          // bta
    std::string interstitialUnitId = "keyhole-interstitial";  // ita
};

// An entry action given as a function, for clip classes whose behaviour is a
// few lines.
class FrameScript : public ClipScript {
public:
    using Fn = std::function<void(Clip&, int)>;
    explicit FrameScript(Fn fn) : fn_(std::move(fn)) {}
    void enterFrame(Clip& self, int frame) override { fn_(self, frame); }

private:
    Fn fn_;
};

// The kind of the one class the game starts from: the top-level clip, whose
// frames are the screens and the walls of the house.
inline constexpr const char* kTopLevelKind = "top level";
// That class; a ContentError (one line) unless exactly one class is of the kind.
const ClipClass& topLevelClass(const ContentLibrary& content);

class Game {
public:
    static constexpr const char* kTopName = "root";

    // The scheduler is the game's clock; the front-end owns it so that
    // services living beside the game (the simulated adverts) share it.
    Game(const ContentLibrary& content, Services services, Scheduler& clock, GameSettings settings = {});
    ~Game();

    // Builds the top-level clip and shows the loader.
    void start();
    // The class of the top-level clip (its kind is kTopLevelKind).
    const ClipClass& topClass() const { return *topClass_; }
    // Moves game time on: timers, tweens and frames.
    void advance(std::int64_t ms) { scheduler.advance(ms); }

    // Reports from the front-end. They reach the game once the loader has
    // shown (start()); before that there is nothing to pause, save or quit.
    void activate();
    void deactivate();
    void key(HardwareKey k);

    bool isAndroid() const { return services.host.operatingSystem() == "android"; }

    // The kinds of thing the content's classes can name; bound to the
    // content's classes at the end of the constructor (those of content
    // checked when compiled, at their first clip or by bindDeferred).
    Behaviours behaviours;
    // A kind whose clips all run the same entry action.
    void defineBehaviour(const std::string& kind, FrameScript::Fn fn);
    // A kind whose members differ by a row read from their rules:
    // Row parse(const ClipClass&) checks them; each clip gets a Behaviour(game, row).
    template <class Behaviour, class Parse>
    void defineRowBehaviour(const std::string& kind, Parse parse) {
        behaviours.define(kind, [parse](Game& game, const ClipClass& cls) -> ScriptFactory {
            auto row = std::make_shared<const decltype(parse(cls))>(parse(cls));
            return [&game, row] { return std::make_unique<Behaviour>(game, *row); };
        });
    }

    Services services;
    GameSettings settings;
    Scheduler& scheduler;
    Scene scene;
    GameRecord record;

    // The parts of the controller (see the map at the top).
    InputGate input{*this};
    Screens screens{*this};
    GameClock gameClock{*this};
    Lifecycle lifecycle{*this};
    Menu menu{*this};
    EndOfGame endOfGame{*this};
    SaveSlot saveSlot{*this};
    Strip strip{*this};
    Walls walls{*this};
    Panels panels{*this};
    Adverts adverts{*this};
    Connectivity connectivity{*this};

private:
    bool running() const { return scene.started(); }

    const ClipClass* topClass_;
    int framesSincePoll_ = 0;
};

// Script registration, one function per subsystem.
void registerShellScripts(Game& game);
void registerInventoryScripts(Game& game);
void registerRoomScripts(Game& game);
void registerFixtureScripts(Game& game);
void registerPuzzleScripts(Game& game);

}  // namespace kh
