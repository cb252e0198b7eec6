// CSDecorator: solves the clock constraints of invariants, guards and watched
// expressions of a concrete state for the delay.
//
// Evaluating an expression on the decorator does not test the clocks now: each
// clock constraint x_i - x_j < b (or <= b) is read while time passes at the
// given rates, x(t) = x + r * t, and narrows the window [lower, upper] of
// delays during which the evaluated constraints hold; atBound records that a
// weak bound is met exactly now. Clock tests inside compiled guard programs
// (satisfies) count as satisfied, so only their data part decides; a real
// bound test of compiled code (compareClocks) reads the clock values now.
//
// The solve operations serve the decorators that watch or observe an
// expression across a delay (WatchDecorator, PCSDecorator): they take one
// clock test of compiled code, answer its truth now and report the earliest
// delay at which that truth changes.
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

    // An encoded-bound test (as satisfies) and a real-bound comparison (as
    // compareClocks) of compiled code: the truth now on the wrapped state, and
    // `first` lowered to the earliest delay, never 0, at which that truth
    // changes (left as it is when it never does).
    bool solveEncoded(int32_t i, int32_t j, int32_t raw, double& first);
    bool solveComparison(int32_t i, int32_t j, double bound, int32_t relation, double& first);
    // `first` lowered to the earliest delay at which x_i - x_j < bound (<=
    // when weak), true now exactly when `now`, changes truth.
    void noteSwitch(int32_t i, int32_t j, double bound, bool strict, bool now, double& first) const;

    void resetWindow() {
        atBound = false;
        lower = -1.0;
        upper = std::numeric_limits<double>::infinity();
    }

    bool atBound = false;
    double lower = -1.0;
    double upper = std::numeric_limits<double>::infinity();

private:
    // Value and rate of x_i - x_j; clock 0 is the constant 0.
    double differenceValue(int32_t i, int32_t j) const;
    double differenceRate(int32_t i, int32_t j) const;
    // The delay at which a test true now exactly when `now` turns `after`,
    // its value moving from v at rate k towards b, where it is `atBound`.
    static double switchDelay(double v, double k, double b, bool now, bool after, bool atBound);

    bool upperBound(double x, double r, double b, bool strict);
    bool lowerBound(double x, double r, double b, bool strict);
    bool difference(int32_t i, int32_t j, double b, bool strict);

    const double* values_;
    const double* rates_;
};

}  // namespace smc
