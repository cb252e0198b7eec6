// The search for a fastest trace (trace mode 2 with the fastest-trace
// criterion): whether a state satisfying the job's expression 0 (a goal) is
// reachable, and a trace that reaches one at the least time.
//
// The time of a run is the "#tau" clock that the preparation adds and that
// nothing resets; the cost of a symbolic state is its least "#tau"
// (cost::earliestTime). A search that kept "#tau" exact would not end: where
// a clock is reset in a loop, the bounds between "#tau" and that clock grow
// with every turn while the cost stays below the best found, and without a
// goal nothing is pruned at all. So "#tau" is extrapolated like any clock,
// with lower and upper constant B, in rounds (ModelChecker::boundTauClock
// makes a fresh top stage and trace store for each):
//
// Round 0 frees "#tau" (no constant) and stops at the first goal: the plain
//   reachability search. Extrapolation keeps the reachability of locations
//   and no guard reads "#tau", so a round 0 without a goal decides that none
//   is reachable: not found, no trace. It ends where the plain search ends.
// Round k >= 1 gives "#tau" the constants B = (M + 1) * 2^(k-1), M the
//   largest constant of the model and the query, and searches into a
//   MinCostSink, which keeps the cheapest goal and makes the passed/waiting
//   list prune every state whose cost is at least that goal's. The round
//   ends: with a finite constant for every clock the abstract zone graph is
//   finite, and the pruning bound only falls, through integers from B down.
//
// Exactness. Let t* be the least time at which a run reaches a goal. The
// lower/upper extrapolation adds to a zone only valuations v' that a
// valuation v of the zone simulates, where for "#tau" either v'(tau) = v(tau)
// or both exceed B; the simulation keeps this along every step, as no guard
// reads "#tau". So (a) a valuation with "#tau" = t <= B in an explored goal
// zone is reached by a run at time exactly t, and (b) every run ends in some
// explored zone (extrapolation and inclusion only add valuations). Costs
// never fall along a path: "#tau" is never reset, and extrapolation lowers a
// least "#tau" above B to B only. So pruning at the best goal's cost removes
// no state from which a cheaper goal is reachable, and:
// - if t* <= B, a goal zone of cost t* is explored (b), none costs less (a):
//   the best zone has cost t*, with a valuation "#tau" = t* <= B when the
//   bound is non-strict, and below B anyway when t* < B;
// - if t* > B, no goal zone holds "#tau" <= B (a): every best cost reads B,
//   from the strict bound "#tau" > B that extrapolation leaves.
// A round answers when its best goal zone holds a valuation with "#tau" <= B
// (its cost is below B, or is B with a non-strict bound): that cost is t*,
// and the trace of that state is a fastest trace. Otherwise t* >= B and the
// next round doubles B; a round with B > t* answers, so the rounds end. (A
// goal at exactly t* = B may first arrive through the abstract bound "> B";
// the next round then answers.)
//
// Bound queries (supInf) search the same way: "#tau" bounds no other clock,
// so every round folds the same values into the bounds, and the goals are
// the states at which every bound met its limit.
//
// B stops growing at kMaxTauBound (2^29 time units): a round with that bound
// answers with its best goal, exact or not. A stop request ends the rounds
// with the answer of the round it stopped. A round that finds no goal after
// round 0 found one (only bit-state hashing can lose it), or cannot prove the
// goal it found (the convex hull), answers with round 0 searched again: found,
// with a trace that is not the fastest.
//
// Under the convex hull with a trace every round proves its goal by its trace
// (check/trace_refinement.h); the exact parts learnt in one round stay for
// the next.
#pragma once

#include "check/check_result.h"

#include <cstdint>

class AbstractJob;
class ModelChecker;

inline constexpr int32_t kMaxTauBound = 1 << 29;

// Pre: the checker's preparation added the "#tau" clock (trace mode 2,
// fastest-trace criterion). found and first as for checkReachability.
CheckResult checkFastestTrace(ModelChecker& checker, AbstractJob& job, bool supInf);
