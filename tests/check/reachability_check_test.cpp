// Reachability, safety and bound queries run end to end through the model
// checker: verdicts on small models whose answers are known by hand, the
// approximate representations, the bound messages, diagnostic traces and
// their regeneration, and Fischer's protocol against an integer-time
// enumeration (check_testing.h).
#include "base/exceptions.h"
#include "base/protocol_error.h"
#include "check/check_testing.h"
#include "check/reachability_filter.h"
#include "check/stop_sinks.h"
#include "explore/trace_path.h"
#include "runtime/system.h"

#include <gtest/gtest.h>

namespace {

using namespace check_testing;

class ReachabilityCheckTest : public CheckedModelTest {};

// P: A (x <= 5) -x >= 3-> B; B has no edge, so every state in B is a deadlock.
const std::string kM1 = automatonModel("clock x;", "x <= 5", "x >= 3");

VerifierOptions withRepresentation(int32_t representation, int32_t traceMode = 0) {
    VerifierOptions options;
    options.representation = representation;
    options.traceMode = traceMode;
    return options;
}

TEST_F(ReachabilityCheckTest, VerdictsOnTheOneAutomatonModel) {
    struct Case {
        const char* query;
        char exact;  // representations 0 and 1
        char under;  // 2: bit-state hashing
        char over;   // 3: convex hull, no trace
    };
    const Case cases[] = {
        {"E<> P.B", 'T', 'T', 'M'},           {"A[] P.A", 'F', 'F', 'N'},
        {"E<> deadlock", 'T', 'T', 'M'},      {"A[] not deadlock", 'F', 'F', 'N'},
        {"E<> P.A and x > 5", 'F', 'N', 'F'}, {"E<> P.B and x < 3", 'F', 'N', 'F'},
        {"A[] x <= 5 or P.B", 'T', 'M', 'T'}, {"E<> P.A and x == 5", 'T', 'T', 'M'},
    };
    for (int32_t representation : {0, 1, 2, 3}) {
        check(kM1, withRepresentation(representation));
        for (const Case& c : cases) {
            const char expected = representation <= 1 ? c.exact : representation == 2 ? c.under : c.over;
            EXPECT_EQ(verdict(c.query), expected) << c.query << " representation " << representation;
        }
    }
}

TEST_F(ReachabilityCheckTest, BoundQueriesReportTheirBoundsInTheMessage) {
    struct Case {
        const char* query;
        const char* message;
    };
    const Case cases[] = {
        {"sup{P.A}: x", "sup{P.A}:\nx <= 5\n"},  {"inf{P.B}: x", "inf{P.B}:\nx >= 3\n"},
        {"sup{P.B}: x", "sup{P.B}:\nx < inf\n"}, {"sup{P.A and x > 7}: x", "sup{P.A && x > 7}:\nx ???\n"},
        {"inf{P.A}: x", "inf{P.A}:\nx >= 0\n"},
    };
    ModelChecker& mc = check(kM1);
    for (const Case& c : cases) {
        base::ObjectRef<Job> job = run(c.query);
        EXPECT_EQ(job->getStatus(), JOB_SATISFIED) << c.query << ": a bound query always reports its bounds";
        EXPECT_EQ(mc.getMessage(), c.message) << c.query;
    }
}

TEST_F(ReachabilityCheckTest, BoundsOfIntegerVariables) {
    // v counts the loops on A up to 4; w only moves on B.
    const std::string doc = automatonModel("clock x; int[0,9] v; int[0,9] w = 7;", "x <= 5", "x >= 3",
                                           "<transition><source ref=\"a\"/><target ref=\"a\"/>"
                                           "<label kind=\"guard\">v &lt; 4</label>"
                                           "<label kind=\"assignment\">v = v + 1</label></transition>");
    ModelChecker& mc = check(doc);
    run("sup{P.A}: v");
    EXPECT_NE(mc.getMessage().find("v <= 4\n"), std::string::npos) << mc.getMessage();
    run("inf{true}: w");
    EXPECT_NE(mc.getMessage().find("w >= 7\n"), std::string::npos) << mc.getMessage();
}

// The rebuilt path of the job's trace ends in a state satisfying the query.
void expectRegeneratedTrace(ModelChecker& mc, Job& job, size_t length, const char* endLocation) {
    ASSERT_TRUE(job.getTrace()) << "a trace is stored";
    EXPECT_EQ(job.getTrace()->length(), length);
    SymbolicState* initial = mc.system()->makeInitialSymbolicState();
    PathRef path = mc.generateTrace(*initial, *job.getTrace(), job.getExpression(0).get());
    initial->release();
    ASSERT_TRUE(path);
    EXPECT_EQ(path->length(), length + 1);
    const Location* end = path->getState()->getLocation(0);
    ASSERT_NE(end, nullptr);
    EXPECT_NE(end->getName().find(endLocation), std::string::npos) << end->getName();
}

TEST_F(ReachabilityCheckTest, TracesOfEachTraceModeRegenerate) {
    struct Case {
        int32_t traceMode;
        int32_t criterion;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 3}, Case{2, 1}}) {
        SCOPED_TRACE("trace mode " + std::to_string(c.traceMode) + " criterion " + std::to_string(c.criterion));
        VerifierOptions options;
        options.traceMode = c.traceMode;
        options.traceCriterion = c.criterion;
        ModelChecker& mc = check(kM1, options);
        base::ObjectRef<Job> reached = run("E<> P.B");
        EXPECT_EQ(reached->getStatus(), JOB_SATISFIED);
        expectRegeneratedTrace(mc, *reached, 1, "B");
        base::ObjectRef<Job> violated = run("A[] P.A");
        EXPECT_EQ(violated->getStatus(), JOB_NOT_SATISFIED);
        expectRegeneratedTrace(mc, *violated, 1, "B");
        base::ObjectRef<Job> holds = run("A[] x <= 5 or P.B");
        EXPECT_EQ(holds->getStatus(), JOB_SATISFIED);
        EXPECT_FALSE(holds->getTrace()) << "nothing reached, no trace";
    }
}

// The convex hull of the two ways into B holds x in (1, 2) with y == 0, which
// no run reaches. With a trace every hit is proved by its trace: the spurious
// one is taken back by storing B exactly, the answer is exact, and a real hit
// comes with its real trace, under every trace mode.
TEST_F(ReachabilityCheckTest, ConvexHullHitsAreProvedByTheirTraces) {
    const std::string hull =
        "<nta><declaration>clock x, y;</declaration><template><name>P</name>"
        "<location id=\"a\"><name>A</name><label kind=\"invariant\">x &lt;= 3</label></location>"
        "<location id=\"b\"><name>B</name></location><init ref=\"a\"/>"
        "<transition><source ref=\"a\"/><target ref=\"b\"/><label kind=\"guard\">x &lt;= 1</label>"
        "<label kind=\"assignment\">y = 0</label></transition>"
        "<transition><source ref=\"a\"/><target ref=\"b\"/><label kind=\"guard\">x &gt;= 2</label>"
        "<label kind=\"assignment\">y = 0</label></transition>"
        "</template><system>system P;</system></nta>";
    struct Case {
        int32_t traceMode;
        int32_t criterion;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 3}, Case{2, 1}}) {
        SCOPED_TRACE("trace mode " + std::to_string(c.traceMode) + " criterion " + std::to_string(c.criterion));
        VerifierOptions options = withRepresentation(3, c.traceMode);
        options.traceCriterion = c.criterion;
        ModelChecker& mc = check(hull, options);
        base::ObjectRef<Job> between = run("E<> P.B && y == 0 && x > 1 && x < 2");
        // Without a trace the hull answers maybe; with one, the exact F.
        EXPECT_EQ(between->getStatus(), c.traceMode == 0 ? JOB_MAYBE_SATISFIED : JOB_NOT_SATISFIED);
        EXPECT_FALSE(between->getTrace());
        if (c.traceMode == 0) continue;
        base::ObjectRef<Job> safe = run("A[] not (P.B && y == 0 && x > 1 && x < 2)");
        EXPECT_EQ(safe->getStatus(), JOB_SATISFIED);
        for (const char* query : {"E<> P.B && y == 0 && x < 2", "E<> P.B && y == 0 && x > 1"}) {
            base::ObjectRef<Job> real = run(query);
            EXPECT_EQ(real->getStatus(), JOB_SATISFIED) << query;
            expectRegeneratedTrace(mc, *real, 1, "B");
        }
        base::ObjectRef<Job> violated = run("A[] not (P.B && y == 0 && x > 1)");
        EXPECT_EQ(violated->getStatus(), JOB_NOT_SATISFIED);
        expectRegeneratedTrace(mc, *violated, 1, "B");
    }
}

TEST_F(ReachabilityCheckTest, NoTraceIsStoredWithoutATraceStore) {
    check(kM1);
    base::ObjectRef<Job> job = run("E<> P.B");
    EXPECT_EQ(job->getStatus(), JOB_SATISFIED);
    EXPECT_FALSE(job->getTrace());
}

// Shortest and fastest traces differ: B is two steps away through C, which
// is left only after x >= 4, or one step away directly after x >= 8.
TEST_F(ReachabilityCheckTest, ShortestAndFastestTracesPickTheirOptimum) {
    const std::string doc = bytecode_testing::nta(
        "clock x;",
        bytecode_testing::automaton("T", "", "",
                                    bytecode_testing::location("A") + bytecode_testing::location("C") +
                                        bytecode_testing::location("B") + "<init ref=\"A\"/>" +
                                        bytecode_testing::transition("A", "C", {{"guard", "x >= 1"}}) +
                                        bytecode_testing::transition("C", "B", {{"guard", "x >= 4"}}) +
                                        bytecode_testing::transition("A", "B", {{"guard", "x >= 8"}})),
        "P = T(); system P;");
    struct Case {
        int32_t criterion;
        size_t length;
    };
    for (const Case& c : {Case{3, 1}, Case{1, 2}}) {
        VerifierOptions options;
        options.traceMode = 2;
        options.traceCriterion = c.criterion;
        check(doc, options);
        base::ObjectRef<Job> job = run("E<> P.B");
        EXPECT_EQ(job->getStatus(), JOB_SATISFIED) << c.criterion;
        ASSERT_TRUE(job->getTrace()) << c.criterion;
        EXPECT_EQ(job->getTrace()->length(), c.length) << "criterion " << c.criterion;
    }
}

TEST_F(ReachabilityCheckTest, FischerMutualExclusionAgainstIntegerTimeEnumeration) {
    for (int n : {4, 5, 6}) {
        SCOPED_TRACE("n=" + std::to_string(n));
        check(fischer(n, 2, true));
        EXPECT_EQ(verdict("A[] not (" + twoInCriticalSection(n) + ")"), 'T');
        EXPECT_EQ(verdict("E<> P" + std::to_string(n) + ".cs"), 'T');
    }
    struct Case {
        int n, k, entry;
    };
    for (const Case& c : {Case{3, 2, 3}, Case{4, 1, 2}, Case{3, 2, 2}, Case{4, 1, 1}}) {
        SCOPED_TRACE("closed n=" + std::to_string(c.n) + " entry=" + std::to_string(c.entry));
        const bool exclusive = mostInCriticalSection(c.n, c.k, c.entry) == 1;
        VerifierOptions options;
        options.traceMode = 1;
        check(fischer(c.n, c.k, false, c.entry), options);
        base::ObjectRef<Job> job = run("A[] not (" + twoInCriticalSection(c.n) + ")");
        EXPECT_EQ(statusLetter(job->getStatus()), exclusive ? 'T' : 'F');
        EXPECT_EQ(static_cast<bool>(job->getTrace()), !exclusive) << "a counter-example has a trace";
    }
}

// A job given a start state starts from that whole state: its locations,
// variables and zone.
TEST_F(ReachabilityCheckTest, AStartStateIsWhereTheSearchStarts) {
    struct Case {
        int32_t location;  // 0 A, 1 B
        int32_t lowest;    // x >= lowest
        const char* query;
        JobStatus status;
    };
    const Case cases[] = {
        {0, 3, "E<> P.A and x < 2", JOB_NOT_SATISFIED},  // x starts at 3 or later
        {0, 3, "E<> P.B", JOB_SATISFIED},
        {1, 0, "E<> P.A", JOB_NOT_SATISFIED},  // B has no way back
        {1, 0, "A[] P.B", JOB_SATISFIED},
        {0, 0, "E<> P.A and x < 2", JOB_SATISFIED},
    };
    ModelChecker& mc = check(kM1);
    for (const Case& c : cases) {
        base::ObjectRef<Job> job(new Job(property(c.query), progress));
        dbm::fed_t zone(static_cast<uint32_t>(mc.system()->getClockCount()));
        zone.resetToUnconstrained();
        zone.restrictBound(0, 1, dbm::boundLe(-c.lowest));
        job->setStartState(stateAt({c.location}, zone));
        mc.run(*job);
        EXPECT_EQ(job->getStatus(), c.status) << c.query << " from location " << c.location;
    }
}

// Faults of the client's query are typed errors, raised by the preparation
// before the dispatch (a time bound must be at least 1, a run count too).
TEST_F(ReachabilityCheckTest, BadBoundsOfTheQueryAreRefusedBeforeTheDispatch) {
    check(kM1);
    for (const char* query : {"Pr[<=0](<> P.B)", "E[<=10; 0](max: x)"}) {
        base::ObjectRef<Job> job(new Job(property(query), progress));
        try {
            checker->run(*job);
            FAIL() << query << " ran";
        } catch (const SystemException& e) {
            EXPECT_EQ(std::string(e.what()).rfind("$Invalid_", 0), 0u) << e.what();
        }
    }
}

// A following E<> or A[] query with the same clock constants keeps the whole
// preparation (its trace store and top stage) when reuse is on; the store is
// held here, so a new one cannot take the old one's address.
TEST_F(ReachabilityCheckTest, SuccessiveQueriesReuseThePreparation) {
    struct Case {
        bool reuse;
        const char* second;
        bool reused;
        char verdict;
    };
    const Case cases[] = {
        {true, "A[] P.A", true, 'F'},
        {true, "E<> P.B and P.A", true, 'F'},
        {true, "E<> P.A and x > 5", false, 'F'},  // another clock constant
        {true, "E<> deadlock", false, 'T'},       // never reused
        {false, "A[] P.A", false, 'F'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second + std::string(c.reuse ? " with reuse" : " without reuse"));
        VerifierOptions options;
        options.reuse = c.reuse;
        options.traceMode = 1;
        ModelChecker& mc = check(kM1, options);
        EXPECT_EQ(verdict("E<> P.B"), 'T');
        const TraceStoreRef first = mc.getTraceStore();
        EXPECT_EQ(verdict(c.second), c.verdict);
        EXPECT_EQ(mc.getTraceStore().get() == first.get(), c.reused);
        EXPECT_EQ(verdict("E<> P.B"), 'T') << "and a third query still answers right";
    }
}

TEST_F(ReachabilityCheckTest, UnderApproximationOfInexactModelsIsRefused) {
    // A clock difference with the lower/upper extrapolation: the bit-state
    // search could not tell "does not hold" from "not covered".
    VerifierOptions options = withRepresentation(2);
    options.extrapolation = 4;
    check(automatonModel("clock x, y;", "", "x - y > 1"), options);
    base::ObjectRef<Job> job(new Job(property("E<> P.B"), progress));
    try {
        checker->run(*job);
        FAIL() << "ran";
    } catch (const ProtocolError& e) {
        EXPECT_NE(std::string(e.what()).find("$Cannot_use_under-approximation"), std::string::npos) << e.what();
    }
    EXPECT_EQ(job->getStatus(), JOB_RUNNING) << "no verdict";
}

// A refused preparation releases the compiled model; the next query
// compiles it again and runs.
TEST_F(ReachabilityCheckTest, AQueryAfterARefusedPreparationCompilesAgain) {
    VerifierOptions options;
    options.traceMode = 2;
    options.traceCriterion = 1;
    ModelChecker& mc = check(automatonModel("clock x, y;", "x <= 5", "x >= 3"), options);
    base::ObjectRef<Job> refused(new Job(property("E<> P.B and x - y > 1"), progress));
    try {
        mc.run(*refused);
        FAIL() << "a fastest trace over a clock difference ran";
    } catch (const SystemException& e) {
        EXPECT_STREQ(e.what(), "$Cannot_find_slowest_or_fastest_trace_for_models_with_difference_constraints");
    }
    EXPECT_EQ(mc.system(), nullptr);
    base::ObjectRef<Job> again = run("E<> P.B");
    EXPECT_EQ(again->getStatus(), JOB_SATISFIED);
    ASSERT_TRUE(again->getTrace());
    EXPECT_EQ(again->getTrace()->length(), 1u);
}

}  // namespace
