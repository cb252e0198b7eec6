/*
 * Thin wrappers over boost::math. The binomial bounds call the distribution's static
 * Clopper-Pearson finders, and the t quantile builds a new distribution object on each call.
 */
#include "smc/confidence_bounds.h"

#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/students_t.hpp>

namespace smc {

using Binomial = boost::math::binomial_distribution<double>;

double binomialLowerBound(uint32_t successes, uint32_t trials, double alpha) {
    // find_lower_bound_on_p takes the trial count before the success count, the reverse of this
    // function's parameters; alpha/2 is passed as the one-sided tail probability.
    return Binomial::find_lower_bound_on_p(trials, successes, alpha / 2, Binomial::clopper_pearson_exact_interval);
}

double binomialUpperBound(uint32_t successes, uint32_t trials, double alpha) {
    return Binomial::find_upper_bound_on_p(trials, successes, alpha / 2, Binomial::clopper_pearson_exact_interval);
}

double studentTQuantile(double probability, double degreesOfFreedom) {
    return boost::math::quantile(boost::math::students_t_distribution<double>(degreesOfFreedom), probability);
}

}  // namespace smc
