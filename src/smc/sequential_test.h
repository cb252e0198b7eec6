// Wald's sequential probability ratio test of a probability against a
// threshold theta, run by run.
//
// The test weighs the hypothesis "probability >= p0 = theta + deltaPlus"
// against "probability <= p1 = theta - deltaMinus". Each run adds
// ln(p1/p0) when it succeeds and ln((1-p1)/(1-p0)) when it fails to the sum S;
// the first hypothesis is accepted when S <= A = ln(beta/(1-alpha)), the
// second when S >= B = ln((1-beta)/alpha). With alpha = beta = 0.05 and
// delta = 0.01, a test of theta = 0.5 whose runs all succeed accepts after 74
// runs: the first n with n*ln(0.49/0.51) <= ln(0.05/0.95).
#pragma once

#include <cstdint>

namespace smc {

enum class TestDecision {
    Undecided,
    Accepted,  // probability >= theta: the verdict is true
    Rejected,  // probability <= theta: the verdict is false
};

class SequentialProbabilityTest {
public:
    // Throws RuntimeException "Invalid theta+delta = %g" when p0 lies outside
    // (0, 1), then "Invalid theta-delta = %g" when p1 does.
    SequentialProbabilityTest(double theta, double deltaMinus, double deltaPlus, double alpha, double beta);

    // Records the outcome of one run; a decided test stays decided.
    TestDecision addRun(bool success);

    TestDecision decision() const { return decision_; }
    int32_t runs() const { return runs_; }
    double sum() const { return sum_; }
    double acceptBelow() const { return acceptBelow_; }  // A
    double rejectAbove() const { return rejectAbove_; }  // B

private:
    double successStep_;  // a = ln(p1/p0)
    double failureStep_;  // b = ln((1-p1)/(1-p0))
    double acceptBelow_;  // A
    double rejectAbove_;  // B
    double sum_ = 0.0;
    int32_t runs_ = 0;
    TestDecision decision_ = TestDecision::Undecided;
};

}  // namespace smc
