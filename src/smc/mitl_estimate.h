// The fixed-sample estimate of the MITL checker: the number of runs that the
// Chernoff-Hoeffding bound asks for, and the estimate with its interval.
//
// runs(alpha, epsilon) = ceil(ln(2 / alpha) / (2 epsilon^2)): with that many
// runs the estimate is within epsilon of the probability with confidence
// 1 - alpha (738 runs for alpha = epsilon = 0.05, 150 for 0.1).
// The estimate is satisfying / planned, both as doubles (the planned count
// even when fewer runs were made), its interval [p - epsilon, p + epsilon]
// clipped to [0, 1].
#pragma once

#include <cstdint>

namespace smc {

// Throws InvalidOptionsException unless alpha and epsilon lie in (0, 1) and
// the count fits a 32-bit integer.
int32_t mitlRunCount(double alpha, double epsilon);

struct MitlEstimate {
    double value;
    double lowerBound;
    double upperBound;
};

// Pre: planned > 0.
MitlEstimate mitlEstimate(int32_t satisfying, int32_t planned, double epsilon);

}  // namespace smc
