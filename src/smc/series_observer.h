// SeriesObserver: the part the simulation stages that plot the job's series
// share: where the series are, how run time is measured, and the owner's plot
// records for the current run.
//
// Representation: the job's simulation record, the run-time measure (the
// bound clock of the BoundClock base when run time is a clock, else the
// owner's step counter), the owner's last-point records, point spacing and run
// index (none owned). Owner: the stage that derives from it.
#pragma once

#include "smc/bound_clock.h"
#include "smc/plot_point_writer.h"
#include "smc/simulation_data.h"

#include <cstdint>
#include <vector>

class ConcreteState;

namespace smc {

class SeriesObserver : public BoundClock {
public:
    // What the job gives: the series, whether run time is a clock, and the
    // named bound clock (null: the state's last clock).
    void setSeries(SimulationData* series, bool boundIsClock, const ExpressionRef& clock) {
        series_ = series;
        boundIsClock_ = boundIsClock;
        clockExpression = clock;
    }
    void setRunIndex(int32_t index) { runIndex_ = index; }
    void setStepCount(int32_t* stepCount) { stepCount_ = stepCount; }

protected:
    // On "verifier:JOB": the job's series, its bound kind and bound clock;
    // other keys and a null job change nothing.
    void readJob(const char* key, void* value);
    // The state's run time: the bound clock's value, or the step count.
    double runTime(ConcreteState& state) const;

    SimulationData* series_ = nullptr;
    bool boundIsClock_ = false;
    std::vector<LastPoint>* lastPoints_ = nullptr;
    double resolution_ = 0.0;
    int32_t runIndex_ = 0;
    int32_t* stepCount_ = nullptr;
};

}  // namespace smc
