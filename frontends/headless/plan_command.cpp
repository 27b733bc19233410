#include "headless/plan_command.h"

#include <cstdlib>
#include <ostream>

#include "headless/plan_playout.h"

namespace kh {

namespace {

void printPlan(const PlanOutcome& plan, std::ostream& out) {
    out << "# the way out: " << plan.actions << " player actions, played from the app's start\n";
    for (const std::string& l : plan.lines) out << l << "\n";
}

}  // namespace

void printPlanInProgress(HeadlessSession& session, const SessionOptions& options, std::ostream& out) {
    session.game().saveSlot.save();
    // The plan's games play on the content this game plays, and go on from
    // what it just saved: its in-memory stores as a relaunch finds them, or
    // its folder (which planning copies aside before playing).
    const ContentLibrary& content = session.game().scene.content();
    const planner::Planner planner(content);
    SessionOptions shared = options;
    shared.content = &content;
    if (auto* memory = dynamic_cast<MemoryStoreProvider*>(session.stores.get())) {
        shared.dataDir = ":memory:";
        shared.savedStores = memory;
    }
    const PlanOutcome plan = planSavedGame(shared, planner);
    if (plan.found) printPlan(plan, out);
    else out << "# no way out: " << plan.unmetNeed << "\n";
}

int runPlanCommand(const SessionOptions& options, std::ostream& out, std::ostream& err) {
    // The content is loaded once for all the plan's games.
    ContentLibrary content;
    content.loadDirectory(options.contentDir.empty() ? defaultContentDir() : options.contentDir);
    content.validate();
    const planner::Planner planner(content);
    SessionOptions shared = options;
    shared.content = &content;
    PlanOutcome plan = planSavedGame(shared, planner);
    if (!plan.found) {
        if (std::getenv("KEYHOLE_PLAN_TRACE"))
            for (const std::string& l : plan.lines) err << l << "\n";
        err << "keyhole: no way out: " << plan.unmetNeed << "\n";
        return kNoPlanExit;
    }
    printPlan(plan, out);
    return 0;
}

}  // namespace kh
