#pragma once
// A whole game over test doubles, on the real content, with time advanced by
// hand. Tests drive it as a player would: presses and clicks on clips.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/content.h"
#include "platform/doubles.h"
#include "platform/sim_ads.h"
#include "platform/store.h"
#include "shell/game.h"

namespace kh::test {

// The content is read once per test binary.
inline const ContentLibrary& realContent() {
    static const ContentLibrary lib = [] {
        ContentLibrary l;
        l.loadDirectory(defaultContentDir());
        l.validate();
        return l;
    }();
    return lib;
}

class GameHarness {
public:
    explicit GameHarness(std::string os = "linux", const ContentLibrary& content = realContent())
        : ads(scheduler) {
        host.os = std::move(os);
        game = std::make_unique<Game>(content, Services{sound, stores, network, urls, host, ads}, scheduler);
    }

    GameHarness& start() {
        game->start();
        return *this;
    }

    Clip& top() { return game->scene.root(); }
    GameRecord& rec() { return game->record; }
    void wait(std::int64_t ms) { game->advance(ms); }

    Clip& at(const std::string& path) {
        Clip* c = top().find(path);
        if (!c) throw std::runtime_error("no clip " + path);
        return *c;
    }
    // Pointer down (and up) at the centre of the clip, through hit-testing.
    void press(const std::string& path) { pointer(at(path), false); }
    void click(const std::string& path) { pointer(at(path), true); }
    void press(Clip& c) { pointer(c, false); }
    void click(Clip& c) { pointer(c, true); }

    // Loader, play page, instructions, first wall.
    GameHarness& toMain() {
        if (!game->scene.started()) start();
        wait(7000);
        click("play_btn");
        wait(100);
        click("next_btn");
        wait(100);
        return *this;
    }

    MemoryStore& saveStore() { return *stores.find("hallkey4445"); }

    Scheduler scheduler;
    RecordingSound sound;
    MemoryStoreProvider stores;
    FakeNetwork network;
    RecordingUrlOpener urls;
    FakeHost host;
    SimulatedAdService ads;
    std::unique_ptr<Game> game;

private:
    void pointer(Clip& c, bool release) {
        Rect b = c.stageBounds();
        ASSERT_FALSE(b.empty()) << c.path() << " has no area";
        double x = b.x + b.w / 2, y = b.y + b.h / 2;
        game->scene.pointerDown(x, y);
        if (release) game->scene.pointerUp(x, y);
    }
};

// The frame of a wall of the top-level clip, by its label.
inline int wallFrame(const std::string& label) { return topLevelClass(realContent()).frameOfLabel(label); }

// Sets entry i of a flag list to 0, "done", as the game does.
inline void setZero(FlagList& l, int i) { l.set(static_cast<std::size_t>(i), std::int64_t{0}); }

// The app sent to the background (which saves), then started again and
// continued from that save, as a player does from the play page.
inline std::unique_ptr<GameHarness> saveAndContinue(GameHarness& played) {
    played.game->deactivate();
    auto next = std::make_unique<GameHarness>();
    KeyValueStore& store = next->stores.open("hallkey4445");
    for (auto& [key, value] : played.saveStore().device()) store.set(key, value);
    store.commit();
    next->start();
    next->wait(7000);
    next->click("loadbtn");
    next->wait(100);
    return next;
}

}  // namespace kh::test
