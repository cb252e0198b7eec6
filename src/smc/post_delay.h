// PostDelay: the simulation stage right after the delay stage's observers. It
// observes every series of the job's simulation record on the state after the
// delay (before the transition) at that state's run time, then hands the
// successor on unchanged.
//
// Representation: the job's simulation record, the run-time measure (the
// bound clock of the BoundClock base, or the owner's step counter), the
// owner's last-point records, point spacing and run index (none owned).
#pragma once

#include "pipeline/filter.h"
#include "smc/bound_clock.h"
#include "smc/concrete_successor.h"
#include "smc/plot_point_writer.h"
#include "smc/simulation_data.h"

#include <cstdint>
#include <vector>

class ConcreteState;

namespace smc {

class PostDelay : public pipeline::AbstractFilter<ConcreteSuccessor, ConcreteSuccessor>, public BoundClock {
public:
    // verifier:JOB: the job's simulation series, its bound kind and bound clock.
    void setProperty(const char* key, void* value) override;
    bool put(ConcreteSuccessor* successor) override;

    // What the job gives: the series, whether run time is a clock, and the
    // named bound clock (null: the state's last clock).
    void setSeries(SimulationData* series, bool boundIsClock, const ExpressionRef& clock) {
        series_ = series;
        boundIsClock_ = boundIsClock;
        clockExpression = clock;
    }
    void setLastPoints(std::vector<LastPoint>* lastPoints, double resolution) {
        lastPoints_ = lastPoints;
        resolution_ = resolution;
    }
    void setRunIndex(int32_t index) { runIndex_ = index; }
    void setStepCount(int32_t* stepCount) { stepCount_ = stepCount; }

private:
    SimulationData* series_ = nullptr;
    int32_t runIndex_ = 0;
    int32_t* stepCount_ = nullptr;
    bool boundIsClock_ = false;
    std::vector<LastPoint>* lastPoints_ = nullptr;
    double resolution_ = 0.0;
};

// Observes every series that has a value on the state (a per-instance series
// only while bound to a live instance) at time t into the run's point lists.
// Pre: one last-point record per series; runIndex below every series' run count.
void observeSeries(SimulationData& data, ConcreteState& state, double t, int32_t runIndex,
                   std::vector<LastPoint>& lastPoints, double spacing);

}  // namespace smc
