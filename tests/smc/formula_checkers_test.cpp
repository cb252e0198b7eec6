// The expected-value, comparison, simulation and MITL checkers on M1, whose
// runs are known: P leaves A for B at a time uniform in [3, 5] and then waits
// for ever. The checkers are driven as the model checker's routines drive
// them: keys, initialise, one put of the initial state, clear.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "pipeline/property_values.h"
#include "runtime/runtime_errors.h"
#include "smc/checker_testing.h"
#include "smc/comparison_checker.h"
#include "smc/expectation_checker.h"
#include "smc/mitl_checker.h"
#include "smc/mitl_testing.h"
#include "smc/simulator.h"

namespace {

namespace keys = pipeline::keys;
using pipeline::send;
using smc::MitlRef;
using smctest::M1;
using smctest::TestJob;

// One check as a routine runs it; answers the verdict the output received.
struct CheckDriver {
    CheckDriver(pipeline::CompoundFilter<ConcreteState, bool>& checker, smctest::SemanticsModel& model, TestJob& job)
        : CheckDriver(checker, *model.system, job) {}
    CheckDriver(pipeline::CompoundFilter<ConcreteState, bool>& checker, System& system, TestJob& job)
        : checker(checker), system(system) {
        RandomStream::setSeedBase(7);
        checker.connect(&output);
        send<keys::kSystem>(checker, &system);
        send<keys::kSilent>(checker, &silent);
        send<keys::kFeedback>(checker, &feedback);
        send<keys::kJob>(checker, &job);
    }
    bool run() {
        std::unique_ptr<ConcreteState> initial;
        checker.initialise();
        initial.reset(system.makeInitialConcreteState());
        for (const auto& [clock, value] : clocks) initial->getClockValues().values[clock] = value;
        const bool verdict = checker.put(initial.get());
        checker.clear();
        EXPECT_EQ(output.verdicts, std::vector<bool>{verdict});
        return verdict;
    }

    pipeline::CompoundFilter<ConcreteState, bool>& checker;
    System& system;
    smctest::VerdictRecorder output;
    std::string feedback;
    bool silent = true;
    std::vector<std::pair<int32_t, double>> clocks;  // initial values other than 0
};

ExpressionRef at(M1& m, const std::string& location) { return m.atLocation(location); }

// --- expected value ---------------------------------------------------------------------

struct ExpectationCase {
    bool maximise;
    int32_t runs;
};

TEST(ExpectationCheckerTest, ExtremesOfTheClockOverTimeBoundedRuns) {
    // Within the bound 10 the last state of a run is the one just after the
    // move to B (at x in [3, 5]); the delay past the bound is not counted.
    for (const ExpectationCase c : {ExpectationCase{true, 5}, ExpectationCase{false, 5}, ExpectationCase{true, 1}}) {
        M1 m;
        TestJob job;
        job.timeBound(10);
        job.parameters.runs = c.runs;
        job.parameters.maximise = c.maximise ? 1 : 0;
        job.parameters.clockObserved = 1;
        smc::ProbaEChecker checker;
        CheckDriver d(checker, m, job);
        const ExpressionRef observed(new Constant(m.x));
        job.add(observed);
        send<keys::kExpression>(checker, observed.get());
        send<keys::kNbRuns>(checker, &job.parameters.runs);
        EXPECT_TRUE(d.run());
        ASSERT_EQ(checker.getExtremes().size(), static_cast<size_t>(c.runs));
        double sum = 0;
        for (double e : checker.getExtremes()) {
            if (c.maximise) {
                EXPECT_GE(e, 3.0);
                EXPECT_LE(e, 5.0);
            } else {
                EXPECT_EQ(e, 0.0);  // the initial state
            }
            sum += e;
        }
        EXPECT_DOUBLE_EQ(job.results.value, sum / c.runs);
        EXPECT_EQ(job.results.values.runs, static_cast<uint32_t>(c.runs));
        EXPECT_EQ(d.feedback, "(" + std::to_string(c.runs) + " runs) ");
        EXPECT_EQ(job.progressCalls, 0);  // silent
    }
}

// The job ends at c uniform in [1, 2]: the maximum of its clock is the value
// it ends with, whether the job is a static process that stops (its clock
// stays), one whose last transition resets its clock, or a spawned instance
// that exits (the value before the transition counts in both). Each run's
// maximum lies in [1, 2] and their mean is near 1.5 (standard deviation
// 1 / sqrt(12) per run).
TEST(ExpectationCheckerTest, AJobThatEndsCountsWithItsLastValue) {
    using smctest::JobEnd;
    const struct {
        const char* name;
        JobEnd end;
        const char* observed;
    } cases[] = {{"stops", JobEnd::Stops, "Job.c"},
                 {"resets", JobEnd::Resets, "Job.c"},
                 {"spawned", JobEnd::Spawned, "sum (j : Job) (j.c)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        smctest::JobModel m(c.end);
        const bool spawned = c.end == JobEnd::Spawned;
        TestJob job;
        job.timeBound(10);
        job.parameters.runs = 400;
        job.parameters.maximise = 1;
        job.parameters.clockObserved = spawned ? 0 : 1;
        smc::ProbaEChecker checker;
        CheckDriver d(checker, *m.model.system, job);
        const ExpressionRef observed = m.value(c.observed, !spawned);
        job.add(observed);
        send<keys::kExpression>(checker, observed.get());
        send<keys::kNbRuns>(checker, &job.parameters.runs);
        EXPECT_TRUE(d.run()) << d.feedback;
        ASSERT_EQ(checker.getExtremes().size(), 400u);
        for (const double e : checker.getExtremes()) {
            EXPECT_GE(e, 1.0);
            EXPECT_LE(e, 2.0);
        }
        EXPECT_NEAR(job.results.value, 1.5, 5.0 / std::sqrt(12.0 * 400));
    }
}

TEST(ExpectationCheckerTest, AStepBoundOfZeroObservesOnlyTheInitialState) {
    M1 m;
    TestJob job;
    job.stepBound(0);
    job.parameters.runs = 3;
    job.parameters.maximise = 1;
    job.parameters.clockObserved = 0;
    smc::ProbaEChecker checker;
    CheckDriver d(checker, m, job);
    const ExpressionRef observed(new smctest::ClockReading(m.x));
    job.add(observed);
    send<keys::kExpression>(checker, observed.get());
    send<keys::kNbRuns>(checker, &job.parameters.runs);
    EXPECT_TRUE(d.run());
    EXPECT_EQ(checker.getExtremes(), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(job.results.value, 0.0);
}

TEST(ExpectationCheckerTest, NoRunRequestedLeavesTheResultsAlone) {
    M1 m;
    TestJob job;
    job.timeBound(10);
    job.results.value = -7;
    smc::ProbaEChecker checker;
    CheckDriver d(checker, m, job);
    const int32_t runs = 0;
    send<keys::kNbRuns>(checker, &runs);
    EXPECT_TRUE(d.run());
    EXPECT_EQ(job.results.value, -7);
    EXPECT_EQ(d.feedback, "(0 runs) ");
}

// --- comparison -------------------------------------------------------------------------

// Pr[<= b1](<> P.B) >= Pr[<= b2](<> P.B) with time bounds.
struct Comparison {
    explicit Comparison(int32_t first, int32_t second) {
        job.timeBound(first);
        job.parameters.secondBoundKind = 1;
        job.parameters.secondBoundValue = second;
        job.add(at(m, "P.B"));
        job.add(at(m, "P.B"));
    }
    M1 m;
    TestJob job;
};

TEST(ComparisonCheckerTest, SequentialRatioTestDecidesAfterThirtyPairs) {
    struct Case {
        int32_t first, second;
        bool verdict;
    };
    for (const Case c : {Case{10, 2, true}, Case{2, 10, false}}) {
        Comparison cmp(c.first, c.second);
        smc::ProbaCompareChecker checker;
        CheckDriver d(checker, cmp.m, cmp.job);
        const double alpha = 0.05, delta = 0.01;
        send<keys::kAlpha>(checker, &alpha);
        send<keys::kBeta>(checker, &alpha);
        send<keys::kDeltaMinus>(checker, &delta);
        send<keys::kDeltaPlus>(checker, &delta);
        EXPECT_EQ(d.run(), c.verdict) << c.first << " vs " << c.second;
        EXPECT_EQ(checker.getRunsMade(), 60);
        EXPECT_EQ(d.feedback, "(60 runs) ");
        EXPECT_FALSE(cmp.job.results.comparison.hasValues());
    }
}

// Both bounds name clocks: x starts at 0, y at 8, so y <= 10 lasts 2 time
// units only; the first bound's clock is the part before the second's.
TEST(ComparisonCheckerTest, EachProbabilityReadsItsOwnBoundClock) {
    for (const bool xFirst : {true, false}) {
        M1 m;
        const int32_t y = m.clock("y");
        TestJob job;
        job.parameters.boundKind = 2;
        job.parameters.boundValue = 10;
        job.parameters.secondBoundKind = 2;
        job.parameters.secondBoundValue = 10;
        job.add(at(m, "P.B"));
        job.add(at(m, "P.B"));
        job.add(ExpressionRef(new Constant(xFirst ? m.x : y)));
        job.add(ExpressionRef(new Constant(xFirst ? y : m.x)));
        smc::ProbaCompareChecker checker;
        CheckDriver d(checker, m, job);
        d.clocks = {{y, 8.0}};
        const double alpha = 0.05, delta = 0.01;
        send<keys::kAlpha>(checker, &alpha);
        send<keys::kBeta>(checker, &alpha);
        send<keys::kDeltaMinus>(checker, &delta);
        send<keys::kDeltaPlus>(checker, &delta);
        EXPECT_EQ(d.run(), xFirst);
        EXPECT_EQ(checker.getRunsMade(), 60);
    }
}

// Per-bucket judgements: a run counts at threshold R when it held by R. B is
// reached at a time in [3, 5] in every run.
TEST(ComparisonCheckerTest, ComparisonCurvePerBucket) {
    struct Case {
        const char* name;
        bool secondNever;  // the second predicate never holds (else P.B as the first)
        double width;
        std::vector<double> curve;
    };
    const Case cases[] = {
        // Both hold at every threshold (5, 10, 15): equal everywhere.
        {"equal", false, 5, {0.5, 0.5, 0.5}},
        // Before 3 neither holds (equal); from 5 on only the first does.
        {"first more from 5 on", true, 2.5, {0.5, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        Comparison cmp(10, 10);
        if (c.secondNever) cmp.job.compiled[1] = ExpressionRef(new Constant(0));
        smc::ProbaCompareChecker checker;
        CheckDriver d(checker, cmp.m, cmp.job);
        const double alpha = 0.05, delta = 0.01;
        const bool perBucket = true;
        send<keys::kAlpha>(checker, &alpha);
        send<keys::kBeta>(checker, &alpha);
        send<keys::kDeltaMinus>(checker, &delta);
        send<keys::kDeltaPlus>(checker, &delta);
        send<keys::kHistoWidth>(checker, &c.width);
        send<keys::kCmpParam>(checker, &perBucket);
        EXPECT_TRUE(d.run()) << c.name;
        const smc::ComparisonResult& curve = cmp.job.results.comparison;
        EXPECT_EQ(curve.label, "time");
        EXPECT_EQ(curve.values, c.curve) << c.name;
        EXPECT_EQ(curve.xMax, c.width * c.curve.size()) << c.name;
        EXPECT_EQ(checker.getRunsMade(), 2 * 291) << c.name;  // the equal buckets decide last
    }
}

TEST(ComparisonCheckerTest, InvalidParametersAreRefusedBeforeAnyRun) {
    struct Case {
        double u0, u1, deltaPlus;
        const char* message;
    };
    const Case cases[] = {
        {1.1, 0.9, 0.01, "u0 and u1 must respect u0 < u1"},
        {0.0, 0.9, 0.01, "u0 must be > 0"},
        {0.9, 1.1, 0.0, "Invalid theta+delta = 1"},
    };
    for (const Case& c : cases) {
        Comparison cmp(10, 2);
        smc::ProbaCompareChecker checker;
        CheckDriver d(checker, cmp.m, cmp.job);
        send<keys::kRatioU0>(checker, &c.u0);
        send<keys::kRatioU1>(checker, &c.u1);
        send<keys::kDeltaPlus>(checker, &c.deltaPlus);
        checker.initialise();
        std::unique_ptr<ConcreteState> initial(cmp.m.system->makeInitialConcreteState());
        try {
            checker.put(initial.get());
            ADD_FAILURE() << "accepted " << c.message;
        } catch (const RuntimeException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        checker.clear();
        EXPECT_EQ(checker.getRunsMade(), 0);
        EXPECT_TRUE(d.output.verdicts.empty());
    }
}

// --- simulation -------------------------------------------------------------------------

struct Simulation {
    Simulation(int32_t runs, int32_t bound) {
        job.timeBound(bound);
        job.results.simulation.requestedRuns = runs;
        smc::PlotSeries x;
        x.name = "x";
        x.expression = ExpressionRef(new smctest::ClockReading(m.x));
        job.results.simulation.series.push_back(x);
    }
    void accepting(const ExpressionRef& predicate, int32_t target) {
        job.results.simulation.countsAccepting = true;
        job.results.simulation.acceptPredicate = predicate;
        job.results.simulation.acceptTarget = target;
    }
    M1 m;
    TestJob job;
};

TEST(SimulatorTest, TrajectoriesOfTheClockOneListPerRun) {
    Simulation s(2, 10);
    smc::ProbaSimulator checker;
    CheckDriver d(checker, s.m, s.job);
    EXPECT_TRUE(d.run());
    const smc::SimulationData& data = s.job.results.simulation;
    EXPECT_EQ(data.runsMade, 2u);
    EXPECT_EQ(data.acceptedRuns, 2u);
    ASSERT_EQ(data.series.size(), 1u);
    ASSERT_EQ(data.series[0].runs.size(), 2u);
    for (const std::vector<smc::PlotPoint>& run : data.series[0].runs) {
        // x grows with time and is never reset: the run is one straight line.
        ASSERT_EQ(run.size(), 2u);
        EXPECT_EQ(run.front().time, 0.0);
        EXPECT_EQ(run.front().value, 0.0);
        EXPECT_GT(run.back().time, 5.0);
        EXPECT_LE(run.back().time, 10.2);
        EXPECT_DOUBLE_EQ(run.back().value, run.back().time);
    }
    EXPECT_EQ(d.feedback, "");  // the simulator writes no run count
}

TEST(SimulatorTest, AcceptingRunsStopAtTheTarget) {
    Simulation s(5, 10);
    s.accepting(at(s.m, "P.B"), 2);
    smc::ProbaSimulator checker;
    CheckDriver d(checker, s.m, s.job);
    EXPECT_TRUE(d.run());
    const smc::SimulationData& data = s.job.results.simulation;
    EXPECT_EQ(data.runsMade, 2u);
    EXPECT_EQ(data.acceptedRuns, 2u);
    EXPECT_EQ(data.series[0].runs.size(), 2u);
    for (const auto& run : data.series[0].runs) {
        // Each run ends at the move to B, between 3 and 5.
        ASSERT_FALSE(run.empty());
        EXPECT_GE(run.back().time, 3.0);
        EXPECT_LE(run.back().time, 5.0);
    }
    EXPECT_EQ(d.feedback, "Tried 2 runs in total and found 2 accepting runs.");
}

TEST(SimulatorTest, NoAcceptingRunKeepsNoTrajectory) {
    Simulation s(4, 2);  // B cannot be reached by time 2
    s.accepting(at(s.m, "P.B"), 0);
    smc::ProbaSimulator checker;
    CheckDriver d(checker, s.m, s.job);
    EXPECT_FALSE(d.run());
    EXPECT_EQ(s.job.results.simulation.runsMade, 4u);
    EXPECT_TRUE(s.job.results.simulation.series[0].runs.empty());
    EXPECT_EQ(d.feedback, "Tried 4 runs in total and found 0 accepting runs.");
}

TEST(SimulatorTest, ZeroNegativeOrHugeRunCounts) {
    {
        // Point lists are made run by run: a stop after the first run of two
        // billion leaves one list, and nothing is allocated for the others.
        Simulation s(2000000000, 10);
        s.accepting(at(s.m, "P.B"), 1);
        smc::ProbaSimulator checker;
        CheckDriver d(checker, s.m, s.job);
        EXPECT_TRUE(d.run());
        EXPECT_EQ(s.job.results.simulation.series[0].runs.size(), 1u);
    }
    for (int32_t runs : {0, -3}) {
        Simulation s(runs, 10);
        smc::ProbaSimulator checker;
        CheckDriver d(checker, s.m, s.job);
        EXPECT_FALSE(d.run());
        EXPECT_EQ(s.job.results.simulation.runsMade, 0u);
        EXPECT_TRUE(s.job.results.simulation.series[0].runs.empty());
    }
}

TEST(SimulatorTest, AStepBoundObservesAfterEveryTransition) {
    Simulation s(3, 1);
    s.job.stepBound(1);
    smc::ProbaSimulator checker;
    CheckDriver d(checker, s.m, s.job);
    EXPECT_TRUE(d.run());
    for (const auto& run : s.job.results.simulation.series[0].runs) {
        // Observed at step 0 (x = 0), after the delay (x = the move time, at
        // step 0) and after the move (step 1).
        ASSERT_EQ(run.size(), 3u);
        EXPECT_EQ(run[0].time, 0.0);
        EXPECT_EQ(run[1].time, 0.0);
        EXPECT_GE(run[1].value, 3.0);
        EXPECT_EQ(run[2].time, 1.0);
        EXPECT_EQ(run[2].value, run[1].value);
    }
}

// Makes instance 5 of dynamic template 0 alive, or ends it, in the state's
// instance records, as spawning and exiting do.
class SetInstance : public Expression {
public:
    explicit SetInstance(bool alive) : alive_(alive) {}
    void accept(ExpressionVisitor&) override {}
    ExpressionRef negate() override { return ExpressionRef(); }
    int32_t evaluate(PublicState& state) override {
        DynamicInstances& record = state.asConcrete()->getInstances()->at(0);
        record.liveCount = alive_ ? 1 : 0;
        record.slots = alive_ ? std::vector<int32_t>{5} : std::vector<int32_t>{};
        return 1;
    }

private:
    bool alive_;
};

// A value per instance of dynamic template 0: ten times the bound instance.
class PerInstance : public Expression {
public:
    PerInstance() { doubleResult = true; }
    void accept(ExpressionVisitor&) override {}
    ExpressionRef negate() override { return ExpressionRef(); }
    int32_t evaluate(PublicState& state) override {
        state.doubleRet = 10.0 * instance_;
        return 1;
    }
    bool isForeach() const override { return true; }
    void setVal(int32_t value) override { instance_ = value; }
    int32_t getRange() override { return 0; }
    std::string getName() const override { return "inst"; }

private:
    int32_t instance_ = -1;
};

// Instance 5 lives from time 3 (P: A -> B) to time 6 (B -> C): the series
// over the template gets a series of its own for it, observed while it lives.
TEST(SimulatorTest, ASeriesPerDynamicInstance) {
    smctest::SemanticsModel m;
    const int32_t x = m.clock("x");
    Process* p = m.addProcess("P", {"A", "B", "C"});
    m.invariant("P.A", smctest::SemanticsModel::upTo(x, 3));
    m.invariant("P.B", smctest::SemanticsModel::upTo(x, 6));
    smctest::SemanticsModel::guard(m.edge(p, "A", "B"), smctest::SemanticsModel::from(x, 3))
        ->setUpdate(ExpressionRef(new SetInstance(true)), "spawn");
    smctest::SemanticsModel::guard(m.edge(p, "B", "C"), smctest::SemanticsModel::from(x, 6))
        ->setUpdate(ExpressionRef(new SetInstance(false)), "exit");
    smctest::addDynamicProcess(m);
    m.finish();
    TestJob job;
    job.timeBound(10);
    job.results.simulation.requestedRuns = 1;
    smc::PlotSeries perInstance;
    perInstance.name = "inst(i)";
    perInstance.expression = ExpressionRef(new PerInstance());
    job.results.simulation.series.push_back(perInstance);
    smc::ProbaSimulator checker;
    CheckDriver d(checker, m, job);
    EXPECT_TRUE(d.run());
    const std::vector<smc::PlotSeries>& series = job.results.simulation.series;
    ASSERT_EQ(series.size(), 2u);
    EXPECT_TRUE(series[0].runs.at(0).empty());  // the template series itself has no value
    EXPECT_EQ(series[1].name, "inst");
    EXPECT_EQ(series[1].instanceId, 5);
    EXPECT_TRUE(series[1].exited);
    const std::vector<smc::PlotPoint>& run = series[1].runs.at(0);
    ASSERT_GE(run.size(), 2u);
    EXPECT_EQ(run.front().time, 3.0);
    EXPECT_EQ(run.back().time, 6.0);
    for (const smc::PlotPoint& point : run) EXPECT_EQ(point.value, 50.0);
}

// The logs go to the working directory: the test runs in a fresh one.
TEST(SimulatorTest, SamplingAndTailLogs) {
    char folder[] = "/tmp/simulator-logs-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    {
        Simulation s(1, 10);
        base::EnvironmentSwitches switches;
        switches.dumpState = true;
        smc::ProbaSimulator checker(switches);
        CheckDriver d(checker, s.m, s.job);
        const double samplingTime = 1.0;
        send<keys::kSmcSamplingTime>(checker, &samplingTime);
        EXPECT_TRUE(d.run());
    }
    auto lines = [](const char* name) {
        std::ifstream in(name);
        std::vector<std::string> result;
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    };
    const std::vector<std::string> sampled = lines("sampling.log");
    const std::vector<std::string> tail = lines("simulation_tail.log");
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
    // x = t: the samples at 0, 1, 2, ... up to the move to B (at 3 to 5; the
    // state past the bound is not observed by the simulator).
    ASSERT_GE(sampled.size(), 4u);
    ASSERT_LE(sampled.size(), 6u);
    for (size_t k = 0; k < sampled.size(); ++k) EXPECT_EQ(sampled[k], std::to_string(k) + " " + std::to_string(k));
    // One line per run: the last point of the series (observed after the
    // delay that carried the run past its bound).
    ASSERT_EQ(tail.size(), 1u);
    EXPECT_EQ(tail[0], " 10.1 10.1");
}

// --- MITL -------------------------------------------------------------------------------

TEST(MitlJobTest, TheJobCarriesTheFormulaAndReceivesTheEstimate) {
    M1 m;
    TestJob job;
    job.type = 15;
    job.add(mitltest::until(MitlRef(new smc::MitlAtom(at(m, "P.A"), VESK::expression_t())),
                            MitlRef(new smc::MitlAtom(at(m, "P.B"), VESK::expression_t())), 0, 10));
    smc::ProbaMitl checker;
    CheckDriver d(checker, m, job);
    const double alpha = 0.05;
    send<keys::kAlpha>(checker, &alpha);
    send<keys::kEpsilon>(checker, &alpha);
    EXPECT_TRUE(d.run());
    EXPECT_EQ(checker.getRunsDone(), 738);
    EXPECT_EQ(job.results.value, 1.0);
    EXPECT_DOUBLE_EQ(job.results.lowerBound, 0.95);
    EXPECT_EQ(job.results.upperBound, 1.0);
    EXPECT_EQ(job.results.values.runs, 738u);
    EXPECT_EQ(d.feedback, "(738 runs) ");
}

TEST(MitlJobTest, AJobWithoutAFormulaIsAnInternalFault) {
    M1 m;
    TestJob job;
    job.add(at(m, "P.A"));
    smc::ProbaMitl checker;
    EXPECT_THROW(send<keys::kJob>(checker, &job), Bug);
}

// --- faults ------------------------------------------------------------------------------

// P moves at once from the urgent L0 into the committed C, which it cannot
// leave (a time-lock); or P loops in the urgent L0 for ever (a Zeno run).
struct FaultModel : smctest::SemanticsModel {
    explicit FaultModel(bool zeno) {
        Process* p = addProcess("P", {"L0", "C"}, {"C"}, {"L0"});
        edge(p, "L0", zeno ? "L0" : "C");
        finish();
    }
};

// A model fault or a Zeno run ends the check at once with the verdict false;
// the report stays the feedback and the job's results are not written.
TEST(CheckerFaultTest, ModelFaultsAndZenoRunsEndTheCheck) {
    using Drive = std::function<bool(FaultModel&, TestJob&, std::string&)>;
    const ExpressionRef never(new Constant(0));
    struct Case {
        const char* name;
        Drive drive;
    };
    const Case cases[] = {
        {"expectation",
         [&](FaultModel& m, TestJob& job, std::string& feedback) {
             job.parameters.runs = 3;
             job.add(never);
             smc::ProbaEChecker checker;
             CheckDriver d(checker, m, job);
             send<keys::kExpression>(checker, never.get());
             send<keys::kNbRuns>(checker, &job.parameters.runs);
             const bool verdict = d.run();
             feedback = d.feedback;
             return verdict;
         }},
        {"comparison",
         [&](FaultModel& m, TestJob& job, std::string& feedback) {
             job.add(never);
             job.add(never);
             job.parameters.secondBoundKind = 1;
             job.parameters.secondBoundValue = 10;
             smc::ProbaCompareChecker checker;
             CheckDriver d(checker, m, job);
             const bool verdict = d.run();
             feedback = d.feedback;
             EXPECT_FALSE(job.results.comparison.hasValues());
             return verdict;
         }},
        {"simulation",
         [&](FaultModel& m, TestJob& job, std::string& feedback) {
             job.results.simulation.requestedRuns = 2;
             smc::PlotSeries series;
             series.name = "t";
             series.expression = ExpressionRef(new smctest::ClockReading(0));
             job.results.simulation.series.push_back(series);
             smc::ProbaSimulator checker;
             CheckDriver d(checker, m, job);
             const bool verdict = d.run();
             feedback = d.feedback;
             // The interrupted run is not counted; its point list is kept.
             EXPECT_EQ(job.results.simulation.runsMade, 0u);
             EXPECT_EQ(job.results.simulation.series[0].runs.size(), 1u);
             return verdict;
         }},
    };
    for (const Case& c : cases) {
        for (const bool zeno : {false, true}) {
            FaultModel m(zeno);
            TestJob job;
            job.timeBound(10);
            job.results.value = -7;
            std::string feedback;
            EXPECT_FALSE(c.drive(m, job, feedback)) << c.name << (zeno ? " zeno" : " time-lock");
            EXPECT_EQ(feedback, zeno ? "Run exceeds 100000 steps: probably Zeno behavior.\n"
                                     : "State\n( P.C )\n[ #time=0 ]\n\nis time-locked.\n")
                << c.name;
            EXPECT_EQ(job.results.value, -7) << c.name;
        }
    }
}

// --- shared behaviour of the four checkers ---------------------------------------------------

// How a case drives its checker: silent or not, stop requested before the put.
struct DriveOptions {
    bool silent = true;
    bool stop = false;
};

// One check by each of the four checkers on M1 with a time bound of 10,
// observing (or testing, or carrying as an atom) the given expression.
struct FormulaChecker {
    const char* name;
    std::function<bool(M1&, TestJob&, const ExpressionRef&, const DriveOptions&)> check;
};

bool drive(pipeline::CompoundFilter<ConcreteState, bool>& checker, M1& m, TestJob& job, const DriveOptions& o) {
    CheckDriver d(checker, m, job);
    d.silent = o.silent;
    send<keys::kSilent>(checker, &d.silent);
    if (o.stop) send<keys::kStop>(checker, &o.stop);
    return d.run();
}

std::vector<FormulaChecker> formulaCheckers() {
    return {
        {"expectation",
         [](M1& m, TestJob& job, const ExpressionRef& e, const DriveOptions& o) {
             smc::ProbaEChecker checker;
             job.parameters.runs = 2;
             job.add(e);
             send<keys::kExpression>(checker, e.get());
             send<keys::kNbRuns>(checker, &job.parameters.runs);
             return drive(checker, m, job, o);
         }},
        {"comparison",
         [](M1& m, TestJob& job, const ExpressionRef& e, const DriveOptions& o) {
             job.add(e);
             job.add(e);
             job.parameters.secondBoundKind = 1;
             job.parameters.secondBoundValue = 10;
             smc::ProbaCompareChecker checker;
             return drive(checker, m, job, o);
         }},
        {"simulation",
         [](M1& m, TestJob& job, const ExpressionRef& e, const DriveOptions& o) {
             job.results.simulation.requestedRuns = 2;
             smc::PlotSeries series;
             series.name = "e";
             series.expression = e;
             job.results.simulation.series.push_back(series);
             smc::ProbaSimulator checker;
             return drive(checker, m, job, o);
         }},
        {"mitl",
         [](M1& m, TestJob& job, const ExpressionRef& e, const DriveOptions& o) {
             job.add(MitlRef(new smc::MitlAtom(e, VESK::expression_t())));
             smc::ProbaMitl checker;
             const double coarse = 0.2;
             send<keys::kAlpha>(checker, &coarse);
             send<keys::kEpsilon>(checker, &coarse);
             return drive(checker, m, job, o);
         }},
    };
}

// Every checker gives each run's working state the dynamic-instance records
// and a location slot per dynamic process when the model has dynamic templates.
TEST(FormulaCheckersTest, EveryCheckerAttachesTheDynamicInstanceTableToItsRuns) {
    for (const FormulaChecker& c : formulaCheckers()) {
        M1 m(true);
        TestJob job;
        job.timeBound(10);
        auto* sees = new smctest::SeesInstances();
        const ExpressionRef held(sees);
        c.check(m, job, held, DriveOptions{});
        EXPECT_GT(sees->evaluations, 0) << c.name;
        EXPECT_EQ(sees->misses, 0) << c.name;
    }
}

// The job's progress operation is called once per step unless the check is
// silent; a stop requested before the put makes no run at all.
TEST(FormulaCheckersTest, ProgressUnlessSilentAndNoRunAfterAStopRequest) {
    for (const FormulaChecker& c : formulaCheckers()) {
        for (const bool silent : {true, false}) {
            M1 m;
            TestJob job;
            job.timeBound(10);
            c.check(m, job, ExpressionRef(new Constant(0)), DriveOptions{silent, false});
            if (silent) {
                EXPECT_EQ(job.progressCalls, 0) << c.name;
            } else {
                EXPECT_GT(job.progressCalls, 0) << c.name;
            }
        }
        M1 m;
        TestJob job;
        job.timeBound(10);
        auto* counted = new smctest::SeesInstances();
        const ExpressionRef held(counted);
        c.check(m, job, held, DriveOptions{true, true});
        EXPECT_EQ(counted->evaluations, 0) << c.name;
    }
}

}  // namespace
