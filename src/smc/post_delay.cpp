/*
 * Records each plot series' value on the state reached by a delay, at that state's run time, then
 * hands the successor on unchanged. observeSeries does the work for each series, and observePoint
 * keeps each series' last-point record current.
 */
#include "smc/post_delay.h"

#include "pipeline/property_values.h"
#include "runtime/concrete_state.h"
#include "runtime/runtime_errors.h"
#include "smc/plot_point.h"
#include "smc/pre_post_delay.h"
#include "smc/statistical_job.h"

namespace smc {

void observeSeries(SimulationData& data, ConcreteState& state, double t, int32_t runIndex,
                   std::vector<LastPoint>& lastPoints, double spacing) {
    // Series k writes through lastPoints[k], so a shorter list would be indexed past its end.
    if (lastPoints.size() < data.series.size()) throw Bug("Simulation observation without a last point per series");
    for (size_t k = 0; k < data.series.size(); ++k) {
        PlotSeries& series = data.series[k];
        if (runIndex < 0 || static_cast<size_t>(runIndex) >= series.runs.size()) {
            throw Bug("Simulation observation without a point list for the run");
        }
        double value = 0.0;
        // A per-instance series with no live instance adds no point and leaves its record as it
        // was.
        if (!PrePostDelay::evaluateSeries(state, series, value)) continue;
        observePoint(series.runs[static_cast<size_t>(runIndex)], t, value, spacing, lastPoints[k], series.name);
    }
}

void PostDelay::setProperty(const char* key, void* value) { readJob(key, value); }

// Pre: the owner has set the last points, the spacing and the run index.
bool PostDelay::put(ConcreteSuccessor* successor) {
    if (series_ != nullptr && !series_->series.empty()) {
        if (lastPoints_ == nullptr) throw Bug("Simulation observation without plot records");
        ConcreteState& state = *successor->state;
        observeSeries(*series_, state, runTime(state), runIndex_, *lastPoints_, resolution_);
    }
    return sink_->put(successor);
}

}  // namespace smc
