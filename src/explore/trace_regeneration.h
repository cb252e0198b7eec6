// Trace regeneration: rebuilds the symbolic states of a diagnostic trace by
// replaying the transitions of a Trace from a start state through the
// search's own filters, taken from the filter registry by name.
//
// The replay carries a list of candidate paths (explore/trace_path.h). The
// first candidates are the steps of the delayed start state; each item of the
// trace turns every candidate into the steps its state reaches by that
// transition, one step per zone of a reached union (the zones after the first,
// in union order, ahead of the first zone). After each item candidates whose
// last state another candidate includes are pruned (of two equal ones the
// earlier stays).
//
// Replay chains, chosen from the System's flags:
//   channel priorities declared, or a clock guard on a broadcast-receiving
//   edge:  transition filter -> copy filter -> successor filter ->
//          FilterSuccessorByTransition (the item) -> delay filter -> candidates
//   otherwise:  successor filter (fed the item) -> delay filter -> candidates
// Every stage of the chosen chain must be registered with a fitting type (Bug
// naming the stage otherwise). The chain gets "verifier:SYSTEM" only: no
// extrapolation and no reduction.
//
// Failure and result lists (the reachability checker's): with a failure list
// a trace item that no candidate can take does not throw. The failure list
// holds the candidates of the last item attempted; the replay retries that
// item once from their discrete parts with unconstrained zones and goes on;
// after a retry the surviving candidates end up at the front of the result
// list instead of the candidate list (and are dropped when no result list is
// given), and a second dead end ends the replay with no candidates.
// Everything the replay makes lives only during the call; the returned paths
// own their states.
#pragma once

#include "explore/trace.h"
#include "explore/trace_path.h"

class Expression;
namespace pipeline {
class StageRegistry;
}
class SymbolicState;

// The candidate paths of the replay of trace from start, in list order, into
// candidates (cleared first). The failure and result lists may be null; a
// given result list is emptied first. start is left unchanged (the replay
// works on copies); trace is rewound and walked to its end.
// Throws Bug "Cannot generate the trace" (standard output flushed first) when
// an item continues no candidate and no failure list is given; exceptions of
// the filters (CannotEvaluateExpression) pass.
void rebuildPaths(pipeline::StageRegistry& registry, SymbolicState& start, Trace& trace, PathList& candidates,
                  PathList* failures, PathList* results);

// The last step of the first candidate of the replay whose last state
// satisfies goal (every candidate satisfies a null goal), or null when none
// does or the replay ended without candidates. goal is evaluated on a copy of
// each candidate's last state.
PathRef generateTrace(pipeline::StageRegistry& registry, SymbolicState& start, Trace& trace, Expression* goal,
                      PathList* failures = nullptr, PathList* results = nullptr);

// The check of a reached state's trace: as generateTrace, but a trace that
// does not replay to goal never throws and leaves in evidence (cleared first)
// the paths that show how far it came: the candidates of the last item when
// every item was taken (none of them satisfies goal), else the candidates
// that the first item no candidate could take started from. evidence is
// empty when a path is returned.
PathRef replayToGoal(pipeline::StageRegistry& registry, SymbolicState& start, Trace& trace, Expression* goal,
                     PathList& evidence);
