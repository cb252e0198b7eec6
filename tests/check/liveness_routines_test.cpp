// The liveness, leads-to and robust reachability routines on tiny one-clock
// automata, against the explicit integer-time reference of check_testing.h:
// the verdict (through the result code and status the model checker gives
// it), and the witness indices, which must regenerate as traces.
//
// The routines are driven as the model checker's check drives them: the
// search and the job are prepared, the search lists registered from the
// options, the routine called and its answer mapped to a verdict.
#include "check_testing.h"

#include "check/default_stage_factories.h"
#include "check/job.h"
#include "check/job_verdict.h"
#include "check/liveness_routines.h"
#include "explore/trace_regeneration.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

namespace {

using namespace check_testing;
using tiny::Automaton;
using tiny::kNone;

// M1: A (x <= 5) -> B when x >= 3.
const Automaton kM1{{"A", "B"}, {5, kNone}, {{0, 1, 3}}};
// M3: A (x <= 5), no edges.
const Automaton kM3{{"A"}, {5}, {}};
// M5: M1 without the invariant.
const Automaton kM5{{"A", "B"}, {kNone, kNone}, {{0, 1, 3}}};
// A (x <= 5) -> B when x >= 3, reset; B (x <= 2) -> A when x >= 1, reset.
const Automaton kPingPong{{"A", "B"}, {5, 2}, {{0, 1, 3, kNone, true}, {1, 0, 1, kNone, true}}};
// A -> B when x >= 3; B -> A, reset; no invariants.
const Automaton kLazyLoop{{"A", "B"}, {kNone, kNone}, {{0, 1, 3}, {1, 0, kNone, kNone, true}}};
// A (x <= 5) with a self-loop at x == 5 that resets x.
const Automaton kSelfLoop{{"A"}, {5}, {{0, 0, 5, 5, true}}};
// A (x <= 4) -> B when x >= 2; A -> C when x >= 1; B (x <= 3) -> A, reset; C has no edges.
const Automaton kBranch{{"A", "B", "C"}, {4, 3, kNone}, {{0, 1, 2}, {0, 2, 1}, {1, 0, kNone, kNone, true}}};

class LivenessRoutinesTest : public CheckedModelTest {
protected:
    void TearDown() override {
        job_.reset();
        premise_.reset();
        CheckedModelTest::TearDown();
    }

    // A new model checker over the model already loaded, with the options.
    void recheck() {
        job_.reset();
        premise_.reset();
        checker.reset();
        clearChannels();
        clearInternTable();
        SymbolicState::resetSettings();
        checker = ModelCheckerRef(new ModelChecker(parsed(), options, base::EnvironmentSwitches{}));
        checker->initialise();
    }

    // Prepares the query as the model checker's check does and runs its routine.
    CheckResult runQuery(const std::string& query, Job*& kept) {
        job_ = std::make_unique<Job>(property(query));
        kept = job_.get();
        prepare(*job_);
        ModelChecker& mc = *checker;
        switch (job_->getType()) {
        case 2:
        case 3: return checkLiveness(mc, *job_);
        case 4: {
            if (mc.topStage() != nullptr) return checkLeadsTo(mc, *job_);
            // No reachability stage in this build: the stand-in premise search.
            premise_ = std::make_unique<PremiseSearch>(mc.getFilterConfiguration());
            return checkLeadsTo(mc, *job_, *premise_);
        }
        case 5:
        case 6: return checkRobustReachability(mc, *job_);
        default: throw Bug("not a query of these routines");
        }
    }

    // As the model checker's run and check do: the job's constants go into
    // the extrapolation information of the search.
    void prepare(AbstractJob& job) {
        checker->prepareJob(job);
        ExtrapolationInfo info;
        job.visitExpressions(info);
        checker->prepareSearch(info, job.isReachability());
        checker->prepareJob(job);
        registerSearchStages(checker->getFilterConfiguration(), options.representation, options.order, false, {});
    }

    JobStatus statusOf(const std::string& query) {
        Job* job = nullptr;
        const CheckResult result = runQuery(query, job);
        return statusOfVerdict(resultCode(result.found, false, false, job->getType()));
    }

    // Regenerates the trace to index (and on to second, when given) from the initial state.
    void expectTraceRegenerates(int32_t first, int32_t second) {
        base::ObjectRef<TraceStore> store = checker->getTraceStore();
        ASSERT_TRUE(store);
        ASSERT_GE(first, 0);
        SymbolicState* start = checker->system()->makeInitialSymbolicState();
        TraceRef prefix = store->createTrace(first);
        PathRef path = generateTrace(checker->getFilterConfiguration(), *start, *prefix, nullptr);
        EXPECT_TRUE(path) << "prefix to " << first;
        if (second >= 0 && second != first) {
            TraceRef whole = store->createTrace(second);
            EXPECT_TRUE(generateTrace(checker->getFilterConfiguration(), *start, *whole, nullptr))
                << "prefix to " << second;
            TraceRef loop = store->createTrace(first, second);
            EXPECT_TRUE(loop);
        }
        start->release();
    }

    VerifierOptions options;
    std::unique_ptr<Job> job_;
    std::unique_ptr<PremiseSearch> premise_;
};

JobStatus expected(bool holds) { return holds ? JOB_SATISFIED : JOB_NOT_SATISFIED; }

struct VerdictCase {
    const char* name;
    const Automaton* model;
    const char* query;
    // The reference verdict.
    std::function<bool(const tiny::Reference&)> reference;
    // The verdict known for the model, when it is one of M1, M3, M5.
    int32_t known = -1;
};

std::ostream& operator<<(std::ostream& out, const VerdictCase& c) { return out << c.name << ": " << c.query; }

using tiny::at;
using tiny::negated;

const VerdictCase kVerdicts[] = {
    {"M1", &kM1, "E[] P.A", [](const tiny::Reference& r) { return r.existsAlways(at(0)); }, 0},
    {"M1", &kM1, "A<> P.B", [](const tiny::Reference& r) { return !r.existsAlways(negated(at(1))); }, 1},
    {"M1", &kM1, "P.A --> P.B", [](const tiny::Reference& r) { return r.leadsTo(at(0), at(1)); }, 1},
    {"M1", &kM1, "E<>* P.B", [](const tiny::Reference& r) { return r.reaches(at(1)); }, 1},
    {"M1", &kM1, "A[]* P.A", [](const tiny::Reference& r) { return !r.reaches(negated(at(0))); }, 0},
    {"M3", &kM3, "E[] P.A", [](const tiny::Reference& r) { return r.existsAlways(at(0)); }, 1},
    {"M3", &kM3, "A<> x > 5",
     [](const tiny::Reference& r) { return !r.existsAlways([](int32_t, int32_t x) { return x <= 5; }); }, 0},
    {"M5", &kM5, "A<> P.B", [](const tiny::Reference& r) { return !r.existsAlways(negated(at(1))); }, 0},
    {"M5", &kM5, "P.A --> P.B", [](const tiny::Reference& r) { return r.leadsTo(at(0), at(1)); }, 0},
    {"M5", &kM5, "E[] P.B", [](const tiny::Reference& r) { return r.existsAlways(at(1)); }},
    {"ping-pong", &kPingPong, "E[] P.A", [](const tiny::Reference& r) { return r.existsAlways(at(0)); }},
    {"ping-pong", &kPingPong, "E[] P.A || P.B",
     [](const tiny::Reference& r) { return r.existsAlways([](int32_t l, int32_t) { return l <= 1; }); }},
    {"ping-pong", &kPingPong, "A<> P.B", [](const tiny::Reference& r) { return !r.existsAlways(negated(at(1))); }},
    {"ping-pong", &kPingPong, "P.B --> P.A", [](const tiny::Reference& r) { return r.leadsTo(at(1), at(0)); }},
    {"ping-pong", &kPingPong, "P.A --> P.B", [](const tiny::Reference& r) { return r.leadsTo(at(0), at(1)); }},
    {"ping-pong", &kPingPong, "A[]* P.A || P.B",
     [](const tiny::Reference& r) { return !r.reaches([](int32_t l, int32_t) { return l > 1; }); }},
    {"ping-pong", &kPingPong, "E<>* P.B && x >= 2",
     [](const tiny::Reference& r) { return r.reaches([](int32_t l, int32_t x) { return l == 1 && x >= 2; }); }},
    {"lazy loop", &kLazyLoop, "E[] P.A", [](const tiny::Reference& r) { return r.existsAlways(at(0)); }},
    {"lazy loop", &kLazyLoop, "P.A --> P.B", [](const tiny::Reference& r) { return r.leadsTo(at(0), at(1)); }},
    {"lazy loop", &kLazyLoop, "P.B --> P.A", [](const tiny::Reference& r) { return r.leadsTo(at(1), at(0)); }},
    {"lazy loop", &kLazyLoop, "A<> x >= 3",
     [](const tiny::Reference& r) { return !r.existsAlways([](int32_t, int32_t x) { return x < 3; }); }},
    {"self-loop", &kSelfLoop, "E[] P.A", [](const tiny::Reference& r) { return r.existsAlways(at(0)); }},
    {"self-loop", &kSelfLoop, "A<> x == 5",
     [](const tiny::Reference& r) { return !r.existsAlways([](int32_t, int32_t x) { return x != 5; }); }},
    {"self-loop", &kSelfLoop, "E[] x <= 4",
     [](const tiny::Reference& r) { return r.existsAlways([](int32_t, int32_t x) { return x <= 4; }); }},
    {"branch", &kBranch, "E[] not P.C", [](const tiny::Reference& r) { return r.existsAlways(negated(at(2))); }},
    {"branch", &kBranch, "A<> P.C", [](const tiny::Reference& r) { return !r.existsAlways(negated(at(2))); }},
    {"branch", &kBranch, "P.B --> P.C", [](const tiny::Reference& r) { return r.leadsTo(at(1), at(2)); }},
    {"branch", &kBranch, "P.A --> P.B || P.C",
     [](const tiny::Reference& r) { return r.leadsTo(at(0), [](int32_t l, int32_t) { return l >= 1; }); }},
    {"branch", &kBranch, "E<>* P.C", [](const tiny::Reference& r) { return r.reaches(at(2)); }},
    {"branch", &kBranch, "A[]* not P.C", [](const tiny::Reference& r) { return !r.reaches(at(2)); }},
};

class VerdictTest : public LivenessRoutinesTest, public ::testing::WithParamInterface<VerdictCase> {};

// With and without a trace store: the verdict does not depend on it.
TEST_P(VerdictTest, AgreesWithTheIntegerTimeReference) {
    const VerdictCase& c = GetParam();
    const bool holds = c.reference(tiny::Reference(*c.model));
    if (c.known != -1) {
        EXPECT_EQ(holds, c.known == 1) << "the reference disagrees with the known verdict";
    }
    check(c.model->document(), options);
    EXPECT_EQ(statusOf(c.query), expected(holds));
    options.traceMode = 1;
    recheck();
    EXPECT_EQ(statusOf(c.query), expected(holds)) << "with traces";
}

INSTANTIATE_TEST_SUITE_P(Cases, VerdictTest, ::testing::ValuesIn(kVerdicts));

struct WitnessCase {
    const Automaton* model;
    const char* query;
    bool sameIndexTwice;  // a deadlock or unbounded-delay witness
};

std::ostream& operator<<(std::ostream& out, const WitnessCase& c) { return out << c.query; }

class WitnessTest : public LivenessRoutinesTest, public ::testing::WithParamInterface<WitnessCase> {};

TEST_P(WitnessTest, ComesBackAsTraceIndicesThatRegenerate) {
    const WitnessCase& c = GetParam();
    options.traceMode = 1;
    check(c.model->document(), options);
    Job* job = nullptr;
    const CheckResult result = runQuery(c.query, job);
    ASSERT_TRUE(result.found);
    EXPECT_GE(result.first, 0);
    EXPECT_GE(result.second, 0);
    EXPECT_EQ(result.first == result.second, c.sameIndexTwice) << result.first << " " << result.second;
    expectTraceRegenerates(result.first, result.second);
    EXPECT_EQ(checker->runningChecker(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, WitnessTest,
                         ::testing::Values(WitnessCase{&kM3, "E[] P.A", true},         // deadlock at x == 5
                                           WitnessCase{&kM5, "A<> P.B", true},         // unbounded delay in A
                                           WitnessCase{&kM5, "P.A --> P.B", true},     // from the premise state
                                           WitnessCase{&kSelfLoop, "E[] P.A", false},  // the self-loop's cycle
                                           WitnessCase{&kPingPong, "E[] P.A || P.B", false},
                                           WitnessCase{&kLazyLoop, "P.B --> P.A", true}));  // B waits for ever

TEST_F(LivenessRoutinesTest, RobustFindReportsOnlyTheFirstIndex) {
    options.traceMode = 1;
    check(kM1.document(), options);
    Job* job = nullptr;
    const CheckResult reached = runQuery("E<>* P.B", job);
    EXPECT_TRUE(reached.found);
    EXPECT_GE(reached.first, 0);
    EXPECT_EQ(reached.second, -1);
    expectTraceRegenerates(reached.first, -1);
    const CheckResult none = runQuery("E<>* P.B && x < 3", job);
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.first, -1);
}

TEST_F(LivenessRoutinesTest, WithoutTraceStoreTheIndicesAreMinusOne) {
    check(kM3.document(), options);
    Job* job = nullptr;
    const CheckResult result = runQuery("E[] P.A", job);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.first, -1);
    EXPECT_EQ(result.second, -1);
}

// The start state goes to the checker with the put: the routine does not
// give it back to the pool a second time, and the checker's states all come
// back to the pool, also those that closed a cycle.
TEST_F(LivenessRoutinesTest, EveryStateGoesBackToThePoolOnce) {
    check(kSelfLoop.document(), options);
    for (const char* query : {"E[] P.A", "A<> x == 5", "E[] x <= 4", "P.A --> P.A", "P.A --> x == 5", "E<>* x == 5"}) {
        SCOPED_TRACE(query);
        statusOf(query);  // warms the pool
        const size_t pool = checker->system()->getPoolSize();
        statusOf(query);
        EXPECT_EQ(checker->system()->getPoolSize(), pool);
    }
}

TEST_F(LivenessRoutinesTest, AGivenStartStateLendsItsZone) {
    check(kM1.document(), options);
    Job* job = nullptr;
    job_ = std::make_unique<Job>(property("E[] P.A"));
    // From x >= 6 in A nothing is possible: the invariant fails, no start.
    SymbolicState* start = checker->system()->makeInitialSymbolicState();
    start->zone.resetToUnconstrained();
    start->zone.restrictBound(0, 1, dbm::boundLe(-6));
    job_->setStartState(start);
    prepare(*job_);
    EXPECT_FALSE(checkLiveness(*checker, *job_).found);
    (void)job;
}

// Fischer's protocol for n processes P(1)..P(n) with delay bound k:
// A -id == 0, x = 0-> req (x <= k) -x <= k, x = 0, id = pid-> wait
// -id == 0, x = 0-> req, wait -x > k && id == pid-> cs -id = 0-> A.
std::string fischerById(int32_t n, int32_t k) {
    auto edge = [](const char* from, const char* to, const std::string& guard, const std::string& update) {
        return std::string("<transition><source ref=\"") + from + "\"/><target ref=\"" + to + "\"/>" +
               label("guard", guard) + label("assignment", update) + "</transition>";
    };
    return "<nta><declaration>" +
           xmlEscaped("const int N = " + std::to_string(n) + "; const int k = " + std::to_string(k) +
                      "; typedef int[1,N] id_t; int[0,N] id;") +
           "</declaration><template><name>P</name><parameter>const id_t pid</parameter>"
           "<declaration>clock x;</declaration>"
           "<location id=\"A\"><name>A</name></location>"
           "<location id=\"req\"><name>req</name>" +
           label("invariant", "x <= k") +
           "</location><location id=\"wait\"><name>wait</name></location>"
           "<location id=\"cs\"><name>cs</name></location><init ref=\"A\"/>" +
           edge("A", "req", "id == 0", "x = 0") + edge("req", "wait", "x <= k", "x = 0, id = pid") +
           edge("wait", "req", "id == 0", "x = 0") + edge("wait", "cs", "x > k && id == pid", "") +
           edge("cs", "A", "", "id = 0") + "</template><system>system P;</system></nta>";
}

class FischerTest : public LivenessRoutinesTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(FischerTest, ARequestLeadsToWaitingButNotToTheCriticalSection) {
    check(fischerById(GetParam(), 2), options);
    EXPECT_EQ(statusOf("P(1).req --> P(1).wait"), JOB_SATISFIED);
    EXPECT_EQ(statusOf("P(1).req --> P(1).cs"), JOB_NOT_SATISFIED) << "a process can starve";
    EXPECT_EQ(statusOf("E[] not P(1).cs"), JOB_SATISFIED);
}

INSTANTIATE_TEST_SUITE_P(Processes, FischerTest, ::testing::Values(4, 5, 6));

}  // namespace
