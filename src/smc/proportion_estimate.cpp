/*
 * Counts one run and recomputes the Clopper-Pearson bounds from all runs so far; the stopping test
 * is redone on every run.
 */
#include "smc/proportion_estimate.h"

#include "smc/confidence_bounds.h"

namespace smc {

bool ProportionEstimate::addRun(bool success) {
    ++runs_;
    successes_ += success ? 1 : 0;
    lower_ = binomialLowerBound(successes_, runs_, alpha_);
    upper_ = binomialUpperBound(successes_, runs_, alpha_);
    finished_ = upper_ - lower_ <= 2 * epsilon_;
    return finished_;
}

}  // namespace smc
