#include "headless/plan_command.h"

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <random>

#include "headless/plan_playout.h"
#include "system/sqlite_store.h"

namespace kh {

namespace {

void printPlan(const PlanOutcome& plan, std::ostream& out) {
    out << "# the way out: " << plan.actions << " player actions, played from the app's start\n";
    for (const std::string& l : plan.lines) out << l << "\n";
}

// The stores of an in-memory session, written into a folder a planning
// session can continue from.
void copyMemoryStores(MemoryStoreProvider& from, const std::string& dir) {
    SqliteStoreProvider to(dir);
    for (const char* name : {"hallkey4445", "adFreeKTR"}) {
        MemoryStore* store = from.find(name);
        if (!store) continue;
        KeyValueStore& copy = to.open(name);
        for (const auto& [key, value] : store->device()) copy.set(key, value);
        copy.commit();
    }
}

}  // namespace

// The content the plan's games play on, loaded once for all of them.
static void loadContent(ContentLibrary& content, const SessionOptions& options) {
    content.loadDirectory(options.contentDir.empty() ? defaultContentDir() : options.contentDir);
    content.validate();
}

void printPlanInProgress(HeadlessSession& session, const SessionOptions& options, std::ostream& out) {
    session.game().saveSlot.save();
    ContentLibrary content;
    loadContent(content, options);
    const planner::Planner planner(content);
    SessionOptions shared = options;
    shared.content = &content;
    namespace fs = std::filesystem;
    fs::path scratch;
    if (auto* memory = dynamic_cast<MemoryStoreProvider*>(session.stores.get())) {
        std::random_device rd;
        scratch = fs::temp_directory_path() / ("keyhole-plan-stores-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(scratch);
        copyMemoryStores(*memory, scratch.string());
        shared.dataDir = scratch.string();
    }
    const PlanOutcome plan = planSavedGame(shared, planner);
    std::error_code ignored;
    if (!scratch.empty()) fs::remove_all(scratch, ignored);
    if (plan.found) printPlan(plan, out);
    else out << "# no way out: " << plan.unmetNeed << "\n";
}

int runPlanCommand(const SessionOptions& options, std::ostream& out, std::ostream& err) {
    ContentLibrary content;
    loadContent(content, options);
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
