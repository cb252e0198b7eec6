/*
 * Binds the observer to a job's simulation record and run bound, and measures a state's run time
 * by the bound clock or by the owner's step counter.
 */
#include "smc/series_observer.h"

#include "pipeline/property_values.h"
#include "runtime/runtime_errors.h"
#include "smc/statistical_job.h"

namespace smc {

void SeriesObserver::readJob(const char* key, void* value) {
    if (key != pipeline::keys::kJob) return;
    StatisticalJob* job = pipeline::read<pipeline::keys::kJob>(value);
    if (job == nullptr) return;
    const RunBound bound = job->runBound();
    setSeries(&job->results.simulation, bound.isClock(), bound.clock);
}

double SeriesObserver::runTime(ConcreteState& state) const {
    if (boundIsClock_) return boundClockValue(clockExpression.get(), state);
    // With a step bound, setStepCount must have been called before any observation.
    if (stepCount_ == nullptr) throw Bug("Simulation observation without a step counter");
    return *stepCount_;
}

}  // namespace smc
