// PrePostDelay: the simulation stage between the delay stage and the rest of
// the step that draws, for every observed expression flagged to be observed
// across delays, the changes of its value inside the delay just taken: for
// each instant at which the value changes it adds two plot points, the old
// value just before and the new value just after. The successor is passed on
// unchanged.
//
// Representation: the SeriesObserver base (series, run-time measure, plot
// records of the run), the owner's plot-point writer (not owned) and the
// rates scratch list (capacity kept). Intermediate state copies
// live inside the loop of one series.
#pragma once

#include "pipeline/filter.h"
#include "smc/concrete_successor.h"
#include "smc/plot_point_writer.h"
#include "smc/series_observer.h"
#include "smc/simulation_data.h"

#include <cstdint>
#include <memory>
#include <vector>

class ConcreteState;
class PublicState;

namespace smc {

class PrePostDelay : public pipeline::AbstractFilter<ConcreteSuccessor, ConcreteSuccessor>, public SeriesObserver {
public:
    static constexpr double kStraddle = 1e-8;  // distance of the two points from the change

    // verifier:JOB: the job's simulation series, its bound kind and bound clock.
    void setProperty(const char* key, void* value) override;
    bool put(ConcreteSuccessor* successor) override;

    // Per check: the last-point records (one per series), the point spacing and
    // the writer; per run: the run index; the step counter once.
    void setLastPoints(std::vector<LastPoint>* lastPoints, double resolution, PlotPointWriter writer) {
        lastPoints_ = lastPoints;
        resolution_ = resolution;
        writer_ = writer;
    }

    // A copy of the state with every clock advanced by rates[c] * d and snapped
    // as after a delay.
    static std::unique_ptr<ConcreteState> advancedCopy(ConcreteState& state, double d, const double* rates);
    // The series' value on the state; false when a per-instance series has no
    // live instance (no value then).
    static bool evaluateSeries(PublicState& state, PlotSeries& series, double& value);

private:
    void observeDelay(ConcreteState& before, double now, size_t k);

    PlotPointWriter writer_ = nullptr;
    std::vector<double> rates_;
};

}  // namespace smc
