/*
 * Builds Wald's test from theta, the two deltas and the error bounds, then adds one log-likelihood
 * step per run to a sum until the sum crosses one of the two thresholds.
 */
#include "smc/sequential_test.h"

#include <cmath>

#include "base/exceptions.h"

namespace smc {

SequentialProbabilityTest::SequentialProbabilityTest(double theta, double deltaMinus, double deltaPlus, double alpha,
                                                     double beta) {
    const double p0 = theta + deltaPlus;
    const double p1 = theta - deltaMinus;
    // Both p0 and p1 are checked before any logarithm is taken, so every step is finite; the
    // negated test also rejects NaN.
    if (!(p0 > 0.0 && p0 < 1.0)) throw RuntimeException("Invalid theta+delta = %g", p0);
    if (!(p1 > 0.0 && p1 < 1.0)) throw RuntimeException("Invalid theta-delta = %g", p1);
    successStep_ = std::log(p1 / p0);
    failureStep_ = std::log((1.0 - p1) / (1.0 - p0));
    acceptBelow_ = std::log(beta / (1.0 - alpha));
    rejectAbove_ = std::log((1.0 - beta) / alpha);
}

TestDecision SequentialProbabilityTest::addRun(bool success) {
    // Once a decision is reached, later runs neither count nor move the sum.
    if (decision_ != TestDecision::Undecided) return decision_;
    ++runs_;
    sum_ += success ? successStep_ : failureStep_;
    if (sum_ <= acceptBelow_) {
        decision_ = TestDecision::Accepted;
    } else if (sum_ >= rejectAbove_) {
        decision_ = TestDecision::Rejected;
    }
    return decision_;
}

}  // namespace smc
