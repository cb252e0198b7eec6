// CheckResult: what a checker routine answers to the model checker.
//
// found: the routine found what it searched for (a reached state, a witness,
// a counter-example, a statistical verdict in favour). first: the trace-store
// index of the state that was reached, or where a lasso-shaped
// counter-example's loop starts; second: where that trace continues to. Both
// are -1 when there is no such state (or no trace store). undecided: the
// routine reached a state of an over-approximation that it could neither
// prove real nor take back; the verdict is then a maybe.
#pragma once

#include <cstdint>

struct CheckResult {
    bool found = false;
    int32_t first = -1;
    int32_t second = -1;
    bool undecided = false;
};
