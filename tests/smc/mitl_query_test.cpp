// The MITL checker's query sink and its fixed-sample estimate.
#include <gtest/gtest.h>

#include <memory>

#include "base/exceptions.h"
#include "pipeline/property_keys.h"
#include "runtime/concrete_state.h"
#include "runtime/runtime_errors.h"
#include "smc/mitl_estimate.h"
#include "smc/mitl_query.h"
#include "smc/mitl_testing.h"
#include "smc/semantics_testing.h"

using namespace mitltest;

namespace {

TEST(MitlEstimateTest, RunCountFromTheChernoffHoeffdingBound) {
    struct Case {
        double alpha;
        double epsilon;
        int32_t runs;
    };
    // The count is ceil(ln(2/alpha) / (2 epsilon^2)); for alpha = epsilon = 0.05 this is ln 40 /
    // 0.005, about 737.8, which rounds up to 738. For 0.99 and 0.99 it is about 0.36, which rounds
    // up to 1 run.
    const Case cases[] = {{0.05, 0.05, 738}, {0.1, 0.1, 150}, {0.05, 0.01, 18445}, {0.99, 0.99, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(smc::mitlRunCount(c.alpha, c.epsilon), c.runs) << c.alpha << " " << c.epsilon;
    }
}

TEST(MitlEstimateTest, ParametersOutsideTheUnitIntervalAreRefused) {
    // A value of 0, 1, a negative value or NaN is refused with InvalidOptionsException, and so is
    // an epsilon of 1e-9.
    const double bad[][2] = {{0, 0.05}, {0.05, 0}, {1, 0.05}, {-1, 0.05}, {0.05, 1e-9}, {NAN, 0.05}};
    for (const auto& b : bad) EXPECT_THROW(smc::mitlRunCount(b[0], b[1]), InvalidOptionsException) << b[0];
}

TEST(MitlEstimateTest, EstimateAndClippedInterval) {
    struct Case {
        int32_t satisfying;
        int32_t planned;
        double value, lower, upper;
    };
    // The value is satisfying over planned, and the bounds are the value plus and minus the third
    // argument, clipped to [0, 1]; for example, 3 of 150 gives 0.02, with a lower bound of 0 and
    // an upper bound of 0.07.
    const Case cases[] = {
        {738, 738, 1, 0.95, 1}, {0, 738, 0, 0, 0.05}, {369, 738, 0.5, 0.45, 0.55}, {3, 150, 0.02, 0, 0.07}};
    for (const Case& c : cases) {
        const smc::MitlEstimate e = smc::mitlEstimate(c.satisfying, c.planned, 0.05);
        EXPECT_DOUBLE_EQ(e.value, c.value);
        EXPECT_DOUBLE_EQ(e.lowerBound, c.lower);
        EXPECT_DOUBLE_EQ(e.upperBound, c.upper);
    }
    // Zero planned runs throws Bug instead of dividing by zero.
    EXPECT_THROW(smc::mitlEstimate(0, 0, 0.05), Bug);
}

// A model with two state variables p and q; the atoms test them.
class MitlQueryTest : public ::testing::Test {
protected:
    // Every test gets a fresh model; setOutputs points the sink at decided and verdict, which it
    // writes, and at delay, which it reads.
    void SetUp() override {
        model.addProcess("P", {"idle"});
        pVar = model.system->addStateVariable("p", 0, 1, 0, false);
        qVar = model.system->addStateVariable("q", 0, 1, 0, false);
        model.finish();
        query.setOutputs(&decided, &verdict, &delay);
    }
    // The atoms get an empty source expression, because the sink reads the variable and never the
    // printed name.
    MitlRef atom(Variable* v) { return MitlRef(new smc::MitlAtom(ExpressionRef(v), VESK::expression_t())); }
    // The state starts from the model's initial state, p and q are overwritten, and the caller
    // owns the result.
    std::unique_ptr<ConcreteState> state(bool p, bool q) {
        std::unique_ptr<ConcreteState> s(model.system->makeInitialConcreteState());
        pVar->setValue(*s, p);
        qVar->setValue(*s, q);
        return s;
    }

    smctest::SemanticsModel model;
    Variable* pVar = nullptr;
    Variable* qVar = nullptr;
    smc::ConcreteMitlQuery query;
    bool decided = false;
    bool verdict = false;
    // This is the time step the sink uses at each put unless a test changes it.
    double delay = 1.0;
};

// Each put rewrites on the state observed before it, with the delay sampled
// there, and keeps its own copy of the new state.
TEST_F(MitlQueryTest, RewritesOnThePreviousState) {
    // Trace with delay 1: put(second) rewrites on the start state (p, not q) and gives [0;4];
    // put(third) rewrites on second (p, not q) and gives [0;3]; put(fourth) rewrites on third,
    // where q holds, so the until is true.
    MitlRef formula = until(atom(pVar), atom(qVar), 0, 5);
    query.startRun(formula, *state(true, false));

    auto second = state(true, false);
    EXPECT_FALSE(query.put(second.get()));
    EXPECT_FALSE(decided);
    // Changing second after the put does not affect the sink: the next put still rewrites on the
    // sink's own copy, where p is true.
    pVar->setValue(*second, 0);  // the sink's copy is not touched
    auto third = state(false, true);
    EXPECT_FALSE(query.put(third.get()));
    EXPECT_FALSE(decided);
    auto* u = dynamic_cast<smc::MitlUntil*>(query.getFormula().get());
    ASSERT_NE(u, nullptr);
    EXPECT_DOUBLE_EQ(u->getUpper(), 3.0);

    auto fourth = state(false, false);
    EXPECT_TRUE(query.put(fourth.get()));
    EXPECT_TRUE(decided);
    EXPECT_TRUE(verdict);
    EXPECT_EQ(formula->getReferenceCount(), 1);  // the run's formula no longer holds it
}

TEST_F(MitlQueryTest, FalseDecidesAgainst) {
    verdict = true;
    // The first put evaluates p on the start state, where p is false, so the run is decided
    // against it even though the new state has p; the verdict set to true beforehand is
    // overwritten with false.
    query.startRun(atom(pVar), *state(false, true));
    auto next = state(true, true);
    EXPECT_FALSE(query.put(next.get()));
    EXPECT_TRUE(decided);
    EXPECT_FALSE(verdict);
}

TEST_F(MitlQueryTest, DelayRegisterIsReadAtEveryPut) {
    query.startRun(until(atom(pVar), atom(qVar), 0, 5), *state(true, false));
    // With a step of 6, rewriting the first state (no q) passes the whole [0;5] window, so the q
    // in the new state comes too late.
    delay = 6.0;  // the window passes before q
    auto next = state(true, true);
    query.put(next.get());
    EXPECT_TRUE(decided);
    EXPECT_FALSE(verdict);
}

TEST_F(MitlQueryTest, PreviousOwnsItsInstanceRecords) {
    auto first = state(true, false);
    auto* records = new std::vector<DynamicInstances>(2);
    (*records)[1].liveCount = 1;
    (*records)[1].slots = {4};
    // The state owns its instance records because of the true argument, so the sink has to copy
    // them, not share the pointer.
    first->setInstances(records, true);
    query.startRun(next(atom(pVar)), *first);
    const ConcreteState* previous = query.getPrevious();
    ASSERT_NE(previous, nullptr);
    EXPECT_TRUE(previous->ownsInstances());
    EXPECT_NE(previous->getInstances(), records);
    (*records)[1].liveCount = 0;
    // Clearing liveCount in the original leaves the copy at 1, which shows that the previous state
    // holds records of its own.
    EXPECT_EQ((*previous->getInstances())[1].liveCount, 1);
}

TEST_F(MitlQueryTest, RecordsDeepestAndLargestFormulaWhenMeasuring) {
    query.setMeasure(true);
    // First put, on (not p, not q) with step 1: the next unwraps to p/\q, and the release [2;5]
    // shifts to [1;4] without evaluating anything; depth 3 and 4 atom terms.
    MitlRef formula = conj(next(conj(atom(pVar), atom(qVar))), release(atom(pVar), atom(qVar), 2, 5));
    query.startRun(formula, *state(false, false));
    auto s = state(true, true);
    query.put(s.get());
    // (p /\ q) /\ (p R[1;4] q)
    EXPECT_EQ(query.getMaxDepth(), 3);
    EXPECT_EQ(query.getMaxTerms(), 4);
    EXPECT_EQ(query.getDeepestFormula().get(), query.getFormula().get());
    // Second put, on (p, q): p/\q becomes true and the release shifts to [0;3], so the result has
    // depth 1; the third put decides the release as true.
    query.put(s.get());  // p R[0;3] q is shallower: the record stays
    EXPECT_EQ(query.getMaxDepth(), 3);
    EXPECT_NE(query.getDeepestFormula().get(), query.getFormula().get());
    query.put(s.get());
    EXPECT_TRUE(verdict);
    EXPECT_EQ(query.getMaxTerms(), 4);
    // resetRecords clears the maxima, so the next run records from scratch, and the single atom
    // gives depth 1.
    query.resetRecords();
    query.startRun(atom(pVar), *state(true, true));
    query.put(s.get());
    EXPECT_EQ(query.getMaxDepth(), 1);
}

TEST_F(MitlQueryTest, FormulaKey) {
    MitlRef formula = atom(pVar);
    // kExpression stores the given formula, an expression that is not MITL throws Bug, and other
    // keys such as kSilent leave the formula as it was.
    query.setProperty(pipeline::keys::kExpression, formula.get());
    EXPECT_EQ(query.getFormula().get(), formula.get());
    ExpressionRef plain(pVar);
    EXPECT_THROW(query.setProperty(pipeline::keys::kExpression, plain.get()), Bug);
    query.setProperty(pipeline::keys::kSilent, nullptr);
    EXPECT_EQ(query.getFormula().get(), formula.get());
}

TEST_F(MitlQueryTest, MissingSetupIsABug) {
    auto s = state(true, true);
    // A put before startRun is a Bug, and so is a put on a sink whose outputs were never wired
    // with setOutputs.
    EXPECT_THROW(query.put(s.get()), Bug);  // no formula, no previous state
    smc::ConcreteMitlQuery unwired;
    unwired.startRun(atom(pVar), *state(true, true));
    EXPECT_THROW(unwired.put(s.get()), Bug);
}

}  // namespace
