// The comparison, expected-value, simulation and MITL routines on M1 (P with
// the clock x: A with invariant x <= 5, an edge to B guarded x >= 3), driven
// as the model checker's check does: the search and the job are prepared,
// then the routine runs. P moves to B at a time uniform in [3, 5].
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/exceptions.h"
#include "check/abstract_job.h"
#include "check/check_testing.h"
#include "check/formula_routines.h"
#include "runtime/extrapolation_info.h"
#include "runtime/runtime_errors.h"
#include "smc/mitl_nodes.h"

namespace {

using check_testing::automatonModel;

class RoutineJob : public AbstractJob {
public:
    explicit RoutineJob(const PropertyEntry& entry) : AbstractJob(entry) {}
    void finished() override {}
    void progress() override {}
    void error(const std::string& message) override { ADD_FAILURE() << message; }
};

// Whether process 0 of the compiled system is in its location i.
class AtLocation : public Expression {
public:
    explicit AtLocation(Location* location) : location_(location) {}
    void accept(ExpressionVisitor&) override {}
    ExpressionRef negate() override { return ExpressionRef(); }
    int32_t evaluate(PublicState& state) override { return state.getLocation(0) == location_ ? 1 : 0; }

private:
    Location* location_;
};

class FormulaRoutinesTest : public check_testing::CheckedModelTest {
protected:
    void SetUp() override { RandomStream::setSeedBase(3); }

    static VerifierOptions defaults() {
        VerifierOptions options;
        options.setStatisticalDefaults();
        return options;
    }
    void loadM1(const VerifierOptions& options = defaults()) { loadM1("clock x;", options); }
    void loadM1(const std::string& globals, const VerifierOptions& options = defaults()) {
        check(automatonModel(globals, "x <= 5", "x >= 3"), options);
    }
    // The job of the query, prepared as the model checker's check prepares it.
    base::ObjectRef<RoutineJob> prepared(const std::string& query) {
        base::ObjectRef<RoutineJob> job(new RoutineJob(property(query)));
        checker->prepareSearch(ExtrapolationInfo(), false);
        checker->prepareJob(*job);
        return job;
    }
    Location* location(int32_t i) {
        return checker->system()->getProcesses()[0]->getLocations()[static_cast<size_t>(i)];
    }
};

TEST_F(FormulaRoutinesTest, ExpectationOfTheMaximumOfAClock) {
    loadM1();
    const int32_t clocks = checker->system()->getClockCount();
    base::ObjectRef<RoutineJob> job = prepared("E[<=10; 5](max: x)");
    const CheckResult result = checkExpectation(*checker, *job);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.first, -1);
    EXPECT_EQ(result.second, -1);
    // The last state within the bound is the one just after the move to B.
    EXPECT_GE(job->results.value, 3.0);
    EXPECT_LE(job->results.value, 5.0);
    EXPECT_EQ(job->results.values.runs, 5u);
    EXPECT_EQ(job->results.values.label, "max: x");
    EXPECT_EQ(checker->getMessage(), "(5 runs) ");
    EXPECT_EQ(checker->system()->getClockCount(), clocks);  // "#time" is gone again
    EXPECT_EQ(checker->runningChecker(), nullptr);
}

TEST_F(FormulaRoutinesTest, SimulationPlotOfTwoRuns) {
    loadM1();
    base::ObjectRef<RoutineJob> job = prepared("simulate 2 [<=10] {x}");
    EXPECT_TRUE(simulate(*checker, *job).found);
    const smc::SimulationData& data = job->results.simulation;
    ASSERT_EQ(data.series.size(), 1u);
    EXPECT_EQ(data.series[0].name, "x");
    EXPECT_EQ(data.series[0].runs.size(), 2u);
    std::ostringstream plot;
    data.writePlot(plot, "time");
    const std::string text = plot.str();
    EXPECT_EQ(text.rfind("P 'Simulations (2)' 'time' 'value'\\\nD 'x' l 0xff0000 ", 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

// From a given state: P in B with x = 7; the run starts there at time 0.
TEST_F(FormulaRoutinesTest, SimulationFromAGivenState) {
    loadM1();
    base::ObjectRef<RoutineJob> job = prepared("simulate 1 [<=10] {x}");
    dbm::fed_t zone(static_cast<uint32_t>(checker->system()->getClockCount()));
    zone.resetToUnconstrained();
    zone.restrictBound(1, 0, 2 * 7 + 1);
    zone.restrictBound(0, 1, -2 * 7 + 1);
    job->setStartState(stateAt({1}, zone));
    EXPECT_TRUE(simulate(*checker, *job).found);
    const std::vector<smc::PlotPoint>& run = job->results.simulation.series[0].runs.at(0);
    ASSERT_FALSE(run.empty());
    EXPECT_EQ(run.front().time, 0.0);
    EXPECT_EQ(run.front().value, 7.0);
    // B has no way out: x runs on from 7 until the bound has passed.
    EXPECT_GT(run.back().time, 10.0);
    EXPECT_DOUBLE_EQ(run.back().value, run.back().time + 7.0);
}

TEST_F(FormulaRoutinesTest, SimulationCountingAcceptingRuns) {
    loadM1();
    base::ObjectRef<RoutineJob> job = prepared("simulate 5 [<=10] {x} : 2 : P.B");
    EXPECT_TRUE(simulate(*checker, *job).found);
    EXPECT_EQ(checker->getMessage(), "Tried 2 runs in total and found 2 accepting runs.");
    EXPECT_EQ(job->results.simulation.acceptedRuns, 2u);
    EXPECT_EQ(job->results.simulation.runsMade, 2u);
}

TEST_F(FormulaRoutinesTest, SimulationOfNoRunIsRefused) {
    loadM1();
    base::ObjectRef<RoutineJob> job(new RoutineJob(property("simulate 0 [<=10] {x}")));
    checker->prepareSearch(ExtrapolationInfo(), false);
    try {
        checker->prepareJob(*job);
        ADD_FAILURE() << "zero runs accepted";
    } catch (const SystemException& e) {
        EXPECT_STREQ(e.what(), "$Invalid_run_value");
    }
}

// The deadlock atom needs symbolic states, and the simulation's predicates
// are compiled without one: the queries never get that far.
TEST_F(FormulaRoutinesTest, SimulationQueriesWithTheDeadlockAtomAreRefused) {
    loadM1();
    for (const char* query : {"simulate 2 [<=10] {x} : 1 : deadlock", "simulate 2 [<=10] {deadlock}",
                              "simulate 2 [<=10] {x, P.B && !deadlock}"}) {
        base::ObjectRef<PropertyBuilder> builder = checker->createPropertyBuilder();
        builder->parse(query);
        EXPECT_TRUE(builder->getProperties().empty()) << query;
        ASSERT_FALSE(parsed().errorList().empty()) << query;
        EXPECT_EQ(parsed().errorList().front().message, "$Cannot_handle_this_deadlock_predicate");
        parsed().discardErrors();
    }
}

TEST_F(FormulaRoutinesTest, ComparisonOfTwoBoundsAndItsReverse) {
    loadM1();
    struct Case {
        const char* query;
        bool found;
    };
    for (const Case c :
         {Case{"Pr[<=10](<> P.B) >= Pr[<=2](<> P.B)", true}, Case{"Pr[<=2](<> P.B) >= Pr[<=10](<> P.B)", false}}) {
        base::ObjectRef<RoutineJob> job = prepared(c.query);
        EXPECT_EQ(checkProbabilityComparison(*checker, *job).found, c.found) << c.query;
        EXPECT_EQ(checker->getMessage(), "(60 runs) ") << c.query;
    }
}

// Bounds on named clocks are prepared and read (which clock goes with which
// probability is shown by the checker's own test, with clocks that differ).
TEST_F(FormulaRoutinesTest, ComparisonWithClockBounds) {
    loadM1("clock x; clock y;");
    struct Case {
        const char* query;
        bool found;
    };
    for (const Case c :
         {Case{"Pr[x<=10](<> P.B) >= Pr[y<=2](<> P.B)", true}, Case{"Pr[x<=2](<> P.B) >= Pr[y<=10](<> P.B)", false},
          Case{"Pr[x<=10](<> P.B) >= Pr[<=2](<> P.B)", true}}) {
        base::ObjectRef<RoutineJob> job = prepared(c.query);
        EXPECT_EQ(checkProbabilityComparison(*checker, *job).found, c.found) << c.query;
        EXPECT_EQ(checker->getMessage(), "(60 runs) ") << c.query;
    }
}

TEST_F(FormulaRoutinesTest, InvalidRatioBoundsAreRefusedAndTheModelCheckerServesOn) {
    VerifierOptions options = defaults();
    options.u0 = 1.1;
    options.u1 = 0.9;
    loadM1(options);
    const int32_t clocks = checker->system()->getClockCount();
    base::ObjectRef<RoutineJob> job = prepared("Pr[<=10](<> P.B) >= Pr[<=2](<> P.B)");
    try {
        checkProbabilityComparison(*checker, *job);
        ADD_FAILURE() << "u0 > u1 accepted";
    } catch (const RuntimeException& e) {
        EXPECT_STREQ(e.what(), "u0 and u1 must respect u0 < u1");
    }
    EXPECT_EQ(checker->system()->getClockCount(), clocks);
    EXPECT_EQ(checker->runningChecker(), nullptr);
    base::ObjectRef<RoutineJob> next = prepared("E[<=10; 2](max: x)");
    EXPECT_TRUE(checkExpectation(*checker, *next).found);
}

// The formula is built here from the compiled locations, as the compiler's
// MITL translation would build it from the query.
TEST_F(FormulaRoutinesTest, MitlUntilOverChernoffHoeffdingRuns) {
    loadM1();
    base::ObjectRef<RoutineJob> job(new RoutineJob(property("E<> P.B")));
    checker->prepareSearch(ExtrapolationInfo(), false);
    const smc::MitlRef a(new smc::MitlAtom(ExpressionRef(new AtLocation(location(0))), VESK::expression_t()));
    const smc::MitlRef b(new smc::MitlAtom(ExpressionRef(new AtLocation(location(1))), VESK::expression_t()));
    job->addExpression(job->getPropertyExpression(), ExpressionRef(new smc::MitlUntil(a, b, 0, 10, 0)));
    EXPECT_TRUE(checkMitl(*checker, *job).found);
    EXPECT_EQ(checker->getMessage(), "(738 runs) ");
    EXPECT_EQ(job->results.value, 1.0);
    EXPECT_DOUBLE_EQ(job->results.lowerBound, 0.95);
    EXPECT_EQ(job->results.upperBound, 1.0);
}

}  // namespace
