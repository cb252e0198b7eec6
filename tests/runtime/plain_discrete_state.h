// The discrete part of a state alone: a DiscreteState whose clock operations
// do nothing and whose clock tests always hold.
#pragma once

#include "runtime/discrete_state.h"

class PlainDiscrete : public DiscreteState {
public:
    explicit PlainDiscrete(System* system) : DiscreteState(system) {}
    bool constrain(const dbm::DiffConstraint*, uint32_t) override { return true; }
    bool satisfiesDouble(int32_t, int32_t, double, bool) override { return true; }
    bool satisfies(int32_t, int32_t, int32_t) override { return true; }
    void resetClock(int32_t, int32_t) override {}
    void copyClock(int32_t, int32_t) override {}
    void setClockValue(int32_t, double) override {}
    void getClockValue(int32_t, double&) override {}
};
