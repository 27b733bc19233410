#pragma once
// keyhole --plan: a short way out of the saved game (or of a new one),
// printed as script lines a headless run plays from the app's start.
#include <iosfwd>

#include "headless/session.h"

namespace kh {

// Exit code of a run whose game can no longer be finished.
inline constexpr int kNoPlanExit = 4;

// Prints the plan (0), or the unmet need in one line on err (kNoPlanExit).
int runPlanCommand(const SessionOptions& options, std::ostream& out, std::ostream& err);

// The headless command "plan": the game in progress is saved, and the plan
// for it, played from the app's start (the saved game continued), printed
// as script lines; when none exists, one comment line with the unmet need.
void printPlanInProgress(HeadlessSession& session, const SessionOptions& options, std::ostream& out);

}  // namespace kh
