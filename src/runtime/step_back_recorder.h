// A simulating decorator that records, instead of performing, what a step
// does to the clocks: the clock constraints in the order imposed and the clock
// resets and clock copies in the order executed, for System::computeResets to
// replay backwards on a zone.
//
// Representation: two growable lists owned by the recorder. A reset entry has
// source -1 and the reset value; a copy x := y has source y.
#pragma once

#include "runtime/state_decorator.h"

#include <vector>

struct RecordedReset {
    int32_t clock;
    int32_t value;   // the value of a reset
    int32_t source;  // -1 for a reset, the copied clock for a copy
};

class StepBackRecorder : public SimulatingStateDecorator {
public:
    StepBackRecorder(PublicState* wrapped, int32_t* variableBuffer, int32_t* metaBuffer)
        : SimulatingStateDecorator(wrapped, variableBuffer, metaBuffer) {}

    bool constrain(const dbm::DiffConstraint* c, uint32_t n) override {
        constraints_.insert(constraints_.end(), c, c + n);
        return true;
    }
    void resetClock(int32_t i, int32_t value) override { resets_.push_back({i, value, -1}); }
    void copyClock(int32_t i, int32_t j) override { resets_.push_back({i, 0, j}); }

    const std::vector<dbm::DiffConstraint>& getConstraints() const { return constraints_; }
    const std::vector<RecordedReset>& getResets() const { return resets_; }

private:
    std::vector<dbm::DiffConstraint> constraints_;
    std::vector<RecordedReset> resets_;
};
