// TraceRefinement: the searches of one reachability check under the
// convex-hull representation with a diagnostic trace, refined until the
// reached state is real.
//
// The convex hull joins the zones of one discrete state, so a search can
// reach a state that no run reaches. Such a state is not an answer: after a
// search that reached a state, check replays the transitions the trace store
// recorded for it on the model (trace regeneration, exact zones) and asks
// for a last state that satisfies the query. When the replay does, the state
// is real and its trace is the one the reply regenerates. When it does not,
// the hull of some discrete state on the way held valuations that no run
// has: every discrete state the replay passed (up to the transition it could
// not take, or the last states when none satisfies the query) becomes an
// exact part of the passed/waiting list (explore/ch_passed_waiting_list.h),
// and the search starts again from scratch (reset), so no real state is lost
// to a hull that was taken back.
//
// Why it ends and why it is exact: a path whose discrete states are all
// exact has the zones of the plain search (extrapolated), and those replay
// as under the exact representations; so a trace that does not replay passed
// a discrete state that was not exact yet, and every refinement adds one. A
// search that reaches nothing is an over-approximation that reached nothing:
// the goal is unreachable. When no discrete state is new (or the list is not
// the convex-hull list, as with the sweep-line list of progress measures),
// the check cannot decide: kUndecided, and the routine answers maybe.
//
// Representation: the model checker (borrowed) and the exact parts learnt so
// far, which outlive the top stage (a fastest-trace round makes a new one).
// Owner: the reachability routine, on its stack, for one check.
#pragma once

#include "explore/ch_passed_waiting_list.h"

class AbstractJob;
class ModelChecker;
class SymbolicState;

class TraceRefinement {
public:
    enum class Outcome { kReplays, kRefined, kUndecided };

    explicit TraceRefinement(ModelChecker& checker);

    // The reached states of this check must be proved by their traces:
    // representation 3 with a trace store.
    bool active() const { return active_; }
    // Before each search: the current top stage's list stores the exact parts
    // learnt so far exactly. Pre: the list stores nothing but what a search
    // of another check left (that search had the parts it had).
    void prepare();
    // After a search that reached state (its trace index names a record of the
    // checker's trace store): kReplays when the trace replays to a state that
    // satisfies the job's expression 0, kRefined when it does not and new exact
    // parts were learnt, kUndecided when it does not and none were.
    Outcome check(AbstractJob& job, SymbolicState& reached);
    // Forgets every stored state and trace record, for the next search.
    void reset();

    const CHPassedWaitingList::ExactParts& exactParts() const { return parts_; }

private:
    CHPassedWaitingList* hullList() const;

    ModelChecker& checker_;
    bool active_;
    CHPassedWaitingList::ExactParts parts_;
};
