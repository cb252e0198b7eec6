// The statistical check of MITL formulas on small models whose probabilities
// are known in closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "base/exceptions.h"
#include "pipeline/property_values.h"
#include "runtime/runtime_errors.h"
#include "smc/mitl_checker.h"
#include "smc/mitl_testing.h"
#include "smc/semantics_testing.h"

using namespace mitltest;
using smc::ProbaMitl;
using smctest::SemanticsModel;
using smctest::VerdictSink;

namespace {

// P leaves L0 for L1 after an exponential delay of rate 1; nothing happens in
// L1. Zeno: P loops in the urgent L0 for ever.
struct CheckerFixture {
    explicit CheckerFixture(bool zeno = false) {
        RandomStream::setSeedBase(11);
        Process* p = zeno ? model.addProcess("P", {"L0", "L1"}, {}, {"L0"}) : model.addProcess("P", {"L0", "L1"});
        if (zeno) {
            model.edge(p, "L0", "L0");
        } else {
            model.rate("P.L0", 1.0);
            model.edge(p, "L0", "L1");
        }
        model.finish();
        checker.connect(&output);
        pipeline::send<pipeline::keys::kSystem>(checker, model.system.get());
        pipeline::send<pipeline::keys::kFeedback>(checker, &feedback);
        initial.reset(model.initial());
    }
    MitlRef at(const std::string& location) {
        return MitlRef(new smc::MitlAtom(model.atLocation(location), VESK::expression_t()));
    }
    bool run(const MitlRef& formula) {
        checker.setFormula(formula);
        checker.initialise();
        const bool result = checker.put(initial.get());
        checker.clear();
        return result;
    }

    SemanticsModel model;
    ProbaMitl checker;
    VerdictSink output;
    std::string feedback;
    std::unique_ptr<ConcreteState> initial;
};

TEST(MitlCheckerTest, FormulaDecidedOnTheFirstStateEndsEveryRunAtOnce) {
    struct Case {
        const char* location;
        double value, lower, upper;
        size_t satisfying;
    };
    const Case cases[] = {{"P.L0", 1, 0.95, 1, 738}, {"P.L1", 0, 0, 0.05, 0}};
    for (const Case& c : cases) {
        CheckerFixture f;
        EXPECT_TRUE(f.run(f.at(c.location)));
        EXPECT_EQ(f.checker.getRunsDone(), 738);
        EXPECT_DOUBLE_EQ(f.checker.getEstimate().value, c.value);
        EXPECT_DOUBLE_EQ(f.checker.getEstimate().lowerBound, c.lower);
        EXPECT_DOUBLE_EQ(f.checker.getEstimate().upperBound, c.upper);
        ASSERT_EQ(f.checker.getDecisionTimes().size(), c.satisfying);
        for (double t : f.checker.getDecisionTimes()) EXPECT_EQ(t, 0.0);  // the initial state's time
        EXPECT_EQ(f.feedback, "(738 runs) ");
        EXPECT_EQ(f.output.verdicts, std::vector<bool>{true});
        EXPECT_EQ(f.checker.statistic(3), 0);
    }
}

// P(L1 within [0;1]) = 1 - e^-1; the decision time of a satisfying run is
// the time at which L1 was reached.
TEST(MitlCheckerTest, EstimateOfABoundedReachability) {
    CheckerFixture f;
    const double epsilon = 0.02;
    pipeline::send<pipeline::keys::kEpsilon>(f.checker, &epsilon);
    EXPECT_TRUE(f.run(until(yes(), f.at("P.L1"), 0, 1)));
    const int32_t n = f.checker.getRunsPlanned();
    EXPECT_EQ(n, smc::mitlRunCount(0.05, 0.02));
    const double p = 1 - std::exp(-1.0);
    EXPECT_NEAR(f.checker.getEstimate().value, p, smctest::binomialBand(n, p) / n);
    EXPECT_NEAR(f.checker.getEstimate().lowerBound, f.checker.getEstimate().value - 0.02, 1e-12);
    for (double t : f.checker.getDecisionTimes()) {
        EXPECT_GT(t, 0.0);
        EXPECT_LE(t, 1.0);
    }
}

// Globally L0 within [0;2]: the release keeps the run going until the window
// has passed; P(still in L0 at 2) = e^-2.
TEST(MitlCheckerTest, EstimateOfABoundedInvariance) {
    CheckerFixture f;
    EXPECT_TRUE(f.run(release(no(), f.at("P.L0"), 0, 2)));
    const int32_t n = f.checker.getRunsPlanned();
    const double p = std::exp(-2.0);
    EXPECT_NEAR(f.checker.getEstimate().value, p, smctest::binomialBand(n, p) / n);
}

TEST(MitlCheckerTest, StopBeforeTheFirstRun) {
    CheckerFixture f;
    pipeline::send<pipeline::keys::kStop>(f.checker, nullptr);
    EXPECT_TRUE(f.run(f.at("P.L0")));
    EXPECT_EQ(f.checker.getRunsDone(), 0);
    EXPECT_DOUBLE_EQ(f.checker.getEstimate().value, 0);
    EXPECT_DOUBLE_EQ(f.checker.getEstimate().lowerBound, 0);
    EXPECT_DOUBLE_EQ(f.checker.getEstimate().upperBound, 0.05);
    EXPECT_EQ(f.feedback, "(0 runs) ");
    EXPECT_EQ(f.checker.statistic(3), 738);
}

TEST(MitlCheckerTest, RunWithoutTimeProgressIsZeno) {
    CheckerFixture f(true);
    EXPECT_FALSE(f.run(until(yes(), f.at("P.L1"), 0, 5)));
    EXPECT_EQ(f.feedback, "Run exceeds 100000 steps: probably Zeno behavior.\n");
    EXPECT_FALSE(f.checker.hasResults());
    EXPECT_EQ(f.output.verdicts, std::vector<bool>{false});
}

TEST(MitlCheckerTest, MissingPartsAndTheJobKey) {
    CheckerFixture f;
    f.checker.initialise();
    EXPECT_THROW(f.checker.put(f.initial.get()), Bug);  // no formula
    f.checker.clear();
    EXPECT_THROW(f.checker.setProperty(pipeline::keys::kJob, nullptr), Bug);
    const double alpha = 0.0;
    pipeline::send<pipeline::keys::kAlpha>(f.checker, &alpha);
    f.checker.setFormula(f.at("P.L0"));
    f.checker.initialise();
    EXPECT_THROW(f.checker.put(f.initial.get()), InvalidOptionsException);
    f.checker.clear();
}

}  // namespace

// P moves at once from the urgent L0 into the committed C, which it cannot
// leave: the delay stage reports the time-lock. The run ends there, its
// report stays the feedback, and no further run is made.
TEST(MitlCheckerTest, ModelFaultEndsTheCheckAfterItsRun) {
    SemanticsModel m;
    Process* p = m.addProcess("P", {"L0", "C", "L9"}, {"C"}, {"L0"});
    m.edge(p, "L0", "C");
    m.finish();
    ProbaMitl checker;
    VerdictSink output;
    std::string feedback;
    checker.connect(&output);
    pipeline::send<pipeline::keys::kSystem>(checker, m.system.get());
    pipeline::send<pipeline::keys::kFeedback>(checker, &feedback);
    std::unique_ptr<ConcreteState> initial(m.initial());
    checker.setFormula(until(yes(), MitlRef(new smc::MitlAtom(m.atLocation("P.L9"), VESK::expression_t())), 0, 5));
    checker.initialise();
    EXPECT_TRUE(checker.put(initial.get()));
    checker.clear();
    EXPECT_EQ(checker.getRunsDone(), 0);
    EXPECT_EQ(feedback, "State\n( P.C )\n[ #time=0 ]\n\nis time-locked.\n");
    EXPECT_DOUBLE_EQ(checker.getEstimate().value, 0);
    EXPECT_EQ(output.verdicts, std::vector<bool>{true});
}
