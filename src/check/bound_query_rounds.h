// The checker routine of bound queries (sup{p}: e1, ..., inf{p}: e1, ...):
// searches in rounds where the observed clocks that extrapolation would never
// abstract get a finite constant, so the search ends, and decides from each
// round which bounds are exact. See bound_query_rounds.cpp for the argument.
#pragma once

#include "check/check_result.h"

#include <cstdint>
#include <vector>

class AbstractJob;
class ModelChecker;

// The round bound after which the rounds stop doubling: the last round keeps
// the observed clocks exact, as a search without rounds does.
inline constexpr int32_t kLastBoundRound = 1 << 29;

// The clocks a bound query's rounds give a constant (those extrapolation would
// never abstract, "#tau" aside) and the constant of the first round; no
// clocks when the rounds do not apply.
struct BoundRoundPlan {
    std::vector<int32_t> clocks;
    int32_t firstBound = 0;
};

// The plan for the checker's current preparation. Pre: the model is compiled,
// the extrapolation information and kind are chosen (kind 1: no rounds).
BoundRoundPlan planBoundRounds(ModelChecker& checker);

// Pre: the checker is prepared for the job (type 43 or 44): its first round's
// constants are in place (the preparation applies the plan) and its bound
// entries start at their limits. Leaves the bounds of the deciding round in
// checker.bounds(); found and first as checkReachability answers for that
// round. A query whose observed clocks are all abstracted anyway (or a
// search without extrapolation) runs as one plain search.
CheckResult checkBoundQuery(ModelChecker& checker, AbstractJob& job);
