// The state a Program runs on when it has none: compile-time evaluation of
// constants and initial values. It holds no data: reading or writing a state
// variable, a float, a clock or a location through it throws
// CannotEvaluateExpression; constants, which need no state, evaluate as usual.
// It is neither symbolic nor concrete.
#pragma once

#include "runtime/public_state.h"

class NoState final : public PublicState {
public:
    int32_t* getMutableVariables() override;
    const int32_t* getVariables() const override;
    double* getMutableFloats() override;
    const double* getFloats() const override;
    int32_t* getMetaVariables() override;
    bool constrain(const dbm::DiffConstraint* constraints, uint32_t count) override;
    bool satisfiesDouble(int32_t i, int32_t j, double bound, bool strict) override;
    bool satisfies(int32_t i, int32_t j, int32_t bound) override;
    void resetClock(int32_t i, int32_t value) override;
    void copyClock(int32_t i, int32_t j) override;
    Location* getLocation(int32_t process) override;
    System* getSystem() override { return nullptr; }
    void setClockValue(int32_t i, double value) override;
    void getClockValue(int32_t i, double& value) override;
};
