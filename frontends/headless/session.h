#pragma once
// A game run without a window, driven by a script of commands, one per line:
//   wait MS | press TARGET | click TARGET | tap X Y | key back|menu|search
//   background | foreground | network on|off | ads fill|fail|close
//   quit | dump | tree | display
// TARGET is a '/'-separated path from a clip on the top-level clip, or from
// "@Class", the first instance of that class on screen.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/content.h"
#include "platform/doubles.h"
#include "platform/store.h"
#include "shell/game.h"

namespace kh {

struct SessionOptions {
    std::string contentDir;  // empty: the default content directory
    std::string dataDir;     // empty: the game's XDG data directory; ":memory:" keeps stores in memory
    std::string os = "linux";
};

class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HeadlessSession {
public:
    explicit HeadlessSession(SessionOptions options);
    ~HeadlessSession();

    // Runs the script; returns the exit code (0, or 2 for a bad line, with
    // "line N: ..." written to err).
    int run(std::istream& script, std::ostream& out, std::ostream& err);
    // Runs one command; throws ScriptError. Returns false once the app quit.
    bool command(const std::string& line, std::ostream& out);

    Game& game() { return *game_; }
    Clip* resolve(const std::string& target) const;  // nullptr if no such clip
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

    SessionOptions options_;
    ContentLibrary content_;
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

// The ranges of the numbers in script lines: a wait of up to a day of game
// time per line, tap coordinates far past the stage either way.
inline constexpr std::int64_t kLongestWaitMs = 24LL * 60 * 60 * 1000;
inline constexpr std::int64_t kFarthestTap = 100000;
// A whole number of a script line within [lo, hi]; a ScriptError saying what
// and the range otherwise.
std::int64_t scriptNumber(const std::string& text, const std::string& what, std::int64_t lo, std::int64_t hi);
// A piece of input for an error message: the text, or its first 40
// characters and "..." when longer, so a huge line never floods the output.
std::string shortQuote(const std::string& text);

nlohmann::json toJson(const Scalar& s);
nlohmann::json recordToJson(MyVar& record);

}  // namespace kh
