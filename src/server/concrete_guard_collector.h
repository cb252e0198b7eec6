// GuardCollector: learns from the evaluation of invariants or guards on a
// concrete state the interval of delays d for which their clock constraints
// hold at the clock values x + d (every clock running at rate 1).
//
// A constraint on a difference of two clocks, and an upper bound on one
// clock, must hold now (a delay never repairs them); an upper bound x_i <= c
// then limits the delay to c - x_i, a lower bound x_j >= c asks for at least
// c - x_j. The interval starts as [0, largest finite double) and only
// narrows; constrain and satisfiesDouble answer whether it is still
// non-empty, so an invariant evaluated on the collector fails exactly when no
// delay satisfies it. The "now" tests are those of ConcreteState (a weak
// bound is met within ConcreteState::kTolerance); a weak upper bound met
// within that tolerance limits the delay to 0, never below.
//
// Representation: the wrapped state (not owned; a ConcreteState or a
// decorator over one) and the interval's two ends with their strictness.
// Clock writes are ignored and satisfies answers true, so only the data part
// of a compiled guard program decides. A short-lived stack object.
#pragma once

#include <cfloat>

#include "runtime/state_decorator.h"

namespace server {

class GuardCollector : public StateDecorator {
public:
    // Pre: wrapped answers clock values through getClockValue.
    explicit GuardCollector(PublicState* wrapped) : StateDecorator(wrapped) {}

    bool constrain(const dbm::DiffConstraint* constraints, uint32_t count) override;
    bool satisfiesDouble(int32_t i, int32_t j, double bound, bool strict) override;
    bool satisfies(int32_t, int32_t, int32_t) override { return true; }
    void resetClock(int32_t, int32_t) override {}
    void copyClock(int32_t, int32_t) override {}
    void setClockValue(int32_t, double) override {}
    // Neither a symbolic nor a concrete state to the expressions.
    SymbolicState* asSymbolic() override { return nullptr; }
    ConcreteState* asConcrete() override { return nullptr; }
    int32_t getSpawnedCount() override { return 0; }
    dbm::fed_t* getFederation() override { return nullptr; }
    std::span<const int32_t> getLiveInstances(int32_t) override { return {}; }

    // The upper end becomes 0, non-strict (a state that cannot delay).
    void forbidDelay() {
        upper = 0.0;
        upperStrict = false;
    }
    // Whether some delay lies in the interval.
    bool nonEmpty() const { return upper > lower || (upper == lower && !lowerStrict && !upperStrict); }

    double lower = 0.0;
    double upper = DBL_MAX;
    bool lowerStrict = false;
    bool upperStrict = true;

private:
    // Narrows by x_i - x_j < bound (strict) or <= bound; false when the
    // constraint can never hold from now on.
    bool narrow(int32_t i, int32_t j, double bound, bool strict);
    double valueOf(int32_t clock);
};

}  // namespace server
