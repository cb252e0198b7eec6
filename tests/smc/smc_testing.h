// Helpers for the statistics tests: computed sample records, a parser for
// point lists, and references for the confidence bounds that share no code
// with boost::math: binomial tails summed term by term and inverted by
// bisection, and Student's t distribution integrated by Simpson's rule.
#pragma once

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "smc/sample_statistics.h"

namespace smctest {

inline smc::SampleStatistics computed(bool realValued, const std::vector<double>& values, uint32_t runs,
                                      uint32_t requestedCount = 0, double requestedWidth = 0.0,
                                      const std::string& label = "values") {
    smc::SampleStatistics s;
    s.compute(realValued, requestedCount, requestedWidth, values, runs, label);
    return s;
}

using Points = std::vector<std::pair<double, double>>;

// Reads a point list "count x0 y0 x1 y1 ..." and checks that nothing follows.
inline Points parsePoints(const std::string& text, bool* wellFormed = nullptr) {
    std::istringstream in(text);
    uint32_t count = 0;
    in >> count;
    Points points(count);
    for (auto& [x, y] : points) in >> x >> y;
    std::string rest;
    const bool ok = !in.fail() && !(in >> rest);
    if (wellFormed) *wellFormed = ok;
    return points;
}

template <typename Writer>
std::string written(Writer write) {
    std::ostringstream os;
    os.precision(15);
    write(os);
    return os.str();
}

// P(X >= k) for X binomial(n, p), summed over the probability terms.
inline long double upperTail(uint32_t k, uint32_t n, long double p) {
    long double sum = 0;
    for (uint32_t j = k; j <= n; ++j) {
        const long double logTerm = std::lgamma((long double)n + 1) - std::lgamma((long double)j + 1) -
                                    std::lgamma((long double)(n - j) + 1) + j * std::log(p) + (n - j) * std::log1p(-p);
        sum += std::exp(logTerm);
    }
    return sum;
}

// The p at which an increasing function of p crosses target, by bisection.
template <typename F>
double bisect(F increasing, long double target) {
    long double lo = 0, hi = 1;
    for (int i = 0; i < 80; ++i) {
        const long double mid = (lo + hi) / 2;
        (increasing(mid) < target ? lo : hi) = mid;
    }
    return static_cast<double>((lo + hi) / 2);
}

// Clopper-Pearson lower bound: the p with P(X >= k | p) = q.
inline double referenceLower(uint32_t k, uint32_t n, double q) {
    if (k == 0) return 0.0;
    return bisect([&](long double p) { return upperTail(k, n, p); }, q);
}

// Clopper-Pearson upper bound: the p with P(X <= k | p) = q, that is
// P(X >= k + 1 | p) = 1 - q.
inline double referenceUpper(uint32_t k, uint32_t n, double q) {
    if (k == n) return 1.0;
    return bisect([&](long double p) { return upperTail(k + 1, n, p); }, 1.0L - q);
}

// Student's t distribution function, density integrated from 0 by Simpson's rule.
inline double referenceTDistribution(double t, double nu) {
    const double c = std::exp(std::lgamma((nu + 1) / 2) - std::lgamma(nu / 2)) / std::sqrt(nu * M_PI);
    auto density = [&](double x) { return c * std::pow(1 + x * x / nu, -(nu + 1) / 2); };
    const int steps = 20000;
    const double h = std::fabs(t) / steps;
    double area = density(0) + density(std::fabs(t));
    for (int i = 1; i < steps; ++i) area += (i % 2 ? 4 : 2) * density(i * h);
    area *= h / 3;
    return t >= 0 ? 0.5 + area : 0.5 - area;
}

inline double referenceTQuantile(double probability, double nu) {
    double lo = -1000, hi = 1000;
    for (int i = 0; i < 100; ++i) {
        const double mid = (lo + hi) / 2;
        (referenceTDistribution(mid, nu) < probability ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

}  // namespace smctest
