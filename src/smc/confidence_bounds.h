// Confidence bounds of the statistical results.
//
// Binomial bounds are the exact Clopper-Pearson bounds for k successes out of
// n trials, each at the one-sided level alpha/2, so that [lower, upper] is a
// two-sided interval at level 1 - alpha:
//   lower(k, n) = 0 for k = 0, else the alpha/2-quantile of Beta(k, n-k+1);
//   upper(k, n) = 1 for k = n, else the (1-alpha/2)-quantile of Beta(k+1, n-k).
// Student's t quantiles serve the interval of a sample mean.
//
// The special functions are boost::math's under its default error policy:
// arguments it rejects (k > n, a probability outside [0, 1], degrees of
// freedom that are not positive) raise std::domain_error, which passes to the
// caller; consistent checkers and records never give such arguments.
#pragma once

#include <cstdint>

namespace smc {

double binomialLowerBound(uint32_t successes, uint32_t trials, double alpha);
double binomialUpperBound(uint32_t successes, uint32_t trials, double alpha);

// The probability-quantile of Student's t distribution with the given
// degrees of freedom (negative below 1/2, exactly 0 at 1/2).
double studentTQuantile(double probability, double degreesOfFreedom);

}  // namespace smc
