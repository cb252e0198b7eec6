/*
 * Runs the statistical simulation. initialise wires a chain of stages: optional progress, then
 * delay, pre-post delay, post delay, transition, and finally the query or a dummy sink. The stages
 * share the flags_ record. put repeats runOnce on fresh copies of the initial state until the
 * requested runs or the accept target is reached, or until a stop request arrives. Each step
 * observes the series, samples the log and pushes the state through the chain. setProperty must
 * deliver the system and the job before initialise and put.
 */
#include "smc/simulator.h"

#include "pipeline/property_values.h"
#include "runtime/concrete_state.h"
#include "runtime/runtime_errors.h"
#include "runtime/system.h"
#include "smc/dynamic_instance_table.h"
#include "smc/job_progress_filter.h"
#include "smc/plot_point.h"
#include "smc/zeno_guard.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace smc {

// The two optional log files of one put and the sampling state of the run.
struct ProbaSimulator::Logs {
    // Null files mean the log is off; every method then returns without writing.
    FILE* sampling = nullptr;
    FILE* tail = nullptr;
    double samplingTime = 0.0;
    std::vector<double> previous;  // one value per series
    double previousTime = 0.0;
    double nextSample = 0.0;
    bool firstObservation = true;
    bool firstLineWritten = false;

    // The sampling log opens only for a nonzero step and the tail log only with dumpState; if
    // fopen fails, that log stays off.
    Logs(double step, bool dumpState) : samplingTime(step) {
        if (step != 0.0) sampling = std::fopen("sampling.log", "w");
        if (dumpState) tail = std::fopen("simulation_tail.log", "w");
    }
    ~Logs() {
        // Only the files that were opened are flushed and closed; because Logs cannot be copied,
        // each file is closed once.
        for (FILE* f : {sampling, tail}) {
            if (f == nullptr) continue;
            std::fflush(f);
            std::fclose(f);
        }
    }
    Logs(const Logs&) = delete;
    Logs& operator=(const Logs&) = delete;

    // previous and nextSample are not reset here; the first observation of the run overwrites
    // them.
    void startRun() {
        firstObservation = true;
        firstLineWritten = false;
    }
    // After the observations of a step at time t; values: the last points.
    void sample(double t, const std::vector<LastPoint>& points) {
        if (sampling == nullptr) return;
        while (previous.size() < points.size()) previous.push_back(points[previous.size()].value);
        // The first observation of a run, or one at t = 0, only records values and schedules the
        // first sample one step later.
        if (t == 0.0 || firstObservation) {
            for (size_t i = 0; i < points.size(); ++i) previous[i] = points[i].value;
            nextSample = samplingTime;
            firstObservation = false;
            return;
        }
        // The first line of each run holds the values at the previous observation time.
        if (!firstLineWritten) {
            std::fprintf(sampling, "%g", previousTime);
            for (size_t i = 0; i < points.size(); ++i) std::fprintf(sampling, " %g", previous[i]);
            std::fprintf(sampling, "\n");
        }
        // A sampling time that does not advance would never end the loop.
        while (t >= nextSample && samplingTime > 0.0) {
            std::fprintf(sampling, "%g", nextSample);
            const double span = t - previousTime;
            for (size_t i = 0; i < points.size(); ++i) {
                const double p = previous[i];
                // Linear interpolation: from 2 at time 1 to 4 at time 3, the sample at time 2 has
                // share 0.5 and gives 3. A zero span takes the new value.
                const double share = span != 0.0 ? (nextSample - previousTime) / span : 1.0;
                std::fprintf(sampling, " %g", p + (points[i].value - p) * share);
            }
            std::fprintf(sampling, "\n");
            nextSample += samplingTime;
        }
        // The current values become the starting point for the next interpolation.
        for (size_t i = 0; i < points.size(); ++i) previous[i] = points[i].value;
        firstLineWritten = true;
    }
    // The tail log gets one line per run, holding the last time/value pair of each series.
    void writeTail(const std::vector<LastPoint>& points) {
        if (tail == nullptr) return;
        for (const LastPoint& p : points) std::fprintf(tail, " %g %g", p.time, p.value);
        std::fprintf(tail, "\n");
    }
};

ProbaSimulator::ProbaSimulator(const base::EnvironmentSwitches& switches)
    : delay_(addMember(new ConcreteDelay(false))),
      prePostDelay_(addMember(new PrePostDelay())),
      postDelay_(addMember(new PostDelay())),
      trans_(addMember(new ConcreteTrans())),
      progress_(addMember(JobProgressFilter<ConcreteState>::create())),
      dummySink_(addMember(new SMCDummySink())),
      query_(addMember(new ConcreteQuery())),
      switches_(switches) {
    // The stages get pointers into flags_, so the simulator sees the error, run-end,
    // stop-condition and step-count values they set.
    delay_->setErrorFlag(&flags_.errorFlag);
    delay_->setRunEnded(&flags_.runEnded);
    delay_->setStopConditionMet(&flags_.stopConditionMet);
    trans_->setErrorFlag(&flags_.errorFlag);
    trans_->setStepCount(&flags_.stepCount);
    postDelay_->setStepCount(&flags_.stepCount);
    prePostDelay_->setStepCount(&flags_.stepCount);
}

ProbaSimulator* newProbaSimulator(const base::EnvironmentSwitches& switches) { return new ProbaSimulator(switches); }

void ProbaSimulator::setProperty(const char* key, void* value) {
    namespace keys = pipeline::keys;
    // The known keys are recorded here, and every key is still forwarded to the member stages
    // below.
    if (key == keys::kSystem) {
        system_ = pipeline::read<keys::kSystem>(value);
    } else if (key == keys::kSilent) {
        silent_ = pipeline::read<keys::kSilent>(value);
    } else if (key == keys::kJob) {
        takeJob(pipeline::read<keys::kJob>(value));
    } else if (key == keys::kSmcResolution) {
        resolution_ = pipeline::read<keys::kSmcResolution>(value);
    } else if (key == keys::kSmcSamplingTime) {
        samplingTime_ = pipeline::read<keys::kSmcSamplingTime>(value);
    } else if (key == keys::kFeedback) {
        feedback_ = pipeline::read<keys::kFeedback>(value);
    } else if (key == keys::kStop) {
        // A stop is only checked between runs, so the current run finishes first.
        stopRequested_ = true;
    }
    CompoundFilter::setProperty(key, value);
}

void ProbaSimulator::takeJob(StatisticalJob* job) {
    job_ = job;
    // A null job keeps the previous bound settings.
    if (job == nullptr) return;
    const RunBound bound = job->runBound();
    bound_ = bound.value;
    boundIsClock_ = bound.isClock();
    clockExpression = bound.clock;
    countsAccepting_ = job->results.simulation.countsAccepting;
    acceptPredicate_ = job->results.simulation.acceptPredicate;
}

void ProbaSimulator::initialise() {
    // The system must be set before initialise.
    if (system_ == nullptr) throw Bug("Simulator initialised without a system");
    // In silent mode the progress stage is bypassed.
    entry_ = silent_ ? static_cast<pipeline::Sink<ConcreteState>*>(delay_) : progress_;
    progress_->connect(delay_);
    delay_->connect(prePostDelay_);
    prePostDelay_->connect(postDelay_);
    postDelay_->connect(trans_);
    // Accepting runs are counted only through the query stage; otherwise the chain ends in the
    // dummy sink.
    trans_->connect(countsAccepting_ ? static_cast<pipeline::Sink<ConcreteState>*>(query_) : dummySink_);
    query_->setOutputs(&flags_.satisfied, &flags_.predicateHit);
    if (countsAccepting_) {
        // The predicate goes to both the query and the delay stage, and the delay stage also gets
        // the query as its sink.
        query_->setProperty(pipeline::keys::kExpression, acceptPredicate_.get());
        delay_->setProperty(pipeline::keys::kExpression, acceptPredicate_.get());
        delay_->setQuerySink(query_);
    }
    // The time clock is added here and removed by clear.
    system_->addTimeClock();
    system_->resetStatistics();
    // A time bound reaches the delay stage, so that a delay nothing limits
    // ends just past the bound; a step bound is no time bound there.
    delay_->setBound(boundIsClock_ ? bound_ : 0, clockExpression);
    trans_->setDelayValid(delay_->getDelayValid());
    CompoundFilter::initialise();
}

void ProbaSimulator::clear() {
    if (system_ != nullptr) system_->removeTimeClock();
    CompoundFilter::clear();
}

bool ProbaSimulator::put(ConcreteState* initial) {
    if (job_ == nullptr || system_ == nullptr) throw Bug("Simulator without a job or a system");
    SimulationData& data = job_->results.simulation;
    // A negative request counts as zero: no run is made and the verdict is false.
    requestedRuns_ = std::max(data.requestedRuns, 0);
    runsMade_ = 0;
    data.acceptedRuns = 0;
    // Point spacing is the bound divided by the resolution, for example 100 / 50 = 2.0; a
    // resolution of 0 gives 0.
    spacing_ = resolution_ > 0 ? static_cast<double>(bound_) / resolution_ : 0.0;
    lastPoints_.assign(data.series.size(), LastPoint{});
    postDelay_->setLastPoints(&lastPoints_, spacing_);
    prePostDelay_->setLastPoints(&lastPoints_, spacing_, &addPlotPoint);
    // The log files live for this put only and are closed when it returns.
    Logs logs(samplingTime_, switches_.dumpState);
    // The lists of the previous put are dropped.
    for (PlotSeries& series : data.series) {
        series.runs.clear();
        series.instanceId = -1;
    }
    DynamicInstanceTable table(*system_);
    // With liveBefore_ emptied, every live instance seen in this put gets its own series.
    liveBefore_.clear();
    bool finished = requestedRuns_ == 0;
    while (!finished && !stopRequested_) {
        // An aborted run is neither finished, counted nor judged, and no further run is made.
        if (runOnce(*initial, table, logs) == RunOutcome::Abort) break;
        finishRun(logs);
        retainOrDrop();
        ++runsMade_;
        // For example, with a target of 2 the loop stops once 2 runs are accepted, even if more
        // runs were requested.
        finished = runsMade_ >= requestedRuns_ ||
                   (data.acceptTarget != 0 && data.acceptedRuns == static_cast<uint32_t>(data.acceptTarget));
        if (finished) {
            // The trailing list of a dropped last run is trimmed: 3 runs with the third dropped
            // leave 2 lists. This happens only when finished, not after a stop or an abort.
            for (PlotSeries& series : data.series) series.runs.resize(data.acceptedRuns);
        }
    }
    data.runsMade = static_cast<uint32_t>(runsMade_);
    // Without accepting-run counting every completed run is retained, so any completed run makes
    // the verdict true.
    bool verdict = data.acceptedRuns != 0;
    if (countsAccepting_ && feedback_ != nullptr) {
        *feedback_ = "Tried " + std::to_string(runsMade_) + " runs in total and found " +
                     std::to_string(data.acceptedRuns) + " accepting runs.";
    }
    // The next sink receives the verdict through a pointer to this local.
    if (sink_ != nullptr) sink_->put(&verdict);
    return verdict;
}

// Pre: initialise has run; every series has requestedRuns point lists.
ProbaSimulator::RunOutcome ProbaSimulator::runOnce(const ConcreteState& initial, DynamicInstanceTable& table,
                                                   Logs& logs) {
    SimulationData& data = job_->results.simulation;
    // kept = true means no point is pending to be flushed at the end of the run.
    for (LastPoint& last : lastPoints_) last.kept = true;
    // The run index is the accepted count, so a dropped run's cleared list is reused by the next
    // run.
    runIndex_ = static_cast<int32_t>(data.acceptedRuns);
    // The point lists grow run by run (a request of many runs allocates
    // nothing up front); the list of the run index is empty here.
    for (PlotSeries& series : data.series) series.runs.resize(static_cast<size_t>(runIndex_) + 1);
    postDelay_->setRunIndex(runIndex_);
    prePostDelay_->setRunIndex(runIndex_);
    flags_.clearRun();
    delay_->reset();
    // Each run simulates its own copy of the initial state, freed on return.
    const std::unique_ptr<ConcreteState> run(new ConcreteState(initial));
    table.attach(*run);
    logs.startRun();
    ZenoGuard zeno;
    int32_t dynamicCount = system_->getDynamicProcessCount();
    for (;;) {
        if (flags_.runEnded) return RunOutcome::Ended;
        if (flags_.errorFlag) return RunOutcome::Abort;
        double t = 0.0;
        bool goesOn = true;
        if (boundIsClock_) {
            t = boundClockValue(clockExpression.get(), *run);
            // A state past a time bound ends the run before it is observed.
            if (t > static_cast<double>(bound_)) {
                flags_.runEnded = true;
                return RunOutcome::Ended;
            }
        } else {
            t = flags_.stepCount;
            // With a step bound, the state at stepCount == bound is still observed and then ends
            // the run.
            goesOn = flags_.stepCount < bound_;
        }
        spawnSeries(*run, t);
        observeSeries(data, *run, t, runIndex_, lastPoints_, spacing_);
        logs.sample(t, lastPoints_);
        if (!goesOn) return RunOutcome::Ended;
        // A clock that stalls aborts the whole put and raises the error flag.
        if (boundIsClock_ && zeno.stalled([&] { return boundClockValue(clockExpression.get(), *run); })) {
            reportZenoRun(feedback_);
            flags_.errorFlag = true;
            return RunOutcome::Abort;
        }
        // A satisfied predicate ends the run without raising runEnded, so retainOrDrop keeps it.
        if (countsAccepting_ && flags_.satisfied) return RunOutcome::Ended;
        // The transition stage is re-initialised whenever the number of dynamic processes changes.
        if (system_->getDynamicProcessCount() != dynamicCount) {
            trans_->initialise();
            dynamicCount = system_->getDynamicProcessCount();
        }
        entry_->put(run.get());
        // This time is the left end of the next sampling interpolation.
        logs.previousTime = t;
        if (flags_.runEnded) return RunOutcome::Ended;
    }
}

// New series for the instances that came alive since the previous step, and
// the exited marks of those that are gone.
void ProbaSimulator::spawnSeries(ConcreteState& state, double t) {
    SimulationData& data = job_->results.simulation;
    liveNow_.clear();
    const size_t templates = data.series.size();
    for (size_t k = 0; k < templates; ++k) {
        // New series come only from foreach template series that are not yet bound to an instance.
        if (!data.series[k].expression || !data.series[k].expression->isForeach()) continue;
        if (data.series[k].instanceId != -1) continue;
        const int32_t dynamicTemplate = data.series[k].expression->getRange();
        for (int32_t id : state.getLiveInstances(dynamicTemplate)) {
            liveNow_.push_back(id);
            // Instances seen at the previous step already have their series.
            if (std::find(liveBefore_.begin(), liveBefore_.end(), id) != liveBefore_.end()) continue;
            PlotSeries series;
            series.expression = data.series[k].expression;
            series.name = series.expression->getName();
            series.instanceId = id;
            // A new series gets empty lists for the earlier runs.
            series.runs.resize(static_cast<size_t>(runIndex_) + 1);
            double value = 0.0;
            PrePostDelay::evaluateSeries(state, series, value);
            // A non-finite first value throws instead of being plotted.
            if (!std::isfinite(value)) {
                throw CannotEvaluateExpression("Overflow on observed variable: " + series.name, 0, 2147483647,
                                               series.name);
            }
            series.runs[static_cast<size_t>(runIndex_)].push_back({t, value});
            data.series.push_back(std::move(series));
            // The last-point entry keeps its index aligned with the new series.
            lastPoints_.push_back({true, t, value});
        }
    }
    for (PlotSeries& series : data.series) {
        if (series.instanceId == -1 || series.exited) continue;
        // The exited mark is set once and never cleared in this code.
        if (std::find(liveNow_.begin(), liveNow_.end(), series.instanceId) == liveNow_.end()) series.exited = true;
    }
    liveBefore_.swap(liveNow_);
}

void ProbaSimulator::finishRun(Logs& logs) {
    SimulationData& data = job_->results.simulation;
    // Both sizes bound the loop, so series and last points that differ in count are not overrun.
    for (size_t k = 0; k < data.series.size() && k < lastPoints_.size(); ++k) {
        const LastPoint& last = lastPoints_[k];
        // A pending last point is appended, so the run's line ends at its final value.
        if (!last.kept) data.series[k].runs[static_cast<size_t>(runIndex_)].push_back({last.time, last.value});
    }
    logs.writeTail(lastPoints_);
}

void ProbaSimulator::retainOrDrop() {
    SimulationData& data = job_->results.simulation;
    // With accepting-run counting, only satisfied runs that did not end by the bound or run-end
    // flag are kept.
    const bool retained = !countsAccepting_ || (flags_.satisfied && !flags_.runEnded);
    if (retained) {
        ++data.acceptedRuns;
        return;
    }
    // The cleared lists are refilled by the next run, because the run index does not advance.
    for (PlotSeries& series : data.series) series.runs[static_cast<size_t>(runIndex_)].clear();
}

}  // namespace smc
