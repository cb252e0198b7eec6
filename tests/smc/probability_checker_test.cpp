// ProbaChecker on hand-built models, driven the way the probability routine
// drives it: keys (the job last but the parameters), initialise, one put,
// clear. Estimates are checked against binomial references that share no
// code with the checker's bounds.
#include "smc/probability_checker.h"

#include "smc/checker_testing.h"
#include "smc/smc_testing.h"

#include "base/exceptions.h"
#include "model/node_kind.h"
#include "pipeline/property_values.h"
#include "runtime/runtime_errors.h"
#include "runtime/simple_constraint_expr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

namespace keys = pipeline::keys;
using pipeline::send;
using smc::ProbaChecker;
using smctest::M1;
using smctest::Parameters;
using smctest::ProbabilityCheck;
using smctest::SemanticsModel;
using smctest::TestJob;
using smctest::timeBoundedJob;

// Every checker hands its run bound to the delay stage when it takes the
// job: a time bound as it is, with its named clock; a step bound as no time bound.
TEST(ProbaCheckerTest, JobGivesTheRunBoundToTheDelayStage) {
    M1 m;
    const ExpressionRef clock(new Constant(m.x));
    const struct {
        int32_t kind;
        int32_t value;
        int32_t delayBound;
        bool namedClock;
    } cases[] = {{0, 5, 0, false}, {1, 10, 10, false}, {2, 7, 7, true}};
    for (const auto& c : cases) {
        TestJob job;
        job.type = 10;
        job.parameters.boundKind = c.kind;
        job.parameters.boundValue = c.value;
        job.add(m.atLocation("P.B"));
        job.add(ExpressionRef(new Constant(0)));
        if (c.namedClock) job.add(clock);
        ProbabilityCheck check(m, job, m.atLocation("P.B"));
        EXPECT_EQ(check.checker->getDelay().getBound(), c.delayBound) << c.kind;
        EXPECT_EQ(check.checker->getRunBound().value, c.value);
        EXPECT_EQ(check.checker->clockExpression.get(), c.namedClock ? clock.get() : nullptr) << c.kind;
    }
}

// The outcomes of the check's runs, from its run log.
std::string loggedOutcomes(ProbabilityCheck& check, const std::string& file) {
    ::testing::internal::CaptureStdout();
    check.run();
    const std::string out = ::testing::internal::GetCapturedStdout();
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(file.c_str());
    EXPECT_EQ(out, "Simulations log: [" + text.str() + "]\n");
    return text.str();
}

// P leaves L0 within [3, 5] for L1 (weight 1) or L2 (weight 3): the estimate
// of reaching L1 stops at the first run count whose exact interval is at most
// 2 epsilon wide, and that interval is the job's result.
TEST(ProbaCheckerTest, EstimateStopsAtTheFirstNarrowEnoughInterval) {
    SemanticsModel m;
    branchingModel(m);
    TestJob job;
    timeBoundedJob(job, 10, 10, m.atLocation("P.L1"));
    Parameters wide;
    wide.epsilon = 0.1;
    wide.log = true;
    wide.logFile = ::testing::TempDir() + "probability_estimate_runs.log";
    ProbabilityCheck check(m, job, m.atLocation("P.L1"), wide);
    const std::string outcomes = loggedOutcomes(check, wide.logFile);
    // The reference stopping rule over the logged outcomes.
    uint32_t k = 0;
    uint32_t n = 0;
    for (const char outcome : outcomes) {
        k += outcome == '1' ? 1 : 0;
        ++n;
        if (smctest::referenceUpper(k, n, 0.025) - smctest::referenceLower(k, n, 0.025) <= 0.2) break;
    }
    EXPECT_EQ(n, outcomes.size()) << outcomes;
    EXPECT_EQ(check.checker->runCount(), static_cast<int32_t>(n));
    EXPECT_EQ(check.checker->successCount(), static_cast<int32_t>(k));
    EXPECT_EQ(check.feedback, "(" + std::to_string(n) + " runs) ");
    EXPECT_NEAR(k, n * 0.25, smctest::binomialBand(static_cast<int>(n), 0.25));
    EXPECT_DOUBLE_EQ(job.results.value, double(k) / n);
    EXPECT_NEAR(job.results.lowerBound, smctest::referenceLower(k, n, 0.025), 1e-9);
    EXPECT_NEAR(job.results.upperBound, smctest::referenceUpper(k, n, 0.025), 1e-9);
    EXPECT_EQ(job.results.values.runs, n);
    EXPECT_EQ(job.results.values.remaining, n - k) << "one sample per run that reached L1";
    EXPECT_EQ(job.results.values.label, "run duration in time");
    EXPECT_EQ(check.verdict.verdicts, std::vector<bool>{true});
}

// Under a time bound of 10, B is entered before 10 and x only grows: a
// predicate met exactly at the bound counts, one met past it does not (the
// delay stage carries the stuck run just past the bound).
TEST(ProbaCheckerTest, PredicateMetAtTheBoundCountsAndPastItDoesNot) {
    const struct {
        dbm::DiffConstraint predicate;
        double estimate;
    } cases[] = {{SemanticsModel::from(1, 10), 1.0}, {SemanticsModel::from(1, 10, true), 0.0}};
    for (const auto& c : cases) {
        M1 m;
        TestJob job;
        const ExpressionRef predicate(new SimpleConstraintExpr(c.predicate));
        timeBoundedJob(job, 10, 10, predicate);
        ProbabilityCheck check(m, job, predicate);
        EXPECT_TRUE(check.run());
        EXPECT_EQ(job.results.value, c.estimate) << c.predicate.bound;
        EXPECT_EQ(check.checker->runCount(), 36);
    }
}

// A box formula turns the outcome around: the runs that reach the negated
// predicate are failures, and their times are the samples.
TEST(ProbaCheckerTest, BoxFormulaCountsTheRunsThatNeverMeetTheNegation) {
    M1 m;
    TestJob job;
    timeBoundedJob(job, 9, 10, m.atLocation("P.B"));
    ProbabilityCheck check(m, job, m.atLocation("P.B"));
    EXPECT_TRUE(check.run());
    EXPECT_EQ(check.checker->successCount(), 0);
    EXPECT_EQ(job.results.value, 0.0);
    EXPECT_EQ(job.results.values.runs, 36u);
    EXPECT_EQ(job.results.values.remaining, 0u);
    EXPECT_GE(job.results.values.min, 3.0);
    EXPECT_LE(job.results.values.max, 5.0);
}

// The progress stage is the entry unless the check is silent: one progress
// call per step; a silent check never calls the job.
TEST(ProbaCheckerTest, ProgressIsReportedOncePerStepUnlessSilent) {
    for (const bool silent : {true, false}) {
        M1 m;
        TestJob job;
        timeBoundedJob(job, 8, 10, m.atLocation("P.B"));
        Parameters p;
        p.theta = 0.5;
        p.silent = silent;
        ProbabilityCheck check(m, job, m.atLocation("P.B"), p);
        EXPECT_TRUE(check.run());
        EXPECT_EQ(check.checker->runCount(), 74);
        EXPECT_EQ(job.progressCalls, silent ? 0 : 74) << "one step per run: the move to B";
    }
}

// A stop requested before the put makes no run; the verdict is false.
TEST(ProbaCheckerTest, StopBeforeTheFirstRunMakesNoRun) {
    M1 m;
    TestJob job;
    timeBoundedJob(job, 10, 10, m.atLocation("P.B"));
    ProbabilityCheck check(m, job, m.atLocation("P.B"));
    const bool stop = true;
    send<keys::kStop>(*check.checker, &stop);
    EXPECT_FALSE(check.run());
    EXPECT_EQ(check.checker->runCount(), 0);
    EXPECT_EQ(check.feedback, "(0 runs) ");
    EXPECT_FALSE(job.results.values.hasHistogram());
    EXPECT_EQ(check.verdict.verdicts, std::vector<bool>{false});
}

// Test parameters outside (0, 1) are refused before any run.
TEST(ProbaCheckerTest, TestParametersOutsideTheUnitIntervalAreRefused) {
    const struct {
        double theta;
        const char* message;
    } cases[] = {{0.99, "Invalid theta+delta = 1"}, {0.01, "Invalid theta-delta = 0"}};
    for (const auto& c : cases) {
        M1 m;
        TestJob job;
        timeBoundedJob(job, 8, 10, m.atLocation("P.B"));
        Parameters p;
        p.theta = c.theta;
        ProbabilityCheck check(m, job, m.atLocation("P.B"), p);
        check.checker->initialise();
        try {
            check.checker->put(check.initial.get());
            ADD_FAILURE() << "no exception for " << c.theta;
        } catch (const RuntimeException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        check.checker->clear();
        EXPECT_EQ(check.checker->runCount(), 0);
        EXPECT_TRUE(check.verdict.verdicts.empty());
    }
}

// The run log holds one character per run and is reported on standard output.
TEST(ProbaCheckerTest, RunLogHoldsOneOutcomePerRun) {
    M1 m;
    TestJob job;
    timeBoundedJob(job, 8, 10, m.atLocation("P.B"));
    Parameters p;
    p.theta = 0.5;
    p.log = true;
    p.logFile = ::testing::TempDir() + "probability_checker_runs.log";
    ProbabilityCheck check(m, job, m.atLocation("P.B"), p);
    EXPECT_EQ(loggedOutcomes(check, p.logFile), std::string(74, '1'));
    EXPECT_EQ(check.verdict.verdicts, std::vector<bool>{true});
}

// Two processes race to set the flag (rates 1 and 2, each only while the flag
// is clear); W waits for it and then leaves at rate 1.5 for Done1 or Done2 by
// the winner. The winner is independent of the time of the win (the minimum
// of the two exponentials, rate 3), and W's exit follows it by an exponential
// delay, so within t: Pr(<> W.Donei) = (rate i / 3) * F(t), where F is the
// distribution function of the sum of the two exponential delays.
TEST(ProbaCheckerTest, WaitingProcessMatchesTheClosedFormOfARace) {
    const double rates[] = {1.0, 2.0};
    const double race = rates[0] + rates[1];
    const double exit = 1.5;
    auto sumOfDelays = [&](double t) {
        return 1.0 - (exit * std::exp(-race * t) - race * std::exp(-exit * t)) / (exit - race);
    };
    struct Case {
        int winner;  // 1 or 2
        int32_t bound;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{1, 3}}) {
        SCOPED_TRACE(std::to_string(c.winner) + " within " + std::to_string(c.bound));
        SemanticsModel m;
        m.clock("x");
        Variable* flag = m.system->addStateVariable("flag", 0, 2, 0, false);
        for (int i = 1; i <= 2; ++i) {
            const std::string name = "P" + std::to_string(i);
            Process* p = m.addProcess(name, {"A", "B"});
            m.rate(name + ".A", rates[i - 1]);
            SemanticsModel::assign(SemanticsModel::when(m.edge(p, "A", "B"), flag, 0), flag, i);
        }
        Process* w = m.addProcess("W", {"W", "Done1", "Done2"});
        m.rate("W.W", exit);
        SemanticsModel::when(m.edge(w, "W", "Done1"), flag, 1);
        SemanticsModel::when(m.edge(w, "W", "Done2"), flag, 2);
        m.finish();
        const ExpressionRef target = m.atLocation("W.Done" + std::to_string(c.winner));
        TestJob job;
        timeBoundedJob(job, 10, c.bound, target);
        Parameters narrow;
        narrow.epsilon = 0.02;
        ProbabilityCheck check(m, job, target, narrow);
        EXPECT_TRUE(check.run());
        const double reference = rates[c.winner - 1] / race * sumOfDelays(c.bound);
        EXPECT_LE(job.results.lowerBound, reference);
        EXPECT_GE(job.results.upperBound, reference);
        EXPECT_LE(job.results.upperBound - job.results.lowerBound, 0.04);
    }
}

// The spawned job ends at c uniform in [1, 2], so a predicate that its clock
// passes the value v is reached with probability 2 - v (clamped to [0, 1]),
// whether c is compared with a real or an integer bound, as a bool or as a
// constraint: the delay stage must stop where the test becomes true, since
// after the transition the job is gone.
TEST(ProbaCheckerTest, ClockTestsOfASpawnedJobMatchItsUniformExit) {
    const struct {
        const char* predicate;
        double passed;  // the value of c the predicate asks for
    } cases[] = {
        {"exists (j : Job) (j.c > 1.5)", 1.5},   {"exists (j : Job) (j.c >= 1.75)", 1.75},
        {"exists (j : Job) (1.25 < j.c)", 1.25}, {"exists (j : Job) (j.c > 1)", 1.0},
        {"exists (j : Job) (j.c > 2.5)", 2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.predicate);
        smctest::JobModel m(smctest::JobEnd::Spawned);
        const ExpressionRef predicate = m.predicate(c.predicate);
        TestJob job;
        timeBoundedJob(job, 10, 10, predicate);
        Parameters narrow;
        narrow.epsilon = 0.02;
        ProbabilityCheck check(*m.model.system, job, predicate, narrow);
        EXPECT_TRUE(check.run()) << check.feedback;
        const double reference = std::min(1.0, std::max(0.0, 2.0 - c.passed));
        EXPECT_LE(job.results.lowerBound, reference);
        EXPECT_GE(job.results.upperBound, reference);
        EXPECT_LE(job.results.upperBound - job.results.lowerBound, 0.04);
    }
}

// A model with dynamic templates: every run's copy uses the check's table of
// dynamic instances from its first observation on.
TEST(ProbaCheckerTest, EveryRunSeesTheDynamicInstanceTable) {
    M1 m(true);
    TestJob job;
    const ExpressionRef sees(new smctest::SeesInstances());
    timeBoundedJob(job, 10, 10, sees);
    ProbabilityCheck check(m, job, sees);
    EXPECT_TRUE(check.run());
    EXPECT_EQ(job.results.value, 1.0);
    EXPECT_EQ(static_cast<smctest::SeesInstances*>(sees.get())->misses, 0);
}

}  // namespace
