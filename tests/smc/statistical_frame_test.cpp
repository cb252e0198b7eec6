/*
 * Tests of the statistical frame through HitCounter, a small checker subclass. Each test builds a
 * model, and CheckFixture wires a checker to it: seed, system, feedback string, target location
 * and run bound. The checker must then be driven as initialise, put, clear. The tests check that
 * the time clock exists in the System only between initialise and clear, and that hit counts
 * follow a branch probability. They also check how step and time bounds end runs, and that a fault
 * or a Zeno run stops the check with its report and a false verdict.
 */
#include "smc/statistical_frame.h"

#include "smc/concrete_sinks.h"
#include "smc/semantics_testing.h"

#include "pipeline/property_values.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

#include <memory>

using smc::ConcreteQuery;
using smc::RunBound;
using smc::RunBoundKind;
using smc::RunEnd;
using smc::StatisticalFrame;
using smctest::SemanticsModel;
using smctest::VerdictSink;

namespace {

// A checker over the frame that counts the runs whose predicate held: the
// estimate of the probability that the predicate holds within the bound.
class HitCounter : public StatisticalFrame {
public:
    HitCounter(int32_t runs, ConcreteQuery* query) : StatisticalFrame(true, query, true), runs_(runs) {
        // Points the query's outputs at the frame's flags, so after each runOnce predicateHit
        // tells whether that run met the target.
        query->setOutputs(&getFlags().satisfied, &getFlags().predicateHit);
    }
    // Repeats runs from the same initial state and counts hits; the verdict is true as soon as one
    // run met the predicate.
    bool put(ConcreteState* initial) override {
        int32_t made = 0;
        for (; made < runs_; ++made) {
            const RunEnd end = runOnce(*initial);
            ends.push_back(end);
            // The break comes before ++made and before the hit test, so a fault on the first run
            // leaves made at 0 while ends still records that Fault.
            if (end == RunEnd::Fault || end == RunEnd::Zeno) break;
            if (getFlags().predicateHit) ++hits;
        }
        // The run count goes into the feedback: 2000 finished runs give "(2000 runs) ".
        return finishCheck(hits > 0, made);
    }
    std::vector<RunEnd> ends;
    int32_t hits = 0;

private:
    int32_t runs_;
};

// A check on the model: keys, initialise, one put, clear.
struct CheckFixture {
    CheckFixture(SemanticsModel& model, int32_t runs, const std::string& target, RunBound bound, int32_t seed = 5)
        : system(model.system.get()) {
        // The seed base is set before the checker exists, so a fixed seed (5 by default)
        // reproduces the same runs.
        RandomStream::setSeedBase(seed);
        checker = std::make_unique<HitCounter>(runs, new ConcreteQuery());
        checker->connect(&verdict);
        pipeline::send<pipeline::keys::kSystem>(*checker, system);
        pipeline::send<pipeline::keys::kFeedback>(*checker, &feedback);
        pipeline::send<pipeline::keys::kExpression>(*checker, model.atLocation(target).get());
        checker->setRunBound(bound);
        initial.reset(model.initial());
    }
    // Always initialise, put, clear in this order; the first test shows initialise adds the time
    // clock and clear removes it again.
    bool run() {
        checker->initialise();
        const bool result = checker->put(initial.get());
        checker->clear();
        return result;
    }

    System* system;
    std::unique_ptr<HitCounter> checker;
    std::unique_ptr<ConcreteState> initial;
    VerdictSink verdict;
    std::string feedback;
};

// A global time bound with no bound expression.
RunBound timeBound(int32_t value) { return RunBound{RunBoundKind::GlobalTime, value, ExpressionRef()}; }

TEST(StatisticalFrameTest, TimeClockExistsOnlyBetweenInitialiseAndClear) {
    SemanticsModel m;
    m.clock("x");
    m.addProcess("P", {"L0"});
    m.finish();
    CheckFixture f(m, 1, "P.L0", timeBound(1));
    const int32_t clocks = m.system->getClockCount();
    f.checker->initialise();
    // initialise adds exactly one clock, the time clock.
    EXPECT_EQ(m.system->getClockCount(), clocks + 1);
    EXPECT_TRUE(m.system->hasTimeClock());
    f.checker->clear();
    EXPECT_EQ(m.system->getClockCount(), clocks);
    EXPECT_FALSE(m.system->hasTimeClock());
}

// P goes L0 -> L1 (weight 1) or L0 -> L2 (weight 3) after a delay in [3, 5];
// the runs reaching L1 estimate 1/4.
TEST(StatisticalFrameTest, RunsReachTheTargetWithTheBranchProbability) {
    SemanticsModel m;
    branchingModel(m);
    const int n = 2000;
    CheckFixture f(m, n, "P.L1", timeBound(10));
    EXPECT_TRUE(f.run());
    // With 2000 runs and weight 1 of 4, about 500 hits are expected; binomialBand gives the
    // allowed spread around that.
    EXPECT_NEAR(f.checker->hits, n * 0.25, smctest::binomialBand(n, 0.25));
    EXPECT_EQ(f.feedback, "(2000 runs) ");
    EXPECT_EQ(f.verdict.verdicts, std::vector<bool>{true});
    for (RunEnd end : f.checker->ends) EXPECT_NE(end, RunEnd::Fault);
}

TEST(StatisticalFrameTest, StepBoundZeroObservesOnlyTheInitialState) {
    SemanticsModel m;
    Process* p = m.addProcess("P", {"L0", "L1"}, {}, {"L0"});
    m.edge(p, "L0", "L1");
    m.finish();
    // A step bound of 0 ends every run at the initial state, where P is in L0, so none of the
    // three runs hits L1.
    CheckFixture f(m, 3, "P.L1", RunBound{RunBoundKind::Steps, 0, ExpressionRef()});
    EXPECT_FALSE(f.run());
    EXPECT_EQ(f.checker->ends, std::vector<RunEnd>(3, RunEnd::BoundPassed));
    EXPECT_EQ(f.checker->hits, 0);
}

// Nothing can ever act: the time bound reaches the delay stage, which carries
// the run past the bound instead of ending it with an infinite delay.
TEST(StatisticalFrameTest, TimeBoundReachesTheDelayStage) {
    SemanticsModel m;
    m.addProcess("P", {"L0", "L1"});
    m.finish();
    CheckFixture f(m, 2, "P.L1", timeBound(10));
    // Under a time bound the delay stage gets the same bound (10); under a step bound its bound is
    // 0.
    EXPECT_EQ(f.checker->getDelay().getBound(), 10);
    EXPECT_FALSE(f.run());
    EXPECT_EQ(f.checker->ends, std::vector<RunEnd>(2, RunEnd::BoundPassed));
    CheckFixture steps(m, 1, "P.L1", RunBound{RunBoundKind::Steps, 10, ExpressionRef()});
    EXPECT_EQ(steps.checker->getDelay().getBound(), 0);
    EXPECT_FALSE(steps.run());
    EXPECT_EQ(steps.checker->ends, std::vector<RunEnd>{RunEnd::Decided});  // the infinite delay ends it
}

TEST(StatisticalFrameTest, ModelFaultEndsTheCheckWithItsReport) {
    SemanticsModel m;
    Process* p = m.addProcess("P", {"L0", "C", "L9"}, {"C"}, {"L0"});
    m.edge(p, "L0", "C");
    m.finish();
    CheckFixture f(m, 5, "P.L9", timeBound(10));
    EXPECT_FALSE(f.run());
    EXPECT_EQ(f.checker->ends, std::vector<RunEnd>{RunEnd::Fault});
    // The check stops after the first run, so ends holds one Fault and feedback holds the
    // time-lock report of state P.C at time 0.
    EXPECT_EQ(f.feedback, "State\n( P.C )\n[ #time=0 ]\n\nis time-locked.\n");
    EXPECT_EQ(f.verdict.verdicts, std::vector<bool>{false});
}

TEST(StatisticalFrameTest, RunWithoutTimeProgressIsZeno) {
    SemanticsModel m;
    Process* p = m.addProcess("P", {"L0", "L9"}, {}, {"L0"});
    m.edge(p, "L0", "L0");
    m.finish();
    CheckFixture f(m, 5, "P.L9", timeBound(10));
    EXPECT_FALSE(f.run());
    EXPECT_EQ(f.checker->ends, std::vector<RunEnd>{RunEnd::Zeno});
    // The self-loop on L0 keeps acting without letting time pass, so the run hits the step limit
    // and is reported as Zeno.
    EXPECT_EQ(f.feedback, "Run exceeds 100000 steps: probably Zeno behavior.\n");
    EXPECT_EQ(f.verdict.verdicts, std::vector<bool>{false});
}

// A check that reports progress needs the job; initialise refuses to start
// without it, and the clear that follows leaves the System as it was.
TEST(StatisticalFrameTest, ClearAfterARefusedInitialiseKeepsTheClocks) {
    SemanticsModel m;
    m.clock("x");
    m.addProcess("P", {"L0"});
    m.finish();
    CheckFixture f(m, 1, "P.L0", timeBound(1));
    const bool silent = false;
    // Asking for progress reports makes initialise throw Bug here; the clear that follows must
    // still leave the clock count unchanged.
    pipeline::send<pipeline::keys::kSilent>(*f.checker, &silent);
    const int32_t clocks = m.system->getClockCount();
    EXPECT_THROW(f.checker->initialise(), Bug);
    f.checker->clear();
    EXPECT_EQ(m.system->getClockCount(), clocks);
    EXPECT_FALSE(m.system->hasTimeClock());
}

}  // namespace
