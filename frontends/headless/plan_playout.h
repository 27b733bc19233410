#pragma once
// Plays the planner's steps in a game of its own and writes down what it
// played: a short way out (not proven the shortest), as script lines a headless run can
// play from the same start. Every effect and every wait is the game's own:
// after each tap the game is run on, frame by frame, until it is quiet again
// (input open, nothing moving), and that time is the wait written.
#include <string>
#include <vector>

#include "headless/session.h"
#include "planner/planner.h"

namespace kh {

struct PlanOutcome {
    bool found = false;
    std::vector<std::string> lines;  // script lines, with a comment before each step
    int actions = 0;                 // player actions: clicks, presses, taps and keys
    std::string unmetNeed;           // no plan: why, in one line
};

// The plan for the saved game of the data folder in `options` (a new game
// when none is offered), played from the app's start in a copy of that
// folder; the folder itself is not touched.
PlanOutcome planSavedGame(const SessionOptions& options, const planner::Planner& planner);

// Plays on from where the session stands (the game's start, the play page,
// or a wall), appending the lines; the session is left on the final page
// when a plan is found.
PlanOutcome playOut(HeadlessSession& session, const planner::Planner& planner, PlanOutcome out = {});

// The number of player actions in script lines.
int playerActions(const std::vector<std::string>& lines);

}  // namespace kh
