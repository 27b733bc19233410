#include "shell/game.h"

namespace kh {

Game::Game(const ContentLibrary& content, Services s, Scheduler& clock, GameSettings st)
    : services(s), settings(std::move(st)), scheduler(clock), scene(content) {
    registerShellScripts(*this);
    registerInventoryScripts(*this);
    registerRoomScripts(*this);
    registerFixtureScripts(*this);
    registerPuzzleScripts(*this);
    behaviours.bindAll(*this, content, scene);
    scheduler.onFrame = [this] {
        scene.tick();
        // Network interfaces are looked at about once a second.
        if (++framesSincePoll_ >= scheduler.fps()) {
            framesSincePoll_ = 0;
            services.network.poll();
        }
    };
}

Game::~Game() {
    scheduler.onFrame = nullptr;
}

void Game::start() {
    ads = std::make_unique<Ads>(*this);
    scene.start(kTopClass, kTopName);
}

void Game::activate() {
    if (lifecycle.onActivate) lifecycle.onActivate();
    if (lifecycle.onResume) lifecycle.onResume();
}

void Game::deactivate() {
    if (lifecycle.onDeactivate) lifecycle.onDeactivate();
}

void Game::key(HardwareKey k) {
    if (lifecycle.onKey) lifecycle.onKey(k);
}

void Game::defineBehaviour(const std::string& kind, FrameScript::Fn fn) {
    behaviours.define(kind, [fn](Game&, const ClipClass&) -> ScriptFactory {
        return [fn] { return std::make_unique<FrameScript>(fn); };
    });
}

void Game::registerScript(const std::string& className, FrameScript::Fn fn) {
    scene.registerScript(className, [fn] { return std::make_unique<FrameScript>(fn); });
}

}  // namespace kh
