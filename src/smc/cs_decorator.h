// CSDecorator: solves the clock constraints of invariants, guards and watched
// expressions of a concrete state for the delay.
//
// Evaluating an expression on the decorator does not test the clocks now: each
// clock constraint x_i - x_j < b (or <= b) is read while time passes at the
// given rates, x(t) = x + r * t, and narrows the window [lower, upper] of
// delays during which the evaluated constraints hold; atBound records that a
// weak bound is met exactly now. Clock tests inside compiled guard programs
// (satisfies) count as satisfied, so only their data part decides.
//
// Representation: the wrapped concrete state and the rates (one per clock
// index), neither owned; the window starts as lower -1, upper +infinity,
// atBound false. A short-lived stack object of one evaluation.
#pragma once

#include "runtime/state_decorator.h"

#include <limits>

namespace smc {

class CSDecorator : public StateDecorator {
public:
    static constexpr double kAtBound = 1e-14;      // distance at which a bound counts as met
    static constexpr double kStrictMargin = 1e-9;  // moved off the window ends of strict bounds

    // Pre: state is a ConcreteState; rates has one entry per clock of it.
    CSDecorator(PublicState* state, const double* rates);

    bool constrain(const dbm::DiffConstraint* constraints, uint32_t count) override;
    // Answers whether the constraint holds now (within kAtBound) and narrows
    // the window.
    bool satisfiesDouble(int32_t i, int32_t j, double bound, bool strict) override;
    bool satisfies(int32_t, int32_t, int32_t) override { return true; }

    void resetWindow() {
        atBound = false;
        lower = -1.0;
        upper = std::numeric_limits<double>::infinity();
    }

    bool atBound = false;
    double lower = -1.0;
    double upper = std::numeric_limits<double>::infinity();

private:
    bool upperBound(double x, double r, double b, bool strict);
    bool lowerBound(double x, double r, double b, bool strict);
    bool difference(int32_t i, int32_t j, double b, bool strict);

    const double* values_;
    const double* rates_;
};

}  // namespace smc
