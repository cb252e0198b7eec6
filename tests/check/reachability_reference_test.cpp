// Verdicts of E<> queries on random closed timed automata against an
// independent reference: for automata whose guards and invariants are
// non-strict with integer constants, a location vector is reachable with real
// delays exactly when it is reachable with integer delays, so an explicit
// enumeration of integer clock values (capped above the largest constant,
// beyond which no constraint tells values apart) decides every query. The
// models are the random two-process networks of check_testing::network.
#include "check/check_testing.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace check_testing;
using namespace check_testing::network;

// The reachable location pairs, by integer-time enumeration.
std::set<std::pair<int, int>> reachablePairs(const Network& m) {
    std::set<State> seen;
    std::vector<State> work;
    auto visit = [&](const State& s, int) {
        if (seen.insert(s).second) work.push_back(s);
    };
    visit(kInitial, 0);
    std::set<std::pair<int, int>> pairs;
    while (!work.empty()) {
        const State s = work.back();
        work.pop_back();
        pairs.insert({s[0], s[1]});
        integerSteps(m, s, visit);
    }
    return pairs;
}

class ReachabilityReferenceTest : public CheckedModelTest {};

TEST_F(ReachabilityReferenceTest, RandomClosedAutomataAgreeWithIntegerTimeEnumeration) {
    std::mt19937 random(20261214);
    struct Setting {
        int32_t representation, order, traceMode;
    };
    const Setting settings[] = {{1, 0, 0}, {0, 1, 1}, {1, 2, 0}};
    for (int model = 0; model < 150; ++model) {
        const Network m = randomNetwork(random);
        const std::set<std::pair<int, int>> expected = reachablePairs(m);
        const Setting& s = settings[model % 3];
        VerifierOptions options;
        options.representation = s.representation;
        options.order = s.order;
        options.traceMode = s.traceMode;
        ModelChecker& mc = check(documentOf(m), options);
        for (int a = 0; a < kLocations; ++a) {
            for (int b = 0; b < kLocations; ++b) {
                const std::string query = "E<> P1.L" + std::to_string(a) + " and P2.L" + std::to_string(b);
                base::ObjectRef<Job> job = run(query);
                const bool reached = expected.count({a, b}) != 0;
                EXPECT_EQ(statusLetter(job->getStatus()), reached ? 'T' : 'F')
                    << "model " << model << ": " << query << "\n"
                    << documentOf(m);
                if (s.traceMode == 1 && reached) {
                    ASSERT_TRUE(job->getTrace());
                    SymbolicState* initial = mc.system()->makeInitialSymbolicState();
                    PathRef path = mc.generateTrace(*initial, *job->getTrace(), job->getExpression(0).get());
                    initial->release();
                    EXPECT_TRUE(path) << "model " << model << ": the trace of " << query << " regenerates";
                }
            }
        }
    }
}

}  // namespace
