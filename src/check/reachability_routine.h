// The checker routine of reachability, safety and bound queries (types 0,
// 1, 43, 44), and the start successor that every symbolic routine puts into
// its pipeline.
#pragma once

#include "check/check_result.h"
#include "pipeline/successor.h"

class AbstractJob;
class ModelChecker;
class StopSink;
class TraceRefinement;

// Runs the top stage of the last search preparation ("reachability-filter")
// from the start successor into a StopSink (trace mode 0, 1) or a MinCostSink
// (trace mode 2); a fastest trace is searched by checkFastestTrace
// (check/fastest_trace_search.h). Under the convex hull with a trace every
// reached state is proved by its trace (runCheckedSearch). found: a state satisfying the job's
// expression 0 was reached (first: its trace-store index, -1 without a
// store); for a bound query (supInf) found is always true so that the bounds
// are reported. Throws Bug for another trace mode; exceptions of the search
// pass on after the top stage was cleared and the sink released.
CheckResult checkReachability(ModelChecker& checker, AbstractJob& job, bool supInf);

// One search of the current top stage from the start successor into sink
// (made for that stage); the sink keeps what it was given. Exceptions of the
// search pass on after the top stage was cleared.
void runReachabilitySearch(ModelChecker& checker, AbstractJob& job, bool supInf, StopSink& sink);
// Searches as runReachabilitySearch; when the refinement is active (convex
// hull with a trace) a reached state must replay its trace: a spurious one
// refines the list and the search runs again, until a state replays
// (found, with its trace index), none is reached (not found), or the
// refinement cannot decide (found, undecided, no trace). The answer of the
// last search as reachabilityResult otherwise.
CheckResult runCheckedSearch(ModelChecker& checker, AbstractJob& job, bool supInf, StopSink& sink,
                             TraceRefinement& refinement);
// The routine's answer from what the sink kept (see checkReachability).
CheckResult reachabilityResult(const StopSink& sink, bool supInf);

// A new initial state of the compiled model (a copy of the job's start state
// when it has one: locations, variables and zone), without transition, with a root trace-store record
// when the checker keeps a trace store. The caller puts it into a pipeline,
// which takes the state.
Successor makeStartSuccessor(ModelChecker& checker, AbstractJob& job);
