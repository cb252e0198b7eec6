#include "smc/cs_decorator.h"

#include "runtime/clock_comparison.h"
#include "runtime/concrete_state.h"
#include "runtime/runtime_errors.h"

#include <cmath>

namespace smc {

CSDecorator::CSDecorator(PublicState* state, const double* rates) : StateDecorator(state), rates_(rates) {
    ConcreteState* concrete = state->asConcrete();
    if (concrete == nullptr) throw Bug("CSDecorator needs a concrete state");
    values_ = concrete->getClockValues().values;
}

bool CSDecorator::constrain(const dbm::DiffConstraint* constraints, uint32_t count) {
    for (uint32_t k = 0; k < count; ++k) {
        const int32_t raw = constraints[k].bound;
        const double b = static_cast<double>(raw >> 1);
        if (!satisfiesDouble(static_cast<int32_t>(constraints[k].i), static_cast<int32_t>(constraints[k].j), b,
                             (raw & 1) == 0)) {
            return false;
        }
    }
    return true;
}

bool CSDecorator::satisfiesDouble(int32_t i, int32_t j, double bound, bool strict) {
    if (i != 0 && j == 0) return upperBound(values_[i], rates_[i], bound, strict);
    if (i == 0 && j != 0) return lowerBound(values_[j], rates_[j], bound, strict);
    if (i != 0) return difference(i, j, bound, strict);
    return strict ? 0.0 < bound : 0.0 <= bound;
}

// x + r t <= b (or < b): true now, and until when or from when.
bool CSDecorator::upperBound(double x, double r, double b, bool strict) {
    if (r >= 0) {
        if (strict ? x >= b : x > b + kAtBound) return false;
        if (r == 0) return b - x >= 0;
        if (!strict && x + kAtBound >= b) {
            atBound = true;
            return true;
        }
    }
    double h = (b - x) / r;
    if (h < -kAtBound) return r <= 0;
    if (h < 0) {
        atBound = true;
        h = 0;
    }
    if (r < 0) {
        if (h >= lower) lower = strict ? h + kStrictMargin : h;
        return false;
    }
    if (h > upper) return true;
    upper = strict ? h - kStrictMargin : h;
    return upper >= 0;
}

// -(x + r t) <= b (or < b), that is x + r t >= -b (or > -b).
bool CSDecorator::lowerBound(double x, double r, double b, bool strict) {
    if (r <= 0) {
        if (strict ? x <= -b : x < -b - kAtBound) return false;
        if (!strict && r < 0 && x - kAtBound <= -b) {
            atBound = true;
            return true;
        }
        if (r == 0) return b + x >= 0;
    }
    double h = (b + x) / r;
    if (h > kAtBound) return true;
    if (h > 0) {
        atBound = true;
        h = 0;
    }
    const double u = -h;
    if (r > 0) {
        const bool now = u <= kAtBound;
        if (u >= lower) lower = strict ? u + kStrictMargin : u;
        return now;
    }
    if (u > upper) return true;
    upper = strict ? u - kStrictMargin : u;
    return upper >= 0;
}

// x_i - x_j <= b (or < b) while the difference moves at r_i - r_j: true now,
// and until when or from when. A strict bound is still broken at the instant
// the difference reaches it, so the window keeps kStrictMargin off that end,
// as for one clock.
bool CSDecorator::difference(int32_t i, int32_t j, double b, bool strict) {
    const double d = values_[i] - values_[j];
    const bool holds = strict ? d < b : d <= b;
    if (rates_[i] == rates_[j]) return holds;
    const double t = (b - values_[i] + values_[j]) / (rates_[i] - rates_[j]);
    if (holds) {
        const double until = strict ? t - kStrictMargin : t;
        if (t > 0 && until < upper) upper = until;
        return true;
    }
    const double from = strict ? t + kStrictMargin : t;
    if (t > 0 && from > lower) lower = from;
    return false;
}

double CSDecorator::differenceValue(int32_t i, int32_t j) const {
    const double x = i != 0 ? values_[i] : 0.0;
    const double y = j != 0 ? values_[j] : 0.0;
    return j == 0 ? x : i == 0 ? -y : x - y;
}

double CSDecorator::differenceRate(int32_t i, int32_t j) const {
    return (i != 0 ? rates_[i] : 0.0) - (j != 0 ? rates_[j] : 0.0);
}

// A change at the bound itself shows once the value is past it when the test
// does not yet take its new truth there; one closer than kAtBound, or already
// due, is taken kStrictMargin from now, so that a stop there makes progress.
double CSDecorator::switchDelay(double v, double k, double b, bool now, bool after, bool atBound) {
    constexpr double kNever = std::numeric_limits<double>::infinity();
    if (k == 0.0 || now == after) return kNever;
    const double h = (b - v) / k;
    if (std::isnan(h)) return kNever;
    if (h <= kAtBound) return kStrictMargin;
    return atBound == after ? h : h + kStrictMargin;
}

void CSDecorator::noteSwitch(int32_t i, int32_t j, double bound, bool strict, bool now, double& first) const {
    const double k = differenceRate(i, j);
    const double s = switchDelay(differenceValue(i, j), k, bound, now, k < 0, !strict);
    if (s < first) first = s;
}

bool CSDecorator::solveEncoded(int32_t i, int32_t j, int32_t raw, double& first) {
    const bool now = wrapped_->satisfies(i, j, raw);
    noteSwitch(i, j, static_cast<double>(dbm::constantOf(raw)), dbm::isStrict(raw), now, first);
    return now;
}

bool CSDecorator::solveComparison(int32_t i, int32_t j, double bound, int32_t relation, double& first) {
    namespace cc = clock_comparison;
    const bool now = wrapped_->compareClocks(i, j, bound, relation);
    const double k = differenceRate(i, j);
    const double beyond = k > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    const double s = switchDelay(differenceValue(i, j), k, bound, now, cc::holds(beyond, bound, relation),
                                 cc::holdsAtBound(relation));
    if (s < first) first = s;
    return now;
}

}  // namespace smc
