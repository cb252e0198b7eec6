#include "smc/cs_decorator.h"

#include "runtime/concrete_state.h"
#include "runtime/runtime_errors.h"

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

bool CSDecorator::difference(int32_t i, int32_t j, double b, bool strict) {
    const double d = values_[i] - values_[j];
    const bool holds = strict ? d < b : d <= b;
    if (rates_[i] == rates_[j]) return holds;
    const double t = (b - values_[i] + values_[j]) / (rates_[i] - rates_[j]);
    if (holds) {
        if (t > 0 && t < upper) upper = t;
        return true;
    }
    if (t > 0 && t > lower) lower = t;
    return false;
}

}  // namespace smc
