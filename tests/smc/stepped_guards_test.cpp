// Guards and predicates with real bounds in the stochastic semantics, on
// compiled model documents: a guard with a real bound makes its location
// step time (the guard is tested on the clock values only), so the edge fires
// within one time step of where it would fire if the bound were solved; a
// comparison of clocks with real numbers and constant terms is watched in
// the predicate of a query like any clock constraint. Models whose guards
// have integer bounds do not step and draw as they always did.
#include "smc/checker_testing.h"

#include "pipeline/property_values.h"
#include "runtime/location.h"
#include "runtime/process.h"
#include "smc/concrete_delay.h"
#include "smc/semantics_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using bytecode_testing::automaton;
using bytecode_testing::location;
using bytecode_testing::nta;
using bytecode_testing::transition;
using smctest::CompiledDocument;
using smctest::Parameters;
using smctest::ProbabilityCheck;
using smctest::TestJob;

// Two processes over a shared counter v: P moves between A (x <= 4), B
// (exponential rate 2) and C (x <= 3); Q leaves M0 (rate 1) once v > 1 and
// y >= 2 and comes back from M1 (y <= 5). Every bound is an integer.
std::string integerBoundModel() {
    const std::string p = location("A", "x <= 4") +
                          "<location id=\"B\"><name>B</name><label kind=\"exponentialrate\">2</label></location>" +
                          location("C", "x <= 3") + "<init ref=\"A\"/>" +
                          transition("A", "B", {{"guard", "x >= 1"}, {"assignment", "v = v < 5 ? v + 1 : v"}}) +
                          transition("A", "C", {{"guard", "x >= 2 && v < 3"}, {"assignment", "x = 0"}}) +
                          transition("B", "A", {{"guard", "x >= 2"}, {"assignment", "x = 0"}}) +
                          transition("C", "A", {{"guard", "x > 1"}, {"assignment", "x = 0"}});
    const std::string q = "<location id=\"M0\"><name>M0</name><label kind=\"exponentialrate\">1</label></location>" +
                          location("M1", "y <= 5") + "<init ref=\"M0\"/>" +
                          transition("M0", "M1", {{"guard", "y >= 2 && v > 1"}, {"assignment", "y = 0, v = v - 1"}}) +
                          transition("M1", "M0", {{"guard", "y > 3"}, {"assignment", "y = 0"}});
    return nta("int[0,5] v; clock t;", automaton("P", "", "clock x;", p) + automaton("Q", "", "clock y;", q),
               "system P, Q;");
}

struct SeededFigures {
    int32_t runs;
    int32_t successes;
    double sampleSum;  // the end times of the runs that met the predicate
};

SeededFigures seededFigures(CompiledDocument& d, const std::string& predicate, int32_t bound, int32_t seed) {
    TestJob job;
    const ExpressionRef compiled = d.predicate(predicate);
    smctest::timeBoundedJob(job, 10, bound, compiled);
    ProbabilityCheck check(d.system(), job, compiled, Parameters{}, seed);
    check.run();
    return {check.checker->runCount(), check.checker->successCount(), job.results.values.sum};
}

// The figures of fixed-seed estimates on the integer model, as the delay
// stage drew them before real bounds made locations step: the same seed
// gives the same runs, predicates with real bounds (watched during delays)
// included.
TEST(SteppedGuardsTest, IntegerBoundModelsDrawAsBefore) {
    const struct {
        const char* predicate;
        int32_t seed;
        SeededFigures figures;
    } cases[] = {
        {"Q.M1 && v >= 2", 7, {339, 238, 2855.8501860806091}},
        {"P.C && t > 6.5", 11, {275, 217, 2162.497706909458}},
        {"P.B && Q.M1", 13, {261, 210, 2242.8598460156122}},
    };
    CompiledDocument d(integerBoundModel());
    for (const auto& c : cases) {
        const SeededFigures e = seededFigures(d, c.predicate, 20, c.seed);
        EXPECT_EQ(e.runs, c.figures.runs) << c.predicate;
        EXPECT_EQ(e.successes, c.figures.successes) << c.predicate;
        EXPECT_EQ(e.sampleSum, c.figures.sampleSum) << c.predicate;
    }
}

// One process P (or the instance the system line names) of a template with
// the given parameters: A with the invariant, an edge to B with the guard.
std::string oneProcessModel(const std::string& globals, const std::string& parameters, const std::string& system,
                            const std::string& guard, const std::string& invariant) {
    std::vector<std::pair<std::string, std::string>> labels;
    if (!guard.empty()) labels.emplace_back("guard", guard);
    return nta(globals,
               automaton("P", parameters, "",
                         location("A", invariant) + location("B") + "<init ref=\"A\"/>" + transition("A", "B", labels)),
               system);
}

// The time step of stepped delays in the estimates below.
constexpr double kStep = 0.05;

// The estimate of the predicate within the time bound: its interval at
// confidence 0.999, at most 0.1 wide.
smctest::EstimateInterval estimateBounds(CompiledDocument& d, const std::string& predicate, int32_t bound) {
    Parameters p;
    p.alpha = 0.001;
    p.timeStep = kStep;
    return smctest::estimateInterval(d, predicate, bound, p, 5);
}

// A: x <= 10, an edge to B with the guard; Pr[<=5](<> P.B) is the chance
// that a firing time uniform on [g, 10] is at most 5. With a real bound the
// edge is seen enabled at the first time step at or after g, so the truth
// lies between the chance for g and that for g plus one step.
TEST(SteppedGuardsTest, GuardsWithRealBoundsFireUniformlyOverTheirWindow) {
    const struct {
        const char* globals;
        const char* parameters;
        const char* system;
        const char* guard;
        double from;  // g
        bool stepped;
    } cases[] = {
        {"clock x;", "", "system P;", "x >= 3", 3.0, false},
        {"clock x; int c = 3;", "", "system P;", "x >= c", 3.0, false},
        {"clock x;", "const int c", "P1 = P(3); system P1;", "x >= c", 3.0, false},
        {"clock x;", "", "system P;", "x >= 3.5", 3.5, true},
        {"clock x;", "", "system P;", "x > 3.0", 3.0, true},
        {"clock x; double d = 3.0;", "", "system P;", "x >= d", 3.0, true},
        {"clock x; const double d = 3.0;", "", "system P;", "x >= d", 3.0, true},
        {"clock x;", "const double d", "P1 = P(3.0); system P1;", "x >= d", 3.0, true},
        {"clock x, y;", "", "system P;", "x - y >= 0 && x >= 3.5", 3.5, true},
        {"clock x;", "", "system P;", "x + 1 >= 4.5", 3.5, true},
        {"clock x;", "", "system P;", "4.5 <= 1 + x", 3.5, true},
    };
    auto chance = [](double g) { return (5.0 - g) / (10.0 - g); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guard);
        CompiledDocument d(oneProcessModel(c.globals, c.parameters, c.system, c.guard, "x <= 10"));
        Location* a = d.system().getProcess(0)->getLocations()[0];
        EXPECT_EQ(a->hasDoubleGuard(), c.stepped);
        const std::string name = d.system().getProcess(0)->getName();
        const smctest::EstimateInterval e = estimateBounds(d, name + ".B", 5);
        const double low = chance(c.from + (c.stepped ? kStep : 0.0));
        EXPECT_LE(e.lower, chance(c.from)) << e.lower << " " << e.upper;
        EXPECT_GE(e.upper, low) << e.lower << " " << e.upper;
    }
}

// One step of the delay stage from x = 1 on the compiled one-process model:
// under x >= 3.5 time passes by the time step, nobody acts and no delay is
// kept; under x >= 3 the delay is drawn over the window [2, 9], P acts after
// it, and the delay is kept for the steps to come.
TEST(SteppedGuardsTest, OnlyARealBoundStepsTime) {
    for (const bool real : {true, false}) {
        SCOPED_TRACE(real ? "x >= 3.5" : "x >= 3");
        CompiledDocument d(oneProcessModel("clock x;", "", "system P;", real ? "x >= 3.5" : "x >= 3", "x <= 10"));
        RandomStream::setSeedBase(3);
        smc::ConcreteDelay delay(false);
        bool error = false, ended = false, met = false;
        delay.setErrorFlag(&error);
        delay.setRunEnded(&ended);
        delay.setStopConditionMet(&met);
        smctest::SuccessorRecorder next;
        pipeline::send<pipeline::keys::kSystem>(delay, &d.system());
        const double step = 0.25;
        pipeline::send<pipeline::keys::kDeltaTime>(delay, &step);
        delay.connect(&next);
        const std::unique_ptr<ConcreteState> s(d.system().makeInitialConcreteState());
        s->getClockValues().values[1] = 1.0;
        ASSERT_TRUE(delay.put(s.get()));
        ASSERT_EQ(next.entries.size(), 1u);
        const double x = next.entries[0].clocks[1];
        if (real) {
            EXPECT_EQ(next.entries[0].process, -1);
            EXPECT_DOUBLE_EQ(x, 1.25);
            EXPECT_FALSE((*delay.getDelayValid())[0]);
        } else {
            EXPECT_EQ(next.entries[0].process, 0);
            EXPECT_GE(x, 3.0);
            EXPECT_LE(x, 10.0);
            EXPECT_TRUE((*delay.getDelayValid())[0]);
        }
        EXPECT_FALSE(error);
    }
}

// A (x <= 10, or x <= 10 at rate 2) left for B at a time uniform over the
// invariant: the predicate P.A && (x compared with 3.5 or an equivalent) is
// met from the moment it turns true while P is still in A, which the delay
// stage finds within the delay: 0.65 at rate 1 (3.5 of 10 time units gone),
// 0.65 at rate 2 as well (1.75 of 5). 4 < x + 1 turns true at 3: 0.7. The
// clock y stands still in A where its rate is 0, so x - y is x.
TEST(SteppedGuardsTest, ClockComparisonsWithConstantTermsAreWatched) {
    const struct {
        const char* invariant;
        const char* predicate;
        double truth;
    } cases[] = {
        {"x <= 10", "P.A && x > 3.5", 0.65},
        {"x <= 10", "P.A && x + 1 > 4.5", 0.65},
        {"x <= 10", "P.A && x - 0 > 3.5", 0.65},
        {"x <= 10", "P.A && 4.5 < x + 1", 0.65},
        {"x <= 10", "P.A && 4.5 < x + 1.0", 0.65},
        {"x <= 10", "P.A && !(x + 1 <= 4.5)", 0.65},
        {"x <= 10 && y' == 0", "P.A && x - y + 2 > 5.5", 0.65},
        {"x <= 10", "P.A && 4 < x + 1", 0.7},
        {"x <= 10 && y' == 0", "P.A && x - y > 3", 0.7},
        {"x <= 10 && x' == 2", "P.A && x + 1 > 4.5", 0.65},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.invariant) + ": " + c.predicate);
        CompiledDocument d(oneProcessModel("clock x, y;", "", "system P;", "", c.invariant));
        const smctest::EstimateInterval e = estimateBounds(d, c.predicate, 5);
        EXPECT_LE(e.lower, c.truth) << e.lower << " " << e.upper;
        EXPECT_GE(e.upper, c.truth) << e.lower << " " << e.upper;
    }
}

}  // namespace
