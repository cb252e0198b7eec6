// PostDelay: the simulation stage right after the delay stage's observers. It
// observes every series of the job's simulation record on the state after the
// delay (before the transition) at that state's run time, then hands the
// successor on unchanged.
//
// Representation: the SeriesObserver base (series, run-time measure, plot
// records of the run).
#pragma once

#include "pipeline/filter.h"
#include "smc/concrete_successor.h"
#include "smc/plot_point_writer.h"
#include "smc/series_observer.h"
#include "smc/simulation_data.h"

#include <cstdint>
#include <vector>

class ConcreteState;

namespace smc {

class PostDelay : public pipeline::AbstractFilter<ConcreteSuccessor, ConcreteSuccessor>, public SeriesObserver {
public:
    // verifier:JOB: the job's simulation series, its bound kind and bound clock.
    void setProperty(const char* key, void* value) override;
    bool put(ConcreteSuccessor* successor) override;

    void setLastPoints(std::vector<LastPoint>* lastPoints, double resolution) {
        lastPoints_ = lastPoints;
        resolution_ = resolution;
    }
};

// Observes every series that has a value on the state (a per-instance series
// only while bound to a live instance) at time t into the run's point lists.
// Pre: one last-point record per series; runIndex below every series' run count.
void observeSeries(SimulationData& data, ConcreteState& state, double t, int32_t runIndex,
                   std::vector<LastPoint>& lastPoints, double spacing);

}  // namespace smc
