// The flags and step counter through which the stages of a statistical run
// report back to the checker that owns them.
//
// Plain data owned by the checker; the stages write it through pointers that
// the checker hands them. errorFlag ends the whole check (a model fault or a
// Zeno run); the others are per run and cleared before each run.
#pragma once

#include <cstdint>

namespace smc {

struct RunFlags {
    bool errorFlag = false;
    bool runEnded = false;          // no further event can happen
    bool stopConditionMet = false;  // the stop condition held
    bool satisfied = false;         // the run is decided
    bool predicateHit = false;      // the predicate held on some state of the run
    int32_t stepCount = 0;

    void clearRun() {
        runEnded = false;
        stopConditionMet = false;
        satisfied = false;
        predicateHit = false;
        stepCount = 0;
    }
};

}  // namespace smc
