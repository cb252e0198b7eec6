/*
 * Converts the numeric bound kind into a RunBound: 0 steps, 1 global time, any other value a named
 * clock taken from the last compiled expression.
 */
#include "smc/statistical_job.h"

namespace smc {

RunBound StatisticalJob::runBound() const {
    RunBound bound;
    bound.value = parameters.boundValue;
    if (parameters.boundKind == 0) {
        bound.kind = RunBoundKind::Steps;
    } else if (parameters.boundKind == 1) {
        bound.kind = RunBoundKind::GlobalTime;
    } else {
        bound.kind = RunBoundKind::NamedClock;
        bound.clock = getLastExpression();
    }
    return bound;
}

}  // namespace smc
