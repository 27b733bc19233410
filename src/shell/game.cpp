/*
 * Puts a game together and passes the front-end's reports on to its parts. The constructor
 * registers the kinds of behaviour, binds them to the content and hooks the scene to the
 * scheduler's frames. start() then opens the save, starts the adverts and builds the top-level
 * clip. Until the scene has started, activate, deactivate and key do nothing.
 */
#include "shell/game.h"

namespace kh {

const ClipClass& topLevelClass(const ContentLibrary& content) {
    const std::vector<ClassHeading> found = content.ofBehaviour(kTopLevelKind);
    if (found.size() > 1)
        throw ContentError(*found[0].source + ": class " + std::string(found[0].name) + " and " + *found[1].source +
                           ": class " + std::string(found[1].name) + ": two classes are the \"" + kTopLevelKind +
                           "\"; the game starts from one");
    if (found.empty())
        throw ContentError(std::string("content: no class is the \"") + kTopLevelKind +
                           "\" (\"behaviour\": \"" + kTopLevelKind + "\"); the game has nothing to start from");
    return content.get(std::string(found[0].name));
}

Game::Game(const ContentLibrary& content, Services s, Scheduler& clock, GameSettings st)
    : services(s), settings(std::move(st)), scheduler(clock), scene(content), topClass_(&topLevelClass(content)) {
    registerShellScripts(*this);
    registerInventoryScripts(*this);
    registerRoomScripts(*this);
    registerFixtureScripts(*this);
    registerPuzzleScripts(*this);
    // Comes after all five registrations, because a class can only be bound to a kind that is
    // already defined.
    behaviours.bindAll(*this, content, scene);
    scheduler.onFrame = [this] {
        scene.tick();
        // Network interfaces are looked at about once a second.
        if (++framesSincePoll_ >= scheduler.fps()) {
            // At 30 frames a second the 30th frame polls and the count starts again from 0.
            framesSincePoll_ = 0;
            services.network.poll();
        }
    };
}

Game::~Game() {
    // The front-end owns the scheduler, which can outlive the game; the frame callback holds this
    // and must not be left behind.
    scheduler.onFrame = nullptr;
}

void Game::start() {
    // The save store is opened and checked first: a broken save is reported
    // once and not offered for continuing. Then the adverts start, unless
    // they are disabled.
    saveSlot.open();
    adverts.start();
    scene.start(topClass_->name, kTopName);
}

void Game::activate() {
    if (!running()) return;
    lifecycle.activate();
    lifecycle.resume();
}

void Game::deactivate() {
    if (running()) lifecycle.deactivate();
}

void Game::key(HardwareKey k) {
    if (running()) lifecycle.key(k);
}

void Game::defineBehaviour(const std::string& kind, FrameScript::Fn fn) {
    // Each clip gets its own FrameScript with a copy of fn, so state shared between clips has to
    // be captured by reference.
    behaviours.define(kind, [fn](Game&, const ClipClass&) -> ScriptFactory {
        return [fn] { return std::make_unique<FrameScript>(fn); };
    });
}

}  // namespace kh
