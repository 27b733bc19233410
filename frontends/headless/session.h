#pragma once
// A game run without a window, driven by a script of commands, one per line
// (the language is in script/script_line.h; this plays its commands).
// TARGET is a '/'-separated path from a clip on the top-level clip, or from
// "@Class", the first instance of that class on screen.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/content.h"
#include "platform/doubles.h"
#include "platform/store.h"
#include "script/script_line.h"
#include "shell/game.h"

namespace kh {

struct SessionOptions {
    std::string contentDir;  // empty: the default content directory
    std::string dataDir;     // empty: the game's XDG data directory; ":memory:" keeps stores in memory
    std::string os = "linux";
    // Content already loaded and checked, shared by many sessions (a planner
    // playing game after game); null: the session loads contentDir itself.
    const ContentLibrary* content = nullptr;
    // With ":memory:": the stores start as a relaunch would find these (what
    // they committed), so that many games can go on from one saved state
    // without a disk; null: empty stores.
    const MemoryStoreProvider* savedStores = nullptr;
};

class HeadlessSession {
public:
    explicit HeadlessSession(SessionOptions options);
    // Plays on content already loaded and checked, which must outlive the
    // session (benchmarks build many games from one load).
    HeadlessSession(SessionOptions options, const ContentLibrary& content);
    ~HeadlessSession();

    // Runs the script; returns the exit code (0, or 2 for a bad line, with
    // "line N: ..." written to err).
    int run(std::istream& script, std::ostream& out, std::ostream& err);
    // Runs one line; throws ScriptError. Returns false once the app quit.
    bool command(const std::string& line, std::ostream& out);
    // Plays one parsed command, as command() does.
    bool play(const script::Command& command, std::ostream& out);

    Game& game() { return *game_; }
    Clip* resolve(const std::string& target) const;  // nullptr if no such clip
    // What the dump command prints; each dump reports the sounds and
    // addresses since the last one.
    nlohmann::json dump();
    nlohmann::json tree() const;

    Scheduler scheduler;
    RecordingSound sound;
    FakeNetwork network;
    RecordingUrlOpener urls;
    FakeHost host;
    std::unique_ptr<AdService> adService;
    std::unique_ptr<StoreProvider> stores;

private:
    void pointerAt(Clip& target, bool release);
    // The dump; markReported: later dumps leave out the sounds and addresses
    // in it (an expect looks without using them up). Given the path of an
    // expect, only the fields on the way to it.
    nlohmann::json dumpJson(bool markReported, std::string_view path = {});

    void openServices();
    void startGame(const ContentLibrary& content);

    SessionOptions options_;
    ContentLibrary ownContent_;  // loaded by the session unless it was handed some
    std::unique_ptr<Game> game_;
    std::size_t soundsReported_ = 0;
    std::size_t urlsReported_ = 0;
};

// A script's TARGET on the scene (see above); nullptr if no such clip.
Clip* resolveTarget(const Scene& scene, const std::string& target);

struct StagePoint {
    double x, y;
};

// Where a script's press on the target lands: the centre of the part of it that
// is on the stage, as a finger can reach only that. Throws ScriptError when none
// of it is (an icon parked off to the side, say).
StagePoint pressPoint(const Scene& scene, const Clip& target);

// A tap's stage coordinates, checked to lie on the stage.
StagePoint tapPoint(const Scene& scene, double x, double y);

// What the tree command prints: the clip and everything under it.
nlohmann::json treeJson(const Clip& clip);

nlohmann::json toJson(const Scalar& s);
// The game record as the dump shows it; given only, just that field.
nlohmann::json recordToJson(GameRecord& record, std::string_view only = {});

}  // namespace kh
