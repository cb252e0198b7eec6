/*
 * Derives the fixed number of MITL runs from alpha and epsilon and turns a satisfying count into
 * an estimate with its clipped interval.
 */
#include "smc/mitl_estimate.h"

#include "base/exceptions.h"
#include "runtime/runtime_errors.h"

#include <cmath>
#include <limits>

namespace smc {

int32_t mitlRunCount(double alpha, double epsilon) {
    if (!(alpha > 0 && alpha < 1) || !(epsilon > 0 && epsilon < 1)) {
        throw InvalidOptionsException("MITL check needs alpha and epsilon in (0, 1), not %g and %g", alpha, epsilon);
    }
    // For alpha = epsilon = 0.05: ln(40) ≈ 3.689, divided by 0.005 gives 737.8, so 738 runs.
    const double runs = std::ceil(std::log(2.0 / alpha) / (epsilon * 2.0 * epsilon));
    if (!(runs <= static_cast<double>(std::numeric_limits<int32_t>::max()))) {
        throw InvalidOptionsException("MITL check with alpha %g and epsilon %g needs too many runs", alpha, epsilon);
    }
    return static_cast<int32_t>(runs);
}

MitlEstimate mitlEstimate(int32_t satisfying, int32_t planned, double epsilon) {
    if (planned <= 0) throw Bug("MITL estimate without planned runs");
    const double p = static_cast<double>(satisfying) / static_cast<double>(planned);
    // For 30 of 40 planned runs and epsilon 0.05 this gives 0.75 within [0.7, 0.8].
    return {p, p - epsilon > 0 ? p - epsilon : 0.0, p + epsilon < 1 ? p + epsilon : 1.0};
}

}  // namespace smc
