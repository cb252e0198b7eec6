// The checker routine of bound queries (sup{p}: e1, ..., inf{p}: e1, ...):
// searches in rounds where the observed clocks that extrapolation would never
// abstract get a finite constant, so the search ends, and decides from each
// round which bounds are exact. See bound_query_rounds.cpp for the argument.
#pragma once

#include "check/check_result.h"

#include <cstdint>

class AbstractJob;
class ModelChecker;

// The round bound after which the rounds stop doubling: the last round keeps
// the observed clocks exact, as a search without rounds does.
inline constexpr int32_t kLastBoundRound = 1 << 29;

// Pre: the checker is prepared for the job (type 43 or 44) and its bound
// entries start at their limits. Leaves the bounds of the deciding round in
// checker.bounds(); found and first as checkReachability answers for that
// round. A query whose observed clocks are all abstracted anyway (or a
// search without extrapolation) runs as one plain search.
CheckResult checkBoundQuery(ModelChecker& checker, AbstractJob& job);
