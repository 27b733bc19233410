/*
 * Plays a headless game with random taps, waits and outside events and checks a set of invariants
 * as it goes. Each action is a line of text, so a failing run can be played again and cut down.
 * randomPlay picks its lines from what is on the stage, replay only plays given lines, and shrink
 * calls replay on ever shorter scripts. All of them go through Player, which owns the session and
 * reports a broken rule as "kind: detail". shrink compares that kind, so new messages have to keep
 * the form.
 */
#include "random_play.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "headless/session.h"
#include "platform/shake.h"
#include "system/sqlite_store.h"

namespace kh::test {
namespace {

// Must be the name the game saves under: restart opens this store directly, and finding nothing
// there it would skip the comparison of saved and continued game.
constexpr const char* kSaveStore = "hallkey4445";
// What the controller saves beside the record.
const char* const kControllerSaved[] = {"timeCnt", "gameStatus", "timerunss", "score"};
// The counted items and their counters in the record.
struct Counted {
    std::int64_t id;
    const char* counter;
};
// The invariants tie each pair together: the item is in the strip exactly when its counter is
// above zero.
const Counted kCounted[] = {{21, "BlackCount"}, {22, "WhiteCount"}, {39, "SilverCount"}, {50, "ScrewCount"},
                            {51, "CutCount"}};

// A clip counts as inside itself, and a null clip is inside nothing, so the result of a hit test
// can be passed in directly.
bool inside(const Clip* c, const Clip* ancestor) {
    for (; c; c = c->parent())
        if (c == ancestor) return true;
    return false;
}

// Everything on the stage a finger can reach that answers a touch, as the
// point to tap it at.
std::vector<StagePoint> tappable(const Scene& scene) {
    std::vector<StagePoint> out;
    std::vector<Clip*> answering;
    std::function<void(Clip&)> walk = [&](Clip& c) {
        // An invisible clip hides everything below it, so its children are not visited either.
        if (!c.visible) return;
        if (c.onPress || c.onClick) answering.push_back(&c);
        for (auto& k : c.children()) walk(*k);
    };
    walk(scene.root());
    for (Clip* c : answering) {
        try {
            StagePoint p = pressPoint(scene, *c);
            // Rounded before the hit test, because the script line carries whole numbers: the
            // point checked has to be the point tapped later.
            p.x = std::round(p.x), p.y = std::round(p.y);
            // Another clip may lie on top at this point. The point counts only if the clip hit is
            // c or lies within it.
            if (inside(scene.hitTest(p.x, p.y), c)) out.push_back(p);
        } catch (const ScriptError&) {
            // Off the stage: a finger cannot reach it.
        }
    }
    return out;
}

class Player {
public:
    Player(std::string dataDir, std::string os, const ContentLibrary* content = nullptr)
        : dataDir_(std::move(dataDir)), os_(std::move(os)), content_(content) {
        open();
    }

    // Plays one line; returns the invariant broken after it, or "".
    std::string play(const std::string& line) {
        // The two lines starting with # are handled here; the rest are commands of the session.
        // Errors thrown on the way become failures of their own kinds, "script" and "exception".
        try {
            if (line == "#restart") return restart();
            if (line == "#live") return liveness();
            std::ostringstream sink;
            if (!session_->command(line, sink)) {
                // The player quit: the app starts again, as a phone would on the next tap.
                open();
                return "";
            }
        } catch (const ScriptError& e) {
            return "script: " + line + ": " + e.what();
        } catch (const std::exception& e) {
            return "exception: " + line + ": " + e.what();
        }
        return invariants();
    }

    HeadlessSession& session() { return *session_; }

private:
    void open() {
        SessionOptions o;
        o.dataDir = dataDir_;
        o.os = os_;
        o.content = content_;
        // In memory, what the last game committed is what a relaunch finds.
        std::unique_ptr<MemoryStoreProvider> saved;
        // The copy has to be taken while the old session still exists. After restart() there is no
        // session left and savedStores is null.
        if (session_)
            if (auto* memory = dynamic_cast<MemoryStoreProvider*>(session_->stores.get())) saved = memory->committedCopy();
        o.savedStores = saved.get();
        // The old session is gone before the new one starts, so two never use the data directory
        // at once. The copy in saved lives until the end of open(), since the options hold only a
        // plain pointer to it.
        session_.reset();
        session_ = std::make_unique<HeadlessSession>(o);
    }

    std::string invariants() {
        Game& g = session_->game();
        // Icon places and label texts are compared only while this is true. What is in the strip
        // and what the counters say must hold at every moment.
        const bool settled = g.input.allowed();  // nothing is on its way into the strip, no label mid-count
        const auto& strip = g.record.array;
        std::set<std::int64_t> seen;
        for (auto id : strip) {
            if (id < 1 || id > g.record.total) return "strip: item " + std::to_string(id) + " is not an item";
            if (!seen.insert(id).second) return "strip: item " + std::to_string(id) + " is in the strip twice";
        }
        for (std::size_t k = 0; settled && k < strip.size(); ++k) {
            Clip* icon = g.strip.icon(strip[k]);
            Clip* slot = g.strip.slotMarker(static_cast<int>(k));
            if (!icon || !slot || shaking(*icon)) continue;  // a refused try shakes the icon about its slot
            if (icon->x != slot->x || icon->y != slot->y)
                return "strip: item " + std::to_string(strip[k]) + " is not on slot " + std::to_string(k);
        }
        int selected = 0;
        for (std::int64_t id = 1; id <= g.record.total; ++id)
            if (Clip* icon = g.strip.icon(id); icon && icon->currentFrame() == 2) ++selected;
        if (selected > 1) return "selection: " + std::to_string(selected) + " items are selected at once";
        nlohmann::json record = recordToJson(g.record);
        for (const Counted& c : kCounted) {
            const std::int64_t count = record[c.counter].get<std::int64_t>();
            const bool held = std::find(strip.begin(), strip.end(), c.id) != strip.end();
            // Needs its own check: a counter of -1 with the item absent would pass the next one,
            // as both sides are then false.
            if (count < 0) return std::string("counter: ") + c.counter + " is " + std::to_string(count);
            if (held != (count > 0))
                return std::string("counter: ") + c.counter + " is " + std::to_string(count) + " but item " +
                       std::to_string(c.id) + (held ? " is" : " is not") + " in the strip";
            Clip* icon = g.strip.icon(c.id);
            Clip* label = icon ? icon->child("gtxt") : nullptr;
            if (settled && held && label && label->text != std::to_string(count))
                return std::string("counter: the label of item ") + std::to_string(c.id) + " says \"" + label->text +
                       "\" where " + c.counter + " is " + std::to_string(count);
        }
        // Seven points for each second, exactly: after 10 s the score must be 70.
        if (g.gameClock.score != 7 * g.gameClock.seconds)
            return "clock: score " + std::to_string(g.gameClock.score) + " after " + std::to_string(g.gameClock.seconds) +
                   " s of play";
        if (g.gameClock.countdown < 0 || g.gameClock.countdown > 300)
            return "countdown: " + std::to_string(g.gameClock.countdown) + " is outside 0..300";
        return "";
    }

    // The player puts the phone down for a while with everything back to
    // normal: whatever was animating or waiting has finished, so the game
    // must take taps again.
    std::string liveness() {
        std::ostringstream sink;
        // The wait comes last, after the app is back in front, online and without an
        // advertisement. Blocked input is normal for a while, so it counts as a fault only after
        // this quiet time.
        for (const char* line : {"foreground", "network on", "ads close", "wait 10000"})
            if (!session_->command(line, sink)) return "";
        if (!session_->game().input.allowed())
            return "input: still blocked after 10 s of quiet on " + session_->game().scene.root().currentLabel();
        return invariants();
    }

    // The game is killed where it stands and started again; continuing it
    // gives back the last game it saved.
    std::string restart() {
        // The names come from the live record, so they have to be gathered before the session is
        // dropped.
        std::vector<std::string> keys;
        for (auto& f : session_->game().record.fields())
            if (f.saved) keys.push_back(f.name);
        keys.insert(keys.end(), std::begin(kControllerSaved), std::end(kControllerSaved));
        session_.reset();
        nlohmann::json saved = nlohmann::json::object();
        {
            // The inner block closes the store before open() starts a session on the same
            // directory. Keys without a stored value are left out and so not compared later.
            SqliteStoreProvider disk(dataDir_);
            KeyValueStore& store = disk.open(kSaveStore);
            for (const auto& k : keys)
                if (auto v = store.get(k)) saved[k] = storeJson(*v);
        }
        open();
        std::ostringstream sink;
        session_->command("wait 7000", sink);
        Clip* load = session_->resolve("loadbtn");
        if (saved.empty()) return invariants();
        // A game the player left behind is offered again, unless it had ended.
        const bool ended = saved.contains("gameStatus") && saved["gameStatus"] == true;
        // An ended game may go without the button. If the button is shown all the same, the game
        // is continued and compared like any other.
        if (!load || !load->visible || !load->onClick)
            return ended ? invariants() : "continue: the saved game is not offered on the play page";
        session_->command("click loadbtn", sink);
        session_->command("wait 100", sink);
        nlohmann::json now = session_->dump();
        // The close-up panels always come back closed.
        saved["ZoomClicked"] = false;
        for (auto& [k, v] : saved.items()) {
            // A key not found among the record's fields under MyVar is looked for under Ads;
            // missing from both, it is a failure.
            const nlohmann::json& part = now["MyVar"].contains(k) ? now["MyVar"] : now["Ads"];
            if (!part.contains(k)) return "continue: " + k + " is saved but not in the game";
            if (part[k] != v)
                return "continue: " + k + " was saved as " + shortQuote(v.dump()) + " and came back as " +
                       shortQuote(part[k].dump());
        }
        return invariants();
    }

    static nlohmann::json storeJson(const StoreValue& v) {
        if (auto* b = std::get_if<bool>(&v)) return *b;
        if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
        if (auto* s = std::get_if<std::string>(&v)) return *s;
        // A list is the kind left after the three tests above. std::get throws for anything else,
        // so a new kind of stored value needs its own case here.
        auto list = nlohmann::json::array();
        for (auto& item : std::get<ScalarList>(v)) list.push_back(toJson(item));
        return list;
    }

    std::string dataDir_, os_;
    // Not owned: the library has to outlive the player, which passes it on at every start.
    const ContentLibrary* content_ = nullptr;
    std::unique_ptr<HeadlessSession> session_;
};

std::string osOf(const std::vector<std::string>& script) {
    // rfind with position 0 tests for a prefix. "#os android" gives "android", and a script
    // without this line runs as linux.
    if (!script.empty() && script[0].rfind("#os ", 0) == 0) return script[0].substr(4);
    return "linux";
}

// The kind of failure, for telling whether a shorter script fails the same way.
std::string kindOf(const std::string& failure) { return failure.substr(0, failure.find(':')); }

}  // namespace

RandomPlayResult randomPlay(const RandomPlayOptions& o, const std::string& dataDir) {
    std::mt19937_64 rng(o.seed);
    // The generator's sequence is fixed by the C++ standard, while the results of the standard
    // distributions are not; a plain remainder therefore gives the same picks everywhere. n must
    // not be 0.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    RandomPlayResult r;
    const std::string os = o.seed % 2 ? "android" : "linux";
    r.script.push_back("#os " + os);
    Player player(dataDir, os, o.content);
    static const int kWaits[] = {0, 50, 100, 300, 500, 1000, 3000, 7000};
    static const char* const kOthers[] = {"key back", "key menu", "key search", "background", "foreground",
                                          "network off", "network on", "ads fill", "ads fail", "ads close"};
    for (int n = 1; n <= o.actions && r.ok; ++n) {
        std::vector<std::string> lines;
        // A restart goes before a liveness check when both fall due on the same action. An
        // interval of 0 turns its check off.
        if (o.restartEvery && n % o.restartEvery == 0) {
            lines.push_back("#restart");
            ++r.restarts;
        } else if (o.livenessEvery && n % o.livenessEvery == 0) {
            lines.push_back("#live");
        } else {
            const std::size_t roll = pick(100);
            // Out of 100 rolls, 62 tap something that answers, 8 tap any point of the 800 by 480
            // stage, 18 wait and 12 send a key or an outside event. With nothing to tap, the
            // action passes without a line.
            if (roll < 62) {
                auto spots = tappable(player.session().game().scene);
                if (!spots.empty()) {
                    const StagePoint p = spots[pick(spots.size())];
                    lines.push_back("tap " + std::to_string(static_cast<long long>(p.x)) + " " +
                                    std::to_string(static_cast<long long>(p.y)));
                    ++r.taps;
                }
            } else if (roll < 70) {
                lines.push_back("tap " + std::to_string(pick(800)) + " " + std::to_string(pick(480)));
            } else if (roll < 88) {
                lines.push_back("wait " + std::to_string(kWaits[pick(std::size(kWaits))]));
            } else {
                lines.push_back(kOthers[pick(std::size(kOthers))]);
            }
        }
        for (const auto& line : lines) {
            // Noted before it is played, so the line that fails is the last one in the script.
            r.script.push_back(line);
            std::string broken = player.play(line);
            if (!broken.empty()) {
                r.ok = false;
                r.failure = "action " + std::to_string(n) + " (" + line + "): " + broken;
                break;
            }
        }
    }
    // Runs after a failed run as well, while the session is still open.
    if (o.atEnd) o.atEnd(player.session());
    return r;
}

RandomPlayResult replay(const std::vector<std::string>& script, const std::string& dataDir,
                        const RandomPlayOptions&) {
    RandomPlayResult r;
    Player player(dataDir, osOf(script));
    for (std::size_t i = 0; i < script.size(); ++i) {
        // The platform line was already used to set up the player and is not a command.
        if (script[i].rfind("#os ", 0) == 0) continue;
        std::string broken = player.play(script[i]);
        if (!broken.empty()) {
            r.ok = false;
            r.failure = "line " + std::to_string(i + 1) + " (" + script[i] + "): " + broken;
            r.script.assign(script.begin(), script.begin() + static_cast<std::ptrdiff_t>(i + 1));
            return r;
        }
    }
    r.script = script;
    return r;
}

std::vector<std::string> shrink(const std::vector<std::string>& failing, const RandomPlayOptions& checks,
                                const std::string& dataDirBase) {
    int tries = 0;
    auto fails = [&](const std::vector<std::string>& s, const std::string& kind) {
        // A new directory for each try, so that no saved game of an earlier try changes the
        // outcome.
        const std::string dir = dataDirBase + "/try" + std::to_string(++tries);
        RandomPlayResult r = replay(s, dir, checks);
        return !r.ok && kindOf(r.failure.substr(r.failure.find("): ") + 3)) == kind;
    };
    RandomPlayResult first = replay(failing, dataDirBase + "/try0", checks);
    // A script that does not fail when played again cannot be shortened by trial, so it is
    // returned as it came.
    if (first.ok) return failing;
    const std::string kind = kindOf(first.failure.substr(first.failure.find("): ") + 3));
    std::vector<std::string> best = first.script;  // nothing after the failure matters
    // Remove ever smaller pieces while the failure stays; the first line (the
    // platform) stays. A bounded number of tries keeps a bad case quick.
    for (std::size_t piece = std::max<std::size_t>(1, best.size() / 2); piece >= 1 && tries < 400; piece /= 2) {
        // Each round tries to cut pieces of one size, then the size is halved: 40 lines give 20,
        // 10, 5, 2 and 1.
        for (std::size_t at = 1; at < best.size() && tries < 400;) {
            std::vector<std::string> shorter = best;
            const std::size_t end = std::min(best.size(), at + piece);
            shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(at),
                          shorter.begin() + static_cast<std::ptrdiff_t>(end));
            // After a successful cut, at stays where it is, because the following lines have moved
            // up to it. Otherwise the piece is needed and is stepped over.
            if (shorter.size() > 1 && fails(shorter, kind)) best = std::move(shorter);
            else at += piece;
        }
        if (piece == 1) break;
    }
    return best;
}

}  // namespace kh::test
