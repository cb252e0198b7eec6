// Fastest and shortest traces through the model checker on models whose
// clocks are reset in loops, where the time of a run ("#tau") has no bound of
// its own: the searches end under every extrapolation, an unreachable goal
// answers F, and the least time (read from the regenerated trace's last
// state) is the one known by hand, also when it lies beyond the model's
// largest constant and the search needs more rounds.
#include "check/check_testing.h"
#include "check/cost_functions.h"
#include "explore/trace_path.h"

#include <gtest/gtest.h>

namespace {

using namespace check_testing;
using namespace bytecode_testing;

class FastestTraceSearchTest : public CheckedModelTest {
protected:
    // The least time of the job's trace: the least "#tau" of its last state.
    int32_t leastTimeOf(Job& job) {
        if (!job.getTrace()) return -1;
        SymbolicState* initial = checker->system()->makeInitialSymbolicState();
        PathRef path = checker->generateTrace(*initial, *job.getTrace(), job.getExpression(0).get());
        initial->release();
        return path ? cost::earliestTime(path->getState()) : -1;
    }
};

// P: A -z <= 3, z = 0-> A (a loop of at most 3 time units) and A -x >= 10-> B;
// C has no edge to it.
const std::string kResetLoop = nta("clock x, z;",
                                   automaton("T", "", "",
                                             location("A") + location("B") + location("C") + "<init ref=\"A\"/>" +
                                                 transition("A", "A", {{"guard", "z <= 3"}, {"assignment", "z = 0"}}) +
                                                 transition("A", "B", {{"guard", "x >= 10"}})),
                                   "P = T(); system P;");

// One clock z bounded by A's invariant, so that even without extrapolation
// the model's zones are finitely many: A (z <= 3) -z = 0-> A, A -z >= 2-> B.
const std::string kBoundedLoop = nta(
    "clock z;",
    automaton("T", "", "",
              location("A", "z <= 3") + location("B") + location("C") + "<init ref=\"A\"/>" +
                  transition("A", "A", {{"assignment", "z = 0"}}) + transition("A", "B", {{"guard", "z >= 2"}})),
    "P = T(); system P;");

TEST_F(FastestTraceSearchTest, ResetLoopsEndUnderEveryExtrapolation) {
    struct Case {
        const std::string* model;
        int32_t extrapolation;  // 0 automatic, 1 none, 2 difference, 3 local, 4 lower/upper
        int32_t time;           // least time to B
        const char* early;      // B sooner than that: unreachable
    };
    const char* early = "E<> P.B and x < 10";
    const char* earlyBounded = "E<> P.B and z < 2";
    const Case cases[] = {
        {&kResetLoop, 0, 10, early},         {&kResetLoop, 2, 10, early},         {&kResetLoop, 3, 10, early},
        {&kResetLoop, 4, 10, early},         {&kBoundedLoop, 0, 2, earlyBounded}, {&kBoundedLoop, 1, 2, earlyBounded},
        {&kBoundedLoop, 4, 2, earlyBounded},
    };
    for (const Case& c : cases) {
        for (int32_t criterion : {1, 3}) {
            SCOPED_TRACE("extrapolation " + std::to_string(c.extrapolation) + " criterion " +
                         std::to_string(criterion) + " in " + *c.model);
            VerifierOptions options;
            options.traceMode = 2;
            options.traceCriterion = criterion;
            options.extrapolation = c.extrapolation;
            check(*c.model, options);
            base::ObjectRef<Job> reached = run("E<> P.B");
            EXPECT_EQ(statusLetter(reached->getStatus()), 'T');
            ASSERT_TRUE(reached->getTrace());
            EXPECT_EQ(reached->getTrace()->length(), 1u) << "straight from A to B";
            if (criterion == 1) {
                EXPECT_EQ(leastTimeOf(*reached), c.time);
            }
            base::ObjectRef<Job> violated = run("A[] not P.B");
            EXPECT_EQ(statusLetter(violated->getStatus()), 'F');
            if (criterion == 1) {
                EXPECT_EQ(leastTimeOf(*violated), c.time);
            }
            for (const char* unreachable : {"E<> P.C", c.early}) {
                base::ObjectRef<Job> job = run(unreachable);
                EXPECT_EQ(statusLetter(job->getStatus()), 'F') << unreachable;
                EXPECT_FALSE(job->getTrace()) << unreachable;
            }
            base::ObjectRef<Job> holds = run("A[] not P.C");
            EXPECT_EQ(statusLetter(holds->getStatus()), 'T');
            EXPECT_FALSE(holds->getTrace());
        }
    }
}

// A chain A -> B -> C -> D whose steps wait x >= 4, x >= 4, x >= 2 (or >)
// since the last, with a loop on A that resets y: the least times 4, 8 and 10
// lie beyond the model's largest constant, so the search raises the bound of
// "#tau" (5, then 10, then 20). D is reached at 10, exactly the second bound:
// through non-strict guards the second round answers, through strict ones
// (10 is then an infimum that no run attains) the third.
TEST_F(FastestTraceSearchTest, TimesBeyondTheLargestConstant) {
    struct Case {
        const char* relation;
        const char* goal;
        size_t steps;
        int32_t time;
    };
    const Case cases[] = {
        {">=", "P.B", 1, 4}, {">=", "P.C", 2, 8}, {">=", "P.D", 3, 10},
        {">", "P.B", 1, 4},  {">", "P.C", 2, 8},  {">", "P.D", 3, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("waits x ") + c.relation + " to " + c.goal);
        auto wait = [&](int units) { return std::string("x ") + c.relation + " " + std::to_string(units); };
        const std::string model = nta(
            "clock x, y;",
            automaton("T", "", "",
                      location("A") + location("B") + location("C") + location("D") + "<init ref=\"A\"/>" +
                          transition("A", "A", {{"guard", "y <= 1"}, {"assignment", "y = 0"}}) +
                          transition("A", "B", {{"guard", wait(4)}, {"assignment", "x = 0"}}) +
                          transition("B", "C", {{"guard", wait(4)}, {"assignment", "x = 0"}}) +
                          transition("C", "D", {{"guard", wait(2)}})),
            "P = T(); system P;");
        VerifierOptions options;
        options.traceMode = 2;
        options.traceCriterion = 1;
        check(model, options);
        base::ObjectRef<Job> job = run(std::string("E<> ") + c.goal);
        EXPECT_EQ(statusLetter(job->getStatus()), 'T');
        ASSERT_TRUE(job->getTrace());
        EXPECT_EQ(job->getTrace()->length(), c.steps);
        EXPECT_EQ(leastTimeOf(*job), c.time);
    }
}

// A bound query asked with fastest traces ends and reports the bounds that
// it reports without traces.
TEST_F(FastestTraceSearchTest, BoundQueriesEndWithTheirBounds) {
    for (const char* query : {"sup{P.A}: z", "inf{P.B}: z", "sup{P.C}: z"}) {
        SCOPED_TRACE(query);
        check(kBoundedLoop);
        run(query);
        const std::string plain = checker->getMessage();
        VerifierOptions options;
        options.traceMode = 2;
        options.traceCriterion = 1;
        check(kBoundedLoop, options);
        base::ObjectRef<Job> job = run(query);
        EXPECT_EQ(job->getStatus(), JOB_SATISFIED);
        EXPECT_EQ(checker->getMessage(), plain);
    }
}

}  // namespace
