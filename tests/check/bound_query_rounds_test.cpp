// Bound queries on clocks that extrapolation never abstracts: the rounds end
// and their answers are exact, also where the answer needs several rounds,
// the growth search, or both.
#include "check/check_testing.h"
#include "compiler/compiled_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace check_testing;
using namespace bytecode_testing;

// One process P over the given globals and template body (locations, then
// transitions; the initial location A).
std::string oneProcess(const std::string& globals, const std::string& body) {
    const size_t transitions = body.find("<transition>");
    std::string withInit = body;
    withInit.insert(transitions == std::string::npos ? body.size() : transitions, "<init ref=\"A\"/>");
    return nta(globals, automaton("T", "", "", withInit), "P = T(); system P;");
}

// x never reset; z loops under an invariant; B after x >= 10; C unreachable.
const std::string kLoopUntilTen = oneProcess("clock x, z;",
                                             location("A", "z <= 3") + location("B") + location("C") +
                                                 transition("A", "A", {{"guard", "z >= 1"}, {"assignment", "z = 0"}}) +
                                                 transition("A", "B", {{"guard", "x >= 10"}}));

// y loops under an invariant; x is reset, but on the way to B, not on the loop.
const std::string kResetBesideTheLoop = oneProcess(
    "clock x, y;", location("A", "y <= 2") + location("B") +
                       transition("A", "A", {{"guard", "y >= 1"}, {"assignment", "y = 0"}}) +
                       transition("A", "B", {{"assignment", "x = 0"}}) + transition("B", "A"));

// Ten turns of the loop, then B: x reaches 33 in A, far above the constants.
const std::string kTenTurns = oneProcess(
    "clock x, z; int n;", location("A", "z <= 3") + location("B") +
                              transition("A", "A", {{"guard", "z >= 1 && n < 10"}, {"assignment", "z = 0, n++"}}) +
                              transition("A", "B", {{"guard", "n == 10"}}));

// Ten turns, then C (committed) resets x and the counter, and the turns
// start again: time passes for ever along the cycle, but x is written on it.
std::string tenTurnsWrapping(const std::string& functions, const std::string& wrap) {
    return oneProcess("clock x, z; int n; " + functions,
                      location("A", "z <= 3") + location("C", "", "committed") +
                          transition("A", "A", {{"guard", "z >= 1 && n < 10"}, {"assignment", "z = 0, n++"}}) +
                          transition("A", "C", {{"guard", "n == 10"}, {"assignment", wrap}}) + transition("C", "A"));
}

// Strict and non-strict guards lead to B: the infimum is attained.
const std::string kTwoWaysToB = oneProcess("clock x;", location("A") + location("B", "x <= 20") +
                                                           transition("A", "B", {{"guard", "x > 3"}}) +
                                                           transition("A", "B", {{"guard", "x >= 3"}}));

// x is compared with z in a difference constraint (the growth search cannot
// answer there); the supremum is finite, so the rounds decide it.
const std::string kTenTurnsWithDifference = oneProcess(
    "clock x, z; int n;",
    location("A", "z <= 3") + location("B") +
        transition("A", "A", {{"guard", "z >= 1 && n < 10 && x - z >= 0"}, {"assignment", "z = 0, n++"}}) +
        transition("A", "B", {{"guard", "n == 10"}}));

// B is entered at time 1 at the latest and left never; its loop turns at
// most 8 times, 3 units apart, and 3 more units pass after the last turn:
// x <= 28 in B. A may be stayed in for ever, but from there B is out of
// reach.
const std::string kOnlyEarly = oneProcess(
    "clock x, y; int n;", location("A") + location("B", "y <= 3") +
                              transition("A", "B", {{"guard", "x <= 1 && n == 0"}, {"assignment", "y = 0"}}) +
                              transition("B", "B", {{"guard", "y >= 1 && n < 8"}, {"assignment", "y = 0, n++"}}));

struct RoundCase {
    const std::string* model;
    std::string query;
    std::string answer;  // the message lines after the query's head
};

class BoundQueryRoundsTest : public CheckedModelTest {};

TEST_F(BoundQueryRoundsTest, ClocksThatAreNeverResetOnALoop) {
    const std::string wrapped = tenTurnsWrapping("", "x = 0, n = 0");
    const std::string wrappedByFunction = tenTurnsWrapping("void wrap() { x = 0; n = 0; }", "wrap()");
    // The function sets x to 5, the first value of the growth search's window.
    const std::string wrappedToFive = tenTurnsWrapping("void wrap() { x = 5; n = 0; }", "wrap()");
    const std::vector<RoundCase> cases = {
        {&kLoopUntilTen, "inf{P.B}: x", "x >= 10\n"},
        {&kLoopUntilTen, "sup{P.C}: x", "x ???\n"},
        {&kLoopUntilTen, "inf{P.C}: x", "x ???\n"},
        {&kLoopUntilTen, "sup{P.A}: x", "x < inf\n"},
        {&kLoopUntilTen, "sup{P.B}: x", "x < inf\n"},
        {&kLoopUntilTen, "sup{P.A}: x, z", "x < inf\nz <= 3\n"},
        {&kResetBesideTheLoop, "sup{P.A}: x", "x < inf\n"},
        {&kResetBesideTheLoop, "inf{P.B}: x", "x >= 0\n"},
        {&kTenTurns, "sup{P.A && n == 10}: x", "x <= 33\n"},
        {&kTenTurns, "inf{P.A && n == 10}: x", "x >= 10\n"},
        {&kTenTurns, "sup{P.A}: x, z, n", "x <= 33\nz <= 3\nn <= 10\n"},
        {&kTenTurns, "sup{P.B}: x", "x < inf\n"},
        {&wrapped, "sup{P.A}: x", "x <= 33\n"},
        {&wrapped, "sup{P.C}: x", "x <= 0\n"},
        {&wrappedByFunction, "sup{P.A}: x", "x <= 33\n"},
        {&wrappedToFive, "sup{P.A}: x", "x <= 38\n"},
        {&kTwoWaysToB, "inf{P.B}: x", "x >= 3\n"},
        {&kTenTurnsWithDifference, "sup{P.A}: x", "x <= 33\n"},
        {&kOnlyEarly, "sup{P.B}: x", "x <= 28\n"},
        {&kOnlyEarly, "sup{P.A}: x", "x < inf\n"},
    };
    struct Options {
        const char* name;
        int32_t order, traceMode, criterion;
    };
    for (const Options& o : {Options{"breadth first", 0, 0, 0}, Options{"depth first, some trace", 1, 1, 0},
                             Options{"fastest trace", 0, 2, 1}}) {
        VerifierOptions options;
        options.order = o.order;
        options.traceMode = o.traceMode;
        options.traceCriterion = o.criterion;
        for (const RoundCase& c : cases) {
            // Fastest traces refuse difference constraints.
            if (o.criterion == 1 && c.model == &kTenTurnsWithDifference) continue;
            SCOPED_TRACE(c.query + " with " + o.name + " in " + *c.model);
            check(*c.model, options);
            base::ObjectRef<Job> job = run(c.query);
            EXPECT_EQ(job->getStatus(), JOB_SATISFIED);
            const std::string head = c.query.substr(0, c.query.find(':') + 1) + "\n";
            EXPECT_EQ(checker->getMessage(), head + c.answer);
        }
    }
}

// The observed clocks keep their constants where nothing would change them:
// a clock that the condition bounds on both sides needs no rounds.
TEST_F(BoundQueryRoundsTest, NoRoundsWithoutAClockThatIsNeverAbstracted) {
    check(kTenTurns);
    run("sup{P.A && x >= 1 && x <= 50}: x");
    EXPECT_TRUE(checker->boundRoundPlan().clocks.empty());
    EXPECT_EQ(checker->getMessage(), "sup{P.A && x >= 1 && x <= 50}:\nx <= 33\n");
    run("sup{P.A}: n");
    EXPECT_TRUE(checker->boundRoundPlan().clocks.empty());
    run("sup{P.A}: x");
    ASSERT_EQ(checker->boundRoundPlan().clocks.size(), 1u);
    EXPECT_EQ(checker->boundRoundPlan().firstBound, 4) << "the largest constant is 3";
    VerifierOptions none;
    none.extrapolation = 1;
    check(kTenTurns, none);
    run("sup{P.A && n == 10}: x");
    EXPECT_TRUE(checker->boundRoundPlan().clocks.empty()) << "without extrapolation every clock is exact anyway";
    EXPECT_EQ(checker->getMessage(), "sup{P.A && n == 10}:\nx <= 33\n");
}

}  // namespace
