// A FakeState whose clocks are a federation, as a symbolic state's are:
// constraints restrict every zone, clock writes act on every zone, real-valued
// comparisons always hold, and getFederation answers the zones.
#pragma once

#include "fake_state.h"

#include "dbm/fed.h"

class ZoneState : public FakeState {
public:
    // Every clock of the dimension >= 0 and otherwise unconstrained.
    explicit ZoneState(uint32_t dimension) : zones(dimension) {
        concrete = false;
        zones.resetToUnconstrained();
    }

    bool constrain(const dbm::DiffConstraint* constraints, uint32_t count) override {
        ++constrainCalls;
        lastList = constraints;
        return zones.restrictAll(constraints, count);
    }
    bool satisfiesDouble(int32_t, int32_t, double, bool) override { return true; }
    bool satisfies(int32_t i, int32_t j, int32_t bound) override { return zones.admitsBound(i, j, bound); }
    void resetClock(int32_t i, int32_t value) override { zones.assignClock(i, value); }
    void copyClock(int32_t i, int32_t j) override { zones.copyClock(i, j); }
    dbm::fed_t* getFederation() override { return &zones; }

    bool contains(std::initializer_list<double> point) const {
        return zones.containsRealPoint(point.begin(), static_cast<uint32_t>(point.size()));
    }

    dbm::fed_t zones;
    const dbm::DiffConstraint* lastList = nullptr;
};
