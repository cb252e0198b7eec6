// State-space reductions run end to end through the model checker: the
// under-approximating bit-state search, the sweep-line list on a model with
// progress measures, symmetry reduction over a scalar set, the sorting
// stages of the random and cost-ordered depth-first searches, and the search
// ordered by distance to the target. Verdicts are held against the exact
// breadth-first search, which check_testing.h holds against an integer-time
// enumeration of Fischer's protocol; stored-state counts come from the
// statistics the job collects while the search runs.
#include "check/check_testing.h"
#include "explore/statistics_collector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace check_testing;

const char* const kFischerLocations[] = {"A", "req", "wait", "cs"};

// "E<> Pi.a and Pj.b" for every pair of locations of P1 and P2.
std::vector<std::string> locationPairQueries() {
    std::vector<std::string> queries;
    for (const char* a : kFischerLocations) {
        for (const char* b : kFischerLocations) queries.push_back(std::string("E<> P1.") + a + " and P2." + b);
    }
    return queries;
}

VerifierOptions withOrder(int32_t order, int32_t representation = 0) {
    VerifierOptions options;
    options.order = order;
    options.representation = representation;
    return options;
}

// The verdict of a query and the most states the passed/waiting list held at
// once while the search ran (its "Size" statistic, read at each expansion).
struct Measured {
    char verdict = '-';
    int32_t mostStored = 0;
};

class ReductionSearchTest : public CheckedModelTest {
protected:
    // Pre: the checker was made with the progress switch on, so the search
    // reports every expansion to the job.
    Measured measure(const std::string& query) {
        CountingJob job(property(query));
        Measured result;
        job.onProgress = [&job, &result] {
            const StatisticDescriptor* size = job.getStatistics()->find("Size");
            if (size != nullptr) result.mostStored = std::max(result.mostStored, size->provider->statistic(size->id));
        };
        checker->run(job);
        EXPECT_TRUE(job.errors.empty()) << query << ": " << (job.errors.empty() ? "" : job.errors.front());
        result.verdict = job.getStatus() >= JOB_SATISFIED ? statusLetter(job.getStatus()) : '-';
        return result;
    }

    // The verdicts of the queries under the options, in order.
    std::vector<char> verdicts(const std::string& document, const VerifierOptions& options,
                               const std::vector<std::string>& queries) {
        check(document, options);
        std::vector<char> out;
        for (const std::string& q : queries) out.push_back(verdict(q));
        return out;
    }
};

// --- under-approximation --------------------------------------------------------------------

// Exact "T" stays "T" or becomes "N" (a state hidden by a bit collision);
// exact "F" is always "N": the bit-state search never claims a target it
// did not reach. A table of 2^27 bits holds Fischer's states without
// collision; one of 2^5 bits hides some.
TEST_F(ReductionSearchTest, UnderApproximationAnswersNWhereTheExactSearchCannotBeMatched) {
    std::vector<std::string> queries = locationPairQueries();
    queries.push_back("E<> " + twoInCriticalSection(3));
    struct Model {
        std::string document;
        char mutualExclusionBroken;  // the reference's answer to the last query
    };
    const Model models[] = {{fischer(3, 2, true), 'F'},
                            {fischer(3, 2, false, 1), mostInCriticalSection(3, 2, 1) >= 2 ? 'T' : 'F'}};
    for (const Model& model : models) {
        const std::vector<char> exact = verdicts(model.document, withOrder(0, 0), queries);
        EXPECT_EQ(exact.back(), model.mutualExclusionBroken);
        for (int32_t hashSize : {27, 5}) {
            VerifierOptions options = withOrder(0, 2);
            options.hashSize = hashSize;
            const std::vector<char> under = verdicts(model.document, options, queries);
            int hidden = 0;
            for (size_t i = 0; i < queries.size(); ++i) {
                SCOPED_TRACE(queries[i] + " with 2^" + std::to_string(hashSize) + " bits");
                ASSERT_TRUE(exact[i] == 'T' || exact[i] == 'F') << exact[i];
                if (exact[i] == 'F') {
                    EXPECT_EQ(under[i], 'N');
                } else if (hashSize == 27) {
                    EXPECT_EQ(under[i], 'T');
                } else {
                    EXPECT_TRUE(under[i] == 'T' || under[i] == 'N') << under[i];
                    hidden += under[i] == 'N';
                }
            }
            if (hashSize == 5) {
                EXPECT_GT(hidden, 0) << "a table of 32 bits hides no reachable target";
            }
        }
    }
}

TEST_F(ReductionSearchTest, UnderApproximationOfSafetyAnswersMaybeWhenNoCounterExampleIsFound) {
    struct Case {
        int entry;
        char exact;
        char under;
    };
    // Strict entry keeps mutual exclusion; closed entry at 1 breaks it (k = 2).
    for (const Case& c : {Case{-1, 'T', 'M'}, Case{1, 'F', 'F'}}) {
        const std::string model = c.entry < 0 ? fischer(3, 2, true) : fischer(3, 2, false, c.entry);
        const std::string query = "A[] not (" + twoInCriticalSection(3) + ")";
        EXPECT_EQ(verdicts(model, withOrder(0, 0), {query}).front(), c.exact) << query;
        EXPECT_EQ(verdicts(model, withOrder(0, 2), {query}).front(), c.under) << query;
    }
}


// --- sweep-line --------------------------------------------------------------------------------

// Two processes take turns at a shared counter c (up to N) under clock
// constraints; c only grows, so it is a progress measure of the model.
std::string counterModel(bool withProgress) {
    using namespace bytecode_testing;
    const std::string body = location("A", "x <= 2") + location("B", "x <= 2") + "<init ref=\"A\"/>" +
                             transition("A", "B", {{"guard", "x >= 1 && c < N"}, {"assignment", "c++, x = 0"}}) +
                             transition("B", "A", {{"guard", "x >= 1"}, {"assignment", "x = 0"}});
    return nta("const int N = 8; int[0,N] c;", automaton("T", "", "clock x;", body),
               std::string("P1 = T(); P2 = T(); system P1, P2;") + (withProgress ? " progress { c; }" : ""));
}

TEST_F(ReductionSearchTest, SweepLineStoresFewerStatesWithTheSameVerdicts) {
    struct Case {
        const char* query;
        char verdict;  // by hand: c reaches N, never passes it, and both processes move
    };
    const Case cases[] = {
        {"A[] c <= N", 'T'},
        {"E<> c == N and P1.A and P2.B", 'T'},
        {"E<> c == N and P1.x > 2", 'F'},
        {"A[] c < N", 'F'},
    };
    VerifierOptions options;
    options.progress = true;
    struct Run {
        bool progressMeasures;
        bool disabled;  // ORVELT_DISABLE_SWEEPLINE
    };
    std::vector<int32_t> stored;  // of the first query, per run
    for (const Run& run : {Run{true, false}, Run{true, true}, Run{false, false}}) {
        switches.disableSweepline = run.disabled;
        check(counterModel(run.progressMeasures), options);
        for (const Case& c : cases) {
            const Measured m = measure(c.query);
            EXPECT_EQ(m.verdict, c.verdict) << c.query << (run.disabled ? " without sweep-line" : "");
            if (&c == &cases[0]) stored.push_back(m.mostStored);
        }
    }
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_GT(stored[0], 0);
    EXPECT_LT(stored[0] * 2, stored[1]) << "the sweep-line list keeps only the states around its front";
    EXPECT_EQ(stored[1], stored[2]) << "the switch gives the ordinary list back";
}

// --- symmetry ----------------------------------------------------------------------------------

// Fischer's protocol over a scalar set of n process ids: owner says whether
// id is meaningful (a scalar-set value has no "none"). A -owner == 0-> req
// (x <= k) -x <= k, id = pid, owner = 1-> wait -owner == 0-> req,
// wait -x > k && id == pid-> cs -owner = 0-> A (strict entry: mutual
// exclusion), or with "x >= 1" for "x > k" (closed entry: none).
std::string scalarsetFischer(int n, bool strict = true) {
    using namespace bytecode_testing;
    const std::string body = location("A") + location("req", "x <= k") + location("wait") + location("cs") +
                             "<init ref=\"A\"/>" +
                             transition("A", "req", {{"guard", "owner == 0"}, {"assignment", "x = 0"}}) +
                             transition("req", "wait",
                                        {{"guard", "x <= k"}, {"assignment", "x = 0, id = pid, owner = 1"}}) +
                             transition("wait", "req", {{"guard", "owner == 0"}, {"assignment", "x = 0"}}) +
                             transition("wait", "cs",
                                        {{"guard", (strict ? "x > k" : "x >= 1") +
                                                       std::string(" && id == pid && owner == 1")}}) +
                             transition("cs", "A", {{"assignment", "owner = 0"}});
    return nta("const int N = " + std::to_string(n) +
                   "; const int k = 2; typedef scalar[N] pid_t; pid_t id; "
                   "int[0,1] owner;",
               automaton("P", "const pid_t pid", "clock x;", body), "system P;");
}

TEST_F(ReductionSearchTest, SymmetryStoresAboutOneStatePerOrbit) {
    struct Case {
        const char* query;
        char verdict;  // strict entry keeps mutual exclusion; every single location is reachable
    };
    const Case cases[] = {
        {"A[] forall (i : pid_t) forall (j : pid_t) (i != j imply not (P(i).cs and P(j).cs))", 'T'},
        {"E<> exists (i : pid_t) P(i).cs", 'T'},
        {"E<> forall (i : pid_t) P(i).wait", 'T'},
    };
    VerifierOptions options;
    options.progress = true;
    struct Size {
        int n;
        int factorial;
    };
    for (const Size& size : {Size{3, 6}, Size{4, 24}}) {
        SCOPED_TRACE(std::to_string(size.n) + " processes");
        std::vector<int32_t> stored;
        for (bool disabled : {false, true}) {
            switches.disableSymmetry = disabled;
            check(scalarsetFischer(size.n), options);
            for (const Case& c : cases) {
                const Measured m = measure(c.query);
                EXPECT_EQ(m.verdict, c.verdict) << c.query << (disabled ? " without symmetry" : "");
                if (&c == &cases[0]) stored.push_back(m.mostStored);
            }
        }
        ASSERT_EQ(stored.size(), 2u);
        // An orbit has at most n! states, so no fewer than full / n! remain;
        // few states are fixed by a permutation, so the reduction beats (n-1)!.
        EXPECT_GE(stored[0] * size.factorial, stored[1]);
        EXPECT_LT(stored[0] * (size.factorial / size.n), stored[1]);
    }
}

TEST_F(ReductionSearchTest, SymmetryKeepsAViolationOfMutualExclusion) {
    const std::string query = "E<> exists (i : pid_t) exists (j : pid_t) (i != j and P(i).cs and P(j).cs)";
    const char expected = mostInCriticalSection(3, 2, 1) >= 2 ? 'T' : 'F';
    for (bool disabled : {false, true}) {
        switches.disableSymmetry = disabled;
        check(scalarsetFischer(3, false));
        EXPECT_EQ(verdict(query), expected) << (disabled ? "without symmetry" : "with symmetry");
    }
}

// --- sorting stages ---------------------------------------------------------------------------

// Depth-first (1), random depth-first (2, whose sorting stage shuffles each
// expansion's successors with lrand48, under several seeds) and the
// depth-first order by cost (4, whose sorting stage releases the cheapest
// successor last, here the shortest-trace depth) answer as breadth-first does.
TEST_F(ReductionSearchTest, SortedDepthFirstOrdersAnswerAsBreadthFirst) {
    const std::string model = fischer(3, 2, false, 1);
    std::vector<std::string> queries = locationPairQueries();
    queries.push_back("E<> " + twoInCriticalSection(3));
    queries.push_back("A[] not (" + twoInCriticalSection(3) + ")");
    const std::vector<char> breadthFirst = verdicts(model, withOrder(0), queries);
    EXPECT_EQ(breadthFirst[queries.size() - 2], mostInCriticalSection(3, 2, 1) >= 2 ? 'T' : 'F');

    struct Case {
        int32_t order;
        long seed;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{2, 7}, Case{2, 12345}, Case{4, 0}}) {
        SCOPED_TRACE("order " + std::to_string(c.order) + ", seed " + std::to_string(c.seed));
        srand48(c.seed);
        VerifierOptions options = withOrder(c.order);
        if (c.order == 4) {
            options.traceMode = 2;
            options.traceCriterion = 3;
        }
        const std::vector<char> sorted = verdicts(model, options, queries);
        for (size_t i = 0; i < queries.size(); ++i) EXPECT_EQ(sorted[i], breadthFirst[i]) << queries[i];
    }
}

// --- distance-ordered search ------------------------------------------------------------------

// Order 5 adds "#dist", hands the switches to the distance stage after the
// successor stage, and explores by estimated distance: every weighting of
// the estimate answers as the breadth-first search does.
TEST_F(ReductionSearchTest, DistanceOrderAnswersAsBreadthFirst) {
    const std::string model = fischer(3, 2, true);
    std::vector<std::string> queries = locationPairQueries();
    queries.push_back("E<> " + twoInCriticalSection(3));
    queries.push_back("E<> P1.cs and id == 2");
    queries.push_back("E<> P3.wait and P1.x > 3");
    queries.push_back("A[] not (" + twoInCriticalSection(3) + ")");
    const std::vector<char> breadthFirst = verdicts(model, withOrder(0), queries);
    EXPECT_EQ(breadthFirst[15], 'F') << "strict entry keeps P1 and P2 apart";
    EXPECT_EQ(breadthFirst[16], 'F');
    EXPECT_EQ(breadthFirst[17], 'F') << "only P1 enters cs when id is 1";
    EXPECT_EQ(breadthFirst.back(), 'T');

    struct Weights {
        int32_t cost;
        int32_t extraCost;
        int32_t edge;
        bool reuse;  // successive queries keep the search stages and re-analyse for each target
    };
    for (const Weights& w :
         {Weights{0, 1, 3, false}, Weights{0, 1, 3, true}, Weights{0, 0, 3, false}, Weights{2, 3, 1, false}}) {
        SCOPED_TRACE("ORVELT_DIST_COST " + std::to_string(w.cost) + ", ORVELT_DIST_XCOST " +
                     std::to_string(w.extraCost) + ", ORVELT_DIST_EDGE " + std::to_string(w.edge) +
                     (w.reuse ? ", reuse" : ""));
        switches.distCost = w.cost;
        switches.distExtraCost = w.extraCost;
        switches.distEdge = w.edge;
        VerifierOptions options = withOrder(5);
        options.reuse = w.reuse;
        const std::vector<char> byDistance = verdicts(model, options, queries);
        ASSERT_NE(checker->system()->findVariable("#dist"), nullptr);
        for (size_t i = 0; i < queries.size(); ++i) EXPECT_EQ(byDistance[i], breadthFirst[i]) << queries[i];
    }
}

TEST_F(ReductionSearchTest, DistanceOrderWritesItsGraphWhereTheSwitchSays) {
    const std::string path = ::testing::TempDir() + "reduction_distance_map.dot";
    std::remove(path.c_str());
    switches.distMap = path;
    check(fischer(2, 2, true), withOrder(5));
    EXPECT_EQ(verdict("E<> P1.cs and P2.cs"), 'F');
    std::ifstream graph(path);
    ASSERT_TRUE(graph) << "no graph at " << path;
    std::string first;
    std::getline(graph, first);
    EXPECT_EQ(first, "digraph distances {");
    std::stringstream rest;
    rest << graph.rdbuf();
    EXPECT_NE(rest.str().find("proc0[label=\"P1(L=4,E=5)"), std::string::npos) << rest.str();
    std::remove(path.c_str());

    // Without the search order by distance the stage stays out and writes nothing.
    check(fischer(2, 2, true), withOrder(0));
    EXPECT_EQ(verdict("E<> P1.cs and P2.cs"), 'F');
    EXPECT_FALSE(std::ifstream(path)) << "a breadth-first search wrote the distance graph";
}

// A target that reads no location and no variable an edge writes gives the
// estimate nothing to start from: the search must then keep every successor
// (pruning by an all-infinite estimate would answer "not reachable").
TEST_F(ReductionSearchTest, ATargetWithoutSeedsPrunesNoSuccessor) {
    using namespace bytecode_testing;
    // A, B and C each allow one time unit; only D lets x pass 3, and D is a deadlock.
    const std::string body = location("A", "x <= 1") + location("B", "x <= 1") + location("C", "x <= 1") +
                             location("D") + "<init ref=\"A\"/>" + transition("A", "B", {{"assignment", "x = 0"}}) +
                             transition("B", "C", {{"assignment", "x = 0"}}) + transition("C", "D");
    const std::string model = nta("", automaton("T", "", "clock x;", body), "P = T(); system P;");
    const std::vector<std::string> queries = {"E<> P.x > 3", "E<> deadlock", "E<> P.x > 3 and P.D"};
    const std::vector<char> breadthFirst = verdicts(model, withOrder(0), queries);
    EXPECT_EQ(breadthFirst, (std::vector<char>{'T', 'T', 'T'}));
    EXPECT_EQ(verdicts(model, withOrder(5), queries), breadthFirst);
}

// The estimate seeds a location by the edges entering it; a target that
// negates the location is reached by leaving it, through edges the estimate
// calls hopeless, which the search must still explore.
TEST_F(ReductionSearchTest, DistanceOrderReachesANegatedLocation) {
    using namespace bytecode_testing;
    const std::string body = location("A") + location("B") + location("C") + "<init ref=\"A\"/>" +
                             transition("A", "B") + transition("B", "C");
    const std::string model = nta("", automaton("T", "", "clock x;", body), "P = T(); system P;");
    const std::vector<std::string> queries = {"E<> not P.A", "A[] P.A", "E<> not P.B and not P.A", "A[] P.A or P.B",
                                              "E<> P.C"};
    const std::vector<char> breadthFirst = verdicts(model, withOrder(0), queries);
    EXPECT_EQ(breadthFirst, (std::vector<char>{'T', 'F', 'T', 'F', 'T'}));
    EXPECT_EQ(verdicts(model, withOrder(5), queries), breadthFirst);
}

// The estimate follows neither clocks (unless asked) nor the invariants of
// other processes, so it sees no way to the target through Q's edge in
// either model below; the search must still take that edge.
TEST_F(ReductionSearchTest, DistanceOrderKeepsTransitionsTheEstimateCannotFollow) {
    using namespace bytecode_testing;
    const std::string toB = location("A") + location("B") + "<init ref=\"A\"/>";
    struct Case {
        const char* name;
        std::string document;
        const char* query;
    };
    const Case cases[] = {
        {"a clock reset by another process",
         nta("clock y;",
             automaton("T", "", "clock x;", toB + transition("A", "B")) +
                 automaton("U", "", "",
                           location("q0") + location("q1") + "<init ref=\"q0\"/>" +
                               transition("q0", "q1", {{"assignment", "y = 0"}})),
             "P = T(); Q = U(); system P, Q;"),
         "P.B and y < P.x"},
        {"time held back by another process's invariant",
         nta("clock y;",
             automaton("T", "", "clock x;", toB + transition("A", "B", {{"guard", "x > 3"}})) +
                 automaton("U", "", "",
                           location("q0", "y <= 1") + location("q1") + "<init ref=\"q0\"/>" + transition("q0", "q1")),
             "P = T(); Q = U(); system P, Q;"),
         "P.B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> queries = {std::string("E<> ") + c.query,
                                                  std::string("A[] not (") + c.query + ")"};
        const std::vector<char> breadthFirst = verdicts(c.document, withOrder(0), queries);
        EXPECT_EQ(breadthFirst, (std::vector<char>{'T', 'F'}));
        EXPECT_EQ(verdicts(c.document, withOrder(5), queries), breadthFirst);
        switches.distClocks = true;
        EXPECT_EQ(verdicts(c.document, withOrder(5), queries), breadthFirst) << "with ORVELT_DIST_CLOCKS";
        switches.distClocks = false;
    }
}

}  // namespace
