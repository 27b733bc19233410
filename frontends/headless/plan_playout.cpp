#include "headless/plan_playout.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>

#include "platform/scene.h"
#include "platform/sim_ads.h"
#include "system/sqlite_store.h"

namespace kh {
namespace {

namespace fs = std::filesystem;
using planner::Act;
using planner::Opening;

constexpr const char* kFinalPage = "finalpages";
constexpr const char* kStripIcons = "pannals/content/md";
constexpr const char* kPageClose = "panel/close_btn";
// The room view of every wall stands in the wall's holder.
constexpr const char* kWallView = "holder/dor";
constexpr const char* kBack = "Down_btn";
// The longest the game may take to be quiet after one tap; longer is a fault.
constexpr std::int64_t kLongestSettleMs = 20000;
// How long a clip that is still playing once input is back is waited for.
constexpr std::int64_t kLongestLoopMs = 2000;

bool reachable(const Scene& scene, const Clip* c) {
    if (!c) return false;
    for (const Clip* p = c; p; p = p->parent())
        if (!p->visible) return false;
    try {
        StagePoint p = pressPoint(scene, *c);
        for (const Clip* hit = scene.hitTest(p.x, p.y); hit; hit = hit->parent())
            if (hit == c) return true;
    } catch (const ScriptError&) {
    }
    return false;
}

class Player {
public:
    Player(HeadlessSession& s, const planner::Planner& p, PlanOutcome& out) : s_(s), p_(p), out_(out) {}

    bool run() {
        if (!start()) return false;
        closeAll();
        for (int guard = 0; guard < 4000; ++guard) {
            if (label() == kFinalPage) return true;
            Game& g = s_.game();
            auto choice = p_.next(g.record, label(), currentOpen());
            if (!choice) {
                if (g.endOfGame.levelComplete || endPlaying_) {
                    line("wait 1000");
                    if (++endWaits_ > 30) return fail("the end sequence never reached the final page");
                    continue;
                }
                const std::string need = p_.unmetNeed(g.record);
                return fail(need.empty() ? "no step can be made from " + label() + ", though every need can still be met" : need);
            }
            if (!make(*choice)) return false;
        }
        return fail("the plan grew past every bound");
    }

private:
    std::string label() const { return s_.game().scene.root().currentLabel(); }
    Clip* at(const std::string& target) const { return s_.resolve(target); }
    bool shown(const std::string& target) const { return reachable(s_.game().scene, at(target)); }

    bool fail(std::string why) {
        out_.found = false;
        out_.unmetNeed = std::move(why);
        return false;
    }

    // Plays one line and then runs the game until it is quiet again.
    void line(const std::string& l) {
        std::ostringstream sink;
        s_.command(l, sink);
        out_.lines.push_back(l);
        if (l.rfind("wait ", 0) != 0) settle();
    }

    bool quiet() const {
        const Game& g = s_.game();
        return g.input.allowed() && s_.scheduler.activeTweens() == 0 && !s_.scheduler.oneShotDueWithin(kLongestSettleMs / 4);
    }

    bool anyPlaying() const {
        bool any = false;
        s_.game().scene.forEach([&](Clip& c) {
            if (!any && c.playing() && c.visibleOnStage()) any = true;
        });
        return any;
    }

    void settle() {
        const std::int64_t frame = 1000 / s_.scheduler.fps() + 1;
        // The tap's effects show from the next frame on: one frame at the least.
        std::int64_t waited = 0;
        do {
            s_.game().advance(frame);
            waited += frame;
        } while (!quiet() && waited < kLongestSettleMs);
        // Then the clips that still play on to where they stop (an object is
        // offered on the frame after input comes back); a clip that loops
        // is given a while and then left to loop.
        for (std::int64_t extra = 0; anyPlaying() && extra < kLongestLoopMs; extra += frame) {
            s_.game().advance(frame);
            waited += frame;
        }
        out_.lines.push_back("wait " + std::to_string(waited));
        if (advertShowing()) line("ads close");
    }

    bool advertShowing() const {
        auto* sim = dynamic_cast<SimulatedAdService*>(s_.adService.get());
        return sim && sim->interstitialShowing();
    }

    // From the app's start: the loader, then a saved game continued, or a new
    // game through its instruction page. On a wall already: nothing to do.
    bool start() {
        if (s_.game().record.lastFrame > 0 && !at("loadbtn") && !at("play_btn")) return true;
        std::int64_t waited = 0;
        const std::int64_t frame = 1000 / s_.scheduler.fps() + 1;
        auto offered = [&](const char* b) {
            Clip* c = at(b);
            return c && c->visible && (c->onPress || c->onClick) && reachable(s_.game().scene, c);
        };
        while (!offered("play_btn") && !offered("loadbtn") && waited < kLongestSettleMs) {
            s_.game().advance(frame);
            waited += frame;
        }
        if (waited) out_.lines.push_back("wait " + std::to_string(waited));
        if (advertShowing()) line("ads close");
        if (offered("loadbtn")) {
            line("click loadbtn");
        } else if (offered("play_btn")) {
            line("click play_btn");
            if (shown("next_btn")) line("click next_btn");
        } else {
            return fail("the play page never offered a game");
        }
        return true;
    }

    // Out of any page and close-up, back on the wall.
    void closeAll() {
        for (int i = 0; i < 6 && shown(kPageClose); ++i) line("click " + std::string(kPageClose));
        for (int i = 0; i < 6 && !currentOpen().empty() && shown("holder/Down_btn"); ++i) line("click holder/Down_btn");
    }

    // The close-ups open now, outermost first: a back button on show says
    // one is open, the record says which (a close-up whose hotspot has just
    // left play stays on show with the record's count cleared).
    std::vector<Opening> currentOpen() const {
        const GameRecord& r = s_.game().record;
        const std::string wallBack = planner::LevelMap::holderOf(kWallView) + "/Down_btn";
        std::vector<Opening> open;
        if (!shown(wallBack) && !(r.HitClip && r.TopCount > 0)) return open;
        const int top = r.TopCount > 0 ? static_cast<int>(r.TopCount) : -1;
        open.push_back({std::string(kWallView), 0, top});
        if (top > 0) {
            const std::string inner = std::string(kWallView) + "/m" + std::to_string(top) + "/" + kWallView;
            if (shown(planner::LevelMap::holderOf(inner) + "/Down_btn") || (r.ShotClip && r.ShotCount > 0))
                open.push_back({inner, 0, r.ShotCount > 0 ? static_cast<int>(r.ShotCount) : -1});
        }
        return open;
    }

    // The script path of a clip on stage.
    static std::string pathOf(const Clip& c) {
        std::string path;
        for (const Clip* p = &c; p && p->parent(); p = p->parent()) path = p->name() + (path.empty() ? "" : "/" + path);
        return path;
    }

    // The back buttons of lock close-ups on show (a lock that opens a
    // close-up of its own has one), the innermost first.
    std::vector<std::string> lockBacks() const {
        std::vector<std::string> out;
        s_.game().scene.forEach([&](Clip& c) {
            if (c.name() != kBack || !reachable(s_.game().scene, &c)) return;
            const std::string path = pathOf(c);
            if (path.rfind(std::string(kWallView) + "/", 0) == 0 && path.find("holder/Down_btn") == std::string::npos)
                out.push_back(path);
        });
        std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        return out;
    }

    void goTo(const planner::Choice& c) {
        const planner::Spot& spot = *c.step->spot;
        if (shown(kPageClose) && !spot.pageItem) line("click " + std::string(kPageClose));
        if (spot.pageItem) return;
        // A lock's or inner view's own close-up stays open for a step inside it.
        for (const std::string& back : lockBacks()) {
            const std::string owner = back.substr(0, back.size() - std::string(kBack).size());
            if ((spot.path + "/").rfind(owner, 0) != 0 || !c.route.empty()) line("click " + back);
        }
        std::vector<Opening> open = currentOpen();
        std::size_t shared = 0;
        if (c.route.empty())
            while (shared < open.size() && shared < c.openings.size() && open[shared].view == c.openings[shared].view &&
                   open[shared].hotspot == c.openings[shared].hotspot)
                ++shared;
        // The wall's back button closes every close-up at once; to keep the
        // outer ones open, one level closes per back button, the innermost first.
        const std::string wallBack = planner::LevelMap::holderOf(kWallView) + "/Down_btn";
        for (int guard = 0; open.size() > shared && guard < 4; ++guard) {
            const std::string inner = planner::LevelMap::holderOf(open.back().view) + "/Down_btn";
            line("click " + (shared > 0 && shown(inner) ? inner : wallBack));
            open = currentOpen();
        }
        for (const planner::Move& m : c.route) line((m.press ? "press " : "click ") + m.target);
        for (std::size_t i = shared; i < c.openings.size(); ++i) {
            const Opening& o = c.openings[i];
            line("click " + o.view + "/d" + std::to_string(o.hotspot));
        }
    }

    // The item's icon on show in the strip, turning its pages.
    void showIcon(int item) {
        const std::string icon = kStripIcons + std::to_string(item);
        for (int i = 0; i < 12 && !shown(icon); ++i) {
            Clip* c = at(icon);
            const Scene& scene = s_.game().scene;
            const double y = c ? c->stageBounds().y : 0;
            // The strip's arrows answer as a player uses them: Up on the press, Down on the release.
            line(y > scene.height / 2.0 ? "press pannals/Up_Arr" : "click pannals/Down_Arr");
        }
    }

    void select(int item) {
        if (s_.game().strip.selected() == item) return;
        showIcon(item);
        line("press " + std::string(kStripIcons) + std::to_string(item));
    }

    bool make(const planner::Choice& c) {
        const planner::Step& st = *c.step;
        out_.lines.push_back("# " + st.what + (st.spot->pageItem ? " (page of item " + std::to_string(st.spot->pageItem) + ")"
                                                                 : " (" + st.spot->wall + ")"));
        goTo(c);
        if (st.spot->pageItem) {
            Game& g = s_.game();
            Clip* fixture = at(st.spot->path);
            const bool pageOpen = fixture && fixture->visibleOnStage();
            if (!pageOpen) {
                if (shown(kPageClose)) line("click " + std::string(kPageClose));
                if (g.strip.selected()) {
                    // Pressing a selected icon lets it go.
                    const std::int64_t sel = *g.strip.selected();
                    showIcon(static_cast<int>(sel));
                    line("press " + std::string(kStripIcons) + std::to_string(sel));
                }
                showIcon(st.spot->pageItem);
                line("press " + std::string(kStripIcons) + std::to_string(st.spot->pageItem));
            }
        }
        for (const Act& a : st.acts) {
            switch (a.kind) {
                case Act::Click: line("click " + a.target); break;
                case Act::Press: line("press " + a.target); break;
                case Act::Uncover:
                    if (!shown(a.shows)) line("click " + a.target);
                    break;
                case Act::Use:
                    select(a.item);
                    line("click " + a.target);
                    break;
            }
        }
        if (st.ends) endPlaying_ = true;
        if (st.done && !st.done(s_.game().record) && !st.ends)
            return fail("the step \"" + st.what + "\" at " + st.spot->path + " did not take in the game");
        return true;
    }

    HeadlessSession& s_;
    const planner::Planner& p_;
    PlanOutcome& out_;
    bool endPlaying_ = false;
    int endWaits_ = 0;
};

}  // namespace

int playerActions(const std::vector<std::string>& lines) {
    int n = 0;
    for (const std::string& l : lines)
        for (const char* word : {"click ", "press ", "tap ", "key "})
            if (l.rfind(word, 0) == 0) ++n;
    return n;
}

PlanOutcome playOut(HeadlessSession& session, const planner::Planner& planner, PlanOutcome out) {
    Player player(session, planner, out);
    try {
        out.found = player.run();
    } catch (const ScriptError& e) {
        out.found = false;
        out.unmetNeed = std::string("the plan's line ") + std::to_string(out.lines.size()) + " could not be played: " + e.what();
    }
    out.actions = playerActions(out.lines);
    return out;
}

PlanOutcome planSavedGame(const SessionOptions& options, const planner::Planner& planner) {
    SessionOptions copy = options;
    fs::path scratch;
    if (options.dataDir != ":memory:") {
        std::random_device rd;
        scratch = fs::temp_directory_path() / ("keyhole-plan-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(scratch);
        const fs::path from = options.dataDir.empty() ? fs::path(defaultDataDir()) : fs::path(options.dataDir);
        if (fs::exists(from)) fs::copy(from, scratch, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        copy.dataDir = scratch.string();
    }
    PlanOutcome out;
    {
        HeadlessSession session(copy);
        out = playOut(session, planner);
    }
    std::error_code ignored;
    if (!scratch.empty()) fs::remove_all(scratch, ignored);
    return out;
}

}  // namespace kh
