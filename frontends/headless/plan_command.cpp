#include "headless/plan_command.h"

#include <cstdlib>
#include <ostream>

#include "headless/plan_playout.h"

namespace kh {

int runPlanCommand(const SessionOptions& options, std::ostream& out, std::ostream& err) {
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
    out << "# the way out: " << plan.actions << " player actions, played from the app's start\n";
    for (const std::string& l : plan.lines) out << l << "\n";
    return 0;
}

}  // namespace kh
