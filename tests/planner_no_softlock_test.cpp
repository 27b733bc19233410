// No softlock, shown: from the state after every row of the walkthrough and
// from states of seeded random play, the planner finds a way out, and that
// plan, played as script lines in a fresh game continued from the same save,
// reaches the final page. The default run is short; scripts/soak.sh asks for
// more random states through KEYHOLE_PLAN_STATES.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <functional>

#include "headless/plan_playout.h"
#include "platform/store.h"
#include "rooms/room_views.h"
#include "random_play.h"
#include "run_binary.h"

namespace kh::test {
namespace {

namespace fs = std::filesystem;

// The default run: every walkthrough row and a few hundred random states;
// under the sanitizers (far slower) every sixteenth row and four. Every
// game is played in memory over the content loaded once: a saved state is
// what the game committed, and a plan starts from it as a relaunch would.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRowStep = 16, kRandomStates = 4;
#else
constexpr int kRowStep = 1, kRandomStates = 185;
#endif

int fromEnv(const char* name, int otherwise) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : otherwise;
}

const ContentLibrary& theContent() {
    static ContentLibrary content = [] {
        ContentLibrary c;
        c.loadDirectory(defaultContentDir());
        c.validate();
        return c;
    }();
    return content;
}

const planner::Planner& thePlanner() {
    static planner::Planner p(theContent());
    return p;
}

SessionOptions over(const MemoryStoreProvider* saved, const std::string& os) {
    SessionOptions o;
    o.dataDir = ":memory:";
    o.savedStores = saved;
    o.os = os;
    o.content = &theContent();
    return o;
}

// What the game committed when the player left it, as a relaunch finds it.
std::unique_ptr<MemoryStoreProvider> savedState(HeadlessSession& session) {
    return dynamic_cast<MemoryStoreProvider&>(*session.stores).committedCopy();
}

// The rows of the walkthrough: its lines up to each "# row N" comment.
std::vector<std::vector<std::string>> walkthroughRows() {
    std::ifstream in(std::string(KEYHOLE_TEST_DATA) + "/walkthrough.keyhole");
    std::vector<std::vector<std::string>> rows(1);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("# row ", 0) == 0) rows.emplace_back();
        rows.back().push_back(line);
    }
    return rows;
}

// The plan's lines played in a fresh game from the saved state.
std::string playPlan(const MemoryStoreProvider& saved, const std::string& os, const std::vector<std::string>& lines) {
    HeadlessSession session(over(&saved, os));
    std::ostringstream sink;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        try {
            if (!session.command(lines[i], sink)) return "the game quit at plan line " + std::to_string(i + 1);
        } catch (const ScriptError& e) {
            return "plan line " + std::to_string(i + 1) + " (" + lines[i] + "): " + e.what();
        }
    }
    if (session.game().scene.root().currentLabel() != "finalpages" || !session.game().endOfGame.levelComplete)
        return "the plan ends on " + session.game().scene.root().currentLabel() + ", not the final page";
    return "";
}

std::string stateOf(const MemoryStoreProvider& saved, const std::string& os) {
    HeadlessSession session(over(&saved, os));
    const GameRecord& r = session.game().record;
    std::ostringstream s;
    s << "wall " << r.lastFrame << ", strip [";
    for (auto id : r.array) s << id << " ";
    s << "], puzzles solved:";
    for (std::size_t p = 1; p < r.PuzzleArr.size(); ++p)
        if (r.PuzzleArr.saysDone(p)) s << " " << p;
    return s.str();
}

struct Tally {
    int states = 0, played = 0, longest = 0;
    long long total = 0;
    void add(int actions) {
        ++played;
        longest = std::max(longest, actions);
        total += actions;
    }
};

// Plans from the saved state and plays the plan; a failure says where the
// state came from, the state and the need.
void checkState(const MemoryStoreProvider& saved, const std::string& os, const std::string& from, Tally& tally) {
    ++tally.states;
    PlanOutcome plan = planSavedGame(over(&saved, os), thePlanner());
    if (!plan.found) {
        ADD_FAILURE() << from << ": no plan (" << stateOf(saved, os) << "): " << plan.unmetNeed;
        return;
    }
    if (std::string broken = playPlan(saved, os, plan.lines); !broken.empty()) {
        ADD_FAILURE() << from << ": the plan of " << plan.actions << " actions does not play (" << stateOf(saved, os)
                      << "): " << broken;
        return;
    }
    tally.add(plan.actions);
}

TEST(PlannerNoSoftlock, EveryRowOfTheWalkthroughAndSeededRandomPlayHaveAWayOut) {
    const auto start = std::chrono::steady_clock::now();
    Tally tally;
    // After every row of the walkthrough.
    {
        HeadlessSession session(over(nullptr, "linux"));
        std::ostringstream sink;
        const auto rows = walkthroughRows();
        const std::size_t every = static_cast<std::size_t>(fromEnv("KEYHOLE_PLAN_EVERY_ROW", kRowStep));
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (const std::string& l : rows[r]) session.command(l, sink);
            if (r == 0 || session.game().endOfGame.levelComplete) continue;  // before play starts, after it ends
            if (r % every != 0) continue;
            // The player leaves the game here: it is saved, as a phone does.
            session.command("background", sink);
            session.command("foreground", sink);
            checkState(*savedState(session), "linux", "after walkthrough " + rows[r].front().substr(2), tally);
        }
    }
    // Seeded random play; the player leaves the game where it ended.
    const int randomStates = fromEnv("KEYHOLE_PLAN_STATES", kRandomStates);
    for (int seed = 1; seed <= randomStates; ++seed) {
        RandomPlayOptions o;
        o.seed = static_cast<std::uint64_t>(seed);
        o.actions = 20 + (seed * 37) % 400;
        o.restartEvery = 0;
        o.livenessEvery = 0;
        o.content = &theContent();
        std::unique_ptr<MemoryStoreProvider> saved;
        o.atEnd = [&saved](HeadlessSession& session) {
            std::ostringstream sink;
            for (const char* l : {"foreground", "network on", "ads close", "background"}) session.command(l, sink);
            saved = savedState(session);
        };
        RandomPlayResult r = randomPlay(o, ":memory:");
        ASSERT_TRUE(r.ok) << "seed " << seed << ": " << r.failure;
        ASSERT_TRUE(saved) << "seed " << seed;
        checkState(*saved, seed % 2 ? "android" : "linux",
                   "random play seed " + std::to_string(seed) + " after " + std::to_string(o.actions) + " actions", tally);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "[planner] states tried " << tally.states << ", plans played " << tally.played << ", longest "
              << tally.longest << " actions, average " << (tally.played ? tally.total / tally.played : 0) << " ("
              << seconds << " s)\n";
    EXPECT_EQ(tally.played, tally.states);
}

// The plan for a new game is no longer, in player actions, than the
// walkthrough's route.
TEST(PlannerNoSoftlock, TheNewGamesPlanIsNoLongerThanTheWalkthrough) {
    std::ifstream in(std::string(KEYHOLE_TEST_DATA) + "/walkthrough.keyhole");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    PlanOutcome plan = planSavedGame(over(nullptr, "linux"), thePlanner());
    ASSERT_TRUE(plan.found) << plan.unmetNeed;
    std::cout << "[planner] new game: " << plan.actions << " actions, the walkthrough " << playerActions(lines) << "\n";
    EXPECT_LE(plan.actions, playerActions(lines));
}

// The animal box of the black cabinet leaves play the moment it is solved.
// A player who closes it then, before taking its onyx, leaves the wall and
// comes back, or leaves the game and continues it, still finds the onyx: the
// box stays drawn open on the cabinet's view with the onyx in it.
TEST(PlannerNoSoftlock, TheAnimalBoxsOnyxCanStillBeTakenAfterTheBoxIsClosed) {
    const std::string take = "press holder/dor/m8/holder/dor/m2/pt2";
    std::ifstream in(std::string(KEYHOLE_TEST_DATA) + "/walkthrough.keyhole");
    std::vector<std::string> before;
    for (std::string l; std::getline(in, l) && l != take;) before.push_back(l);
    ASSERT_FALSE(in.eof()) << "the walkthrough takes the onyx with: " << take;
    const std::vector<std::string> closeAndLeave = {"click holder/dor/m8/holder/Down_btn", "wait 500",
                                                    "click holder/Down_btn", "wait 500", "press Right_btn",
                                                    "wait 1000", "press Right_btn", "wait 1000"};
    const std::vector<std::string> closeAndQuit = {"click holder/dor/m8/holder/Down_btn", "wait 500",
                                                   "click holder/Down_btn", "wait 500", "background"};
    const std::vector<std::string> backForIt = {"click holder/dor/d8", "wait 500", take, "wait 1000"};
    for (bool relaunch : {false, true}) {
        HeadlessSession first(over(nullptr, "linux"));
        std::ostringstream sink;
        for (const std::string& l : before) first.command(l, sink);
        const GameRecord& solved = first.game().record;
        ASSERT_TRUE(solved.PuzzleArr.saysDone(11));
        ASSERT_FALSE(planner::holds(solved, 21)) << "the onyx is still in the box";
        for (const std::string& l : relaunch ? closeAndQuit : closeAndLeave) first.command(l, sink);
        std::unique_ptr<HeadlessSession> later;
        if (relaunch) {
            later = std::make_unique<HeadlessSession>(over(savedState(first).get(), "linux"));
            for (const char* l : {"wait 8000", "click loadbtn", "wait 2000"}) later->command(l, sink);
        }
        HeadlessSession& s = relaunch ? *later : first;
        ASSERT_EQ(s.game().scene.root().currentLabel(), "f9") << (relaunch ? "continued" : "back on the strong room");
        for (const std::string& l : backForIt) s.command(l, sink);
        EXPECT_TRUE(planner::holds(s.game().record, 21)) << (relaunch ? "after the game is continued" : "after leaving the wall");
    }
}

// Records edited so that the game cannot be finished: the planner names the
// first need that can no longer be met.
TEST(PlannerNoSoftlock, ARecordThatCannotBeFinishedSaysWhichNeedIsUnmet) {
    const planner::Planner& p = thePlanner();
    const RoomViewCatalogue views(theContent());
    auto fresh = [&] {
        GameRecord r;
        r.useHotspotLists(views.startingLists());
        return r;
    };
    struct Case {
        const char* what;
        std::function<void(GameRecord&)> edit;
        const char* says;  // a piece of the one line
    };
    const Case cases[] = {
        {"the front-door key taken and gone from the strip",
         [](GameRecord& r) { r.ObjArr.set(52, std::int64_t{0}); }, "item 52 is needed"},
        {"the crank taken and lost before either winch",
         [](GameRecord& r) { r.ObjArr.set(19, std::int64_t{0}); }, "item 19 is needed"},
        {"the jewel board's close-up out of play before it is solved",
         [](GameRecord& r) { r.removeHotspot(5, 1); }, "holder/dor/m5/puzzle_16"},
    };
    for (const Case& c : cases) {
        GameRecord r = fresh();
        c.edit(r);
        const std::string need = p.unmetNeed(r);
        EXPECT_NE(need.find(c.says), std::string::npos) << c.what << ": " << need;
        EXPECT_EQ(need.find('\n'), std::string::npos) << c.what << ": one line";
    }
    // A new game has every need within reach.
    GameRecord r = fresh();
    EXPECT_EQ(p.unmetNeed(r), "") << "a new game";
}

// Every step of the way out serves a puzzle, so the hint page can open at
// it; only the front door and taking its key serve none (the page then says
// every puzzle is solved).
TEST(PlannerNoSoftlock, EveryStepButTheFrontDoorServesAPuzzleForTheHints) {
    const planner::Planner& p = thePlanner();
    std::vector<int> doorNeeds;
    for (const planner::Step& s : p.level().steps)
        if (s.ends)
            for (const planner::Need& n : s.needs) doorNeeds.push_back(n.item);
    for (const planner::Step& s : p.level().steps) {
        const bool forTheDoor = !s.gives.empty() && std::find(doorNeeds.begin(), doorNeeds.end(), s.gives[0]) != doorNeeds.end();
        if (!s.ends && !forTheDoor) {
            EXPECT_GT(p.puzzleServed(s), 0) << s.what << " at " << s.spot->path;
        }
    }
}

}  // namespace
}  // namespace kh::test
