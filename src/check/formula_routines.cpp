// The comparison, expected-value, simulation and MITL routines; see
// formula_routines.h.
#include "check/formula_routines.h"

#include "check/abstract_job.h"
#include "check/model_checker.h"
#include "check/statistical_routines.h"
#include "pipeline/property_values.h"
#include "runtime/concrete_state.h"
#include "runtime/constant.h"
#include "runtime/symbolic_state.h"
#include "smc/bound_clock.h"
#include "smc/comparison_checker.h"
#include "smc/expectation_checker.h"
#include "smc/mitl_checker.h"
#include "smc/simulator.h"

#include <algorithm>
#include <vector>

namespace {

namespace keys = pipeline::keys;
using pipeline::send;

// The start state of a simulation from a given symbolic state: its locations
// and variables, one clock valuation of its zone, the "#time" clock
// at the value of clock 0.
void startFrom(ConcreteState& state, SymbolicState& start) {
    // Locations and variables come from the symbolic state; the loop below then writes the clocks
    // from one valuation picked from its zone.
    state.assign(start);
    const uint32_t dimension = start.zone.getDimension();
    std::vector<double> valuation(dimension, 0.0);
    start.zone.pickValuation(valuation.data(), nullptr);
    ClockValues& clocks = state.getClockValues();
    // Only the clocks that both sides have are copied. With 3 zone dimensions and 5 concrete
    // clocks, n = 3, and clocks 3 and 4 keep what the assignment left.
    const int32_t n = std::min(clocks.totalCount, static_cast<int32_t>(dimension));
    for (int32_t c = 0; c < n; ++c) clocks.values[c] = valuation[static_cast<size_t>(c)];
    // The "#time" clock takes clock 0's value; the guard skips this when there are no clocks,
    // where values[0] would not exist.
    if (clocks.totalCount > 0) clocks.values[smc::timeClockIndex(state)] = clocks.values[0];
}

}  // namespace

CheckResult checkProbabilityComparison(ModelChecker& modelChecker, AbstractJob& job) {
    StatisticalRun run(modelChecker, smc::newProbaCompareChecker());
    const VerifierOptions& o = modelChecker.getOptions();
    // fixed is a local whose fields are sent by address, so it has to live until run.put returns,
    // which it does as the routine's own variable.
    const FixedStatisticalSettings fixed;
    StatisticalRun::Checker& c = run.checker();
    send<keys::kJob>(c, &job);
    send<keys::kRatioU0>(c, &o.u0);
    send<keys::kRatioU1>(c, &o.u1);
    send<keys::kDeltaMinus>(c, &o.deltaMinus);
    send<keys::kDeltaPlus>(c, &o.deltaPlus);
    send<keys::kDeltaTime>(c, &o.dt);
    send<keys::kAlpha>(c, &o.alpha);
    send<keys::kBeta>(c, &o.beta);
    send<keys::kHistoWidth>(c, &o.bucketWidth);
    send<keys::kHistoBars>(c, &o.bucketCount);
    send<keys::kFeedback>(c, &modelChecker.message());
    send<keys::kCmpParam>(c, &o.smcParametric);
    send<keys::kSmcCover>(c, &fixed.coverage);
    send<keys::kSmcStrategy>(c, modelChecker.getSmcStrategy());
    run.start(job, fixed.coverage);
    return run.put();
}

CheckResult checkExpectation(ModelChecker& modelChecker, AbstractJob& job) {
    StatisticalRun run(modelChecker, smc::newProbaEChecker());
    const VerifierOptions& o = modelChecker.getOptions();
    const FixedStatisticalSettings fixed;
    // observed holds the expression until the routine returns, so the pointer from observed.get()
    // stays valid through run.start and run.put.
    const ExpressionRef observed = job.getExpression(0);
    // A local copy whose address is sent; it lives until the routine returns.
    const int32_t runs = job.parameters.runs;
    StatisticalRun::Checker& c = run.checker();
    send<keys::kJob>(c, &job);
    send<keys::kExpression>(c, observed.get());
    send<keys::kNbRuns>(c, &runs);
    send<keys::kHistoWidth>(c, &o.bucketWidth);
    send<keys::kHistoBars>(c, &o.bucketCount);
    send<keys::kFeedback>(c, &modelChecker.message());
    send<keys::kSmcCover>(c, &fixed.coverage);
    send<keys::kSmcStrategy>(c, modelChecker.getSmcStrategy());
    send<keys::kDeltaTime>(c, &o.dt);
    run.start(job, fixed.coverage);
    return run.put();
}

CheckResult simulate(ModelChecker& modelChecker, AbstractJob& job) {
    // The constant 0 is sent both as the expression and as the stop condition; none keeps it alive
    // for the whole run.
    const ExpressionRef none(new Constant(0));
    StatisticalRun run(modelChecker, smc::newProbaSimulator(modelChecker.getSwitches()));
    const VerifierOptions& o = modelChecker.getOptions();
    const FixedStatisticalSettings fixed;
    StatisticalRun::Checker& c = run.checker();
    send<keys::kJob>(c, &job);
    send<keys::kExpression>(c, none.get());
    send<keys::kSmcStopCondition>(c, none.get());
    send<keys::kFeedback>(c, &modelChecker.message());
    send<keys::kSmcResolution>(c, &o.resolution);
    send<keys::kDeltaTime>(c, &o.dt);
    send<keys::kSmcSamplingTime>(c, &fixed.samplingTime);
    send<keys::kSmcStrategy>(c, modelChecker.getSmcStrategy());
    // The coverage count of the other routines is not made here.
    ConcreteState& initial = run.start(job, false);
    // Without a start state in the job, the simulation runs from the initial state that run.start
    // put in place; with one, startFrom overwrites that state.
    if (job.getStartState() != nullptr) startFrom(initial, *job.getStartState());
    return run.put();
}

CheckResult checkMitl(ModelChecker& modelChecker, AbstractJob& job) {
    StatisticalRun run(modelChecker, smc::newProbaMitl());
    const FixedStatisticalSettings fixed;
    const ExpressionRef formula = job.getExpression(0);
    StatisticalRun::Checker& c = run.checker();
    // formula keeps expression 0 alive until the routine returns, since the shared estimate
    // settings are sent with a reference to it.
    sendEstimateSettings(c, modelChecker, job, *formula, fixed);
    send<keys::kMeasureMitlDepth>(c, &fixed.measureMitlDepth);
    run.start(job, fixed.coverage);
    return run.put();
}
