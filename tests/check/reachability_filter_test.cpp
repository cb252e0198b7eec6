// The pieces of a reachability search: how the search stage wires its chain
// (entry and query stage), the bound query stages, the stop sinks, stop
// requests, progress, the state dump, and a search that throws.
#include "check/reachability_filter.h"
#include "check/check_testing.h"
#include "check/cost_functions.h"
#include "check/simple_stop.h"
#include "check/stop_sinks.h"
#include "check/trace_stop_sink.h"
#include "explore/transition_filter.h"
#include "runtime/constant.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace check_testing;
namespace keys = pipeline::keys;

const std::string kM1 = automatonModel("clock x;", "x <= 5", "x >= 3");

// Adds nothing to CheckedModelTest; check, run, verdict, property, parsed, progress and switches
// all come from there, and each check call rebuilds the checker with its options.
class ReachabilityFilterTest : public CheckedModelTest {};

// Records the keys it is sent, in order.
class KeyRecorder : public pipeline::Connectable {
public:
    // Each of the three keys is tested on its own, so any other key is ignored; the value is
    // decoded with pipeline::read for that same key.
    void setProperty(const char* key, void* value) override {
        if (key == keys::kMinCost) costs.push_back(pipeline::read<keys::kMinCost>(value));
        if (key == keys::kReachedState) reached = pipeline::read<keys::kReachedState>(value);
        if (key == keys::kStop) ++stops;
    }
    // Every cost sent with kMinCost, in arrival order, so a test can compare the whole sequence.
    std::vector<int32_t> costs;
    // The last state sent with kReachedState; only the pointer is kept, and the recorder never
    // releases it.
    SymbolicState* reached = nullptr;
    // Counts kStop messages, so a test can tell a sink that stopped the search from one that never
    // does.
    int stops = 0;
};

// Counts what reaches it and releases the states.
class CountingSink : public pipeline::Sink<Successor> {
public:
    // Releases each state as it arrives, because nothing downstream takes it; returning true means
    // the successor was accepted.
    bool put(Successor* s) override {
        ++count;
        s->state->release();
        return true;
    }
    int count = 0;
};

// Used as the cost function of the stop sinks: a state's cost is its tag, so tests set tags to
// choose costs.
int32_t tagOf(SymbolicState* s) { return s->tag; }

TEST_F(ReachabilityFilterTest, EntryAndQueryStageFollowTheSettings) {
    struct Case {
        const char* query;
        int32_t order;  // 2: random order adds a sorting stage
        bool progress;
        const char* entry;
        const char* queryStage;
    };
    // With order 0 and no progress, the entry is the TransitionFilter; progress reports put a
    // progress stage in front; order 2 puts an observable filter first whether or not progress is
    // on.
    const Case cases[] = {
        {"E<> P.B", 0, false, "transition", "query"},   {"E<> P.B", 0, true, "progress", "query"},
        {"E<> P.B", 2, false, "observable", "query"},   {"E<> P.B", 2, true, "observable", "query"},
        {"sup{P.A}: x", 0, false, "transition", "sup"}, {"inf{P.A}: x", 0, false, "transition", "inf"},
    };
    for (const Case& c : cases) {
        VerifierOptions options;
        options.order = c.order;
        options.progress = c.progress;
        ModelChecker& mc = check(kM1, options);
        // CountingJob counts its progress calls in calls, which the last check uses.
        base::ObjectRef<CountingJob> job(new CountingJob(property(c.query)));
        mc.run(*job);
        EXPECT_EQ(job->getStatus(), JOB_SATISFIED) << c.query;
        auto* top = dynamic_cast<ReachabilityFilter*>(mc.topStage());
        ASSERT_NE(top, nullptr);
        pipeline::Sink<SymbolicState>* entry = top->getEntry();
        // Anything that is neither a TransitionFilter nor an ObservableFilter is labelled
        // "progress".
        const std::string entryKind = dynamic_cast<TransitionFilter*>(entry) != nullptr ? "transition"
                                      : dynamic_cast<pipeline::ObservableFilter<SymbolicState>*>(entry) != nullptr
                                          ? "observable"
                                          : "progress";
        EXPECT_EQ(entryKind, c.entry) << c.query << " order " << c.order << " progress " << c.progress;
        pipeline::Filter<Successor, Successor>* q = top->getQueryStage();
        // ReachabilityInf is tested first because an inf stage is also a ReachabilitySup (see the
        // unique_ptr<ReachabilitySup> below), so the sup cast alone would match both.
        const std::string queryKind = dynamic_cast<ReachabilityInf*>(q) != nullptr   ? "inf"
                                      : dynamic_cast<ReachabilitySup*>(q) != nullptr ? "sup"
                                                                                     : "query";
        EXPECT_EQ(queryKind, c.queryStage) << c.query;
        EXPECT_EQ(job->calls > 0, c.progress) << "progress reports only when they are wanted";
    }
}

TEST_F(ReachabilityFilterTest, BoundStagesFoldValuesAndPassOnlyAtTheLimit) {
    struct Case {
        bool inf;
        bool condition;
        std::vector<int32_t> values;
        std::vector<BoundEntry> before;
        std::vector<BoundEntry> after;
        bool passed;
    };
    // Worked sup case: value 4 against {2, 7, false} raises the first field to 4 and sets seen.
    // Value 7 meets the second field, so the successor passes. For inf, the second field falls to
    // the value, and it passes once that meets the first field. With two entries, one entry still
    // short of its limit blocks passing. With no values, a true condition passes.
    const Case cases[] = {
        {false, true, {4}, {{2, 7, false}}, {{4, 7, true}}, false},
        {false, true, {4}, {{4, 7, false}}, {{4, 7, true}}, false},  // equal: seen, unchanged
        {false, true, {3}, {{4, 7, false}}, {{4, 7, false}}, false},
        {false, true, {7}, {{4, 7, false}}, {{7, 7, true}}, true},
        {false, true, {7, 1}, {{7, 7, true}, {0, 9, false}}, {{7, 7, true}, {1, 9, true}}, false},
        {false, false, {9}, {{2, 7, false}}, {{2, 7, false}}, false},  // condition false: nothing folded
        {false, true, {}, {}, {}, true},                               // condition only
        {true, true, {3}, {{2, 7, false}}, {{2, 3, true}}, false},
        {true, true, {2}, {{2, 7, false}}, {{2, 2, true}}, true},
        {true, true, {8}, {{2, 7, false}}, {{2, 7, false}}, false},
    };
    ModelChecker& mc = check(kM1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.inf ? "inf" : "sup") + " case with " + std::to_string(c.values.size()) +
                     " values, first " + (c.values.empty() ? "-" : std::to_string(c.values[0])));
        // Expression 0 is the condition; each later one is folded into the bound entry at the same
        // position. Constants make the values independent of the state.
        base::ObjectRef<CountingJob> job(new CountingJob(PropertyEntry()));
        job->addExpression(VESK::expression_t(), ExpressionRef(new Constant(c.condition ? 1 : 0)));
        for (int32_t v : c.values) job->addExpression(VESK::expression_t(), ExpressionRef(new Constant(v)));
        std::vector<BoundEntry> bounds = c.before;
        // Works only because ReachabilityInf* converts to ReachabilitySup*; both arms of the
        // conditional share that type.
        std::unique_ptr<ReachabilitySup> stage(c.inf ? new ReachabilityInf() : new ReachabilitySup());
        CountingSink sink;
        stage->connect(&sink);
        // The job and the test's own bounds vector must be sent before put: the stage folds into
        // that vector, and the checks below read it back.
        pipeline::send<keys::kJob>(*stage, job.get());
        pipeline::send<keys::kSupFeedback>(*stage, &bounds);
        Successor s(mc.system()->makeInitialSymbolicState(), kEmptyTransition);
        // put reports whether the successor went on to the sink, so its result and the sink count
        // must agree.
        EXPECT_EQ(stage->put(&s), c.passed);
        EXPECT_EQ(sink.count, c.passed ? 1 : 0);
        ASSERT_EQ(bounds.size(), c.after.size());
        for (size_t i = 0; i < bounds.size(); ++i) {
            EXPECT_EQ(bounds[i].sup, c.after[i].sup) << i;
            EXPECT_EQ(bounds[i].inf, c.after[i].inf) << i;
            EXPECT_EQ(bounds[i].seen, c.after[i].seen) << i;
        }
    }
}

TEST_F(ReachabilityFilterTest, StopSinkKeepsTheStateAndStopsTheStage) {
    ModelChecker& mc = check(kM1);
    KeyRecorder stage;
    size_t pooled = 0;
    {
        // tagOf makes the cost reported by getCost the state's tag, 7 here.
        StopSink sink(&stage, tagOf);
        SymbolicState* first = mc.system()->makeInitialSymbolicState();
        first->tag = 7;
        Successor s(first, kEmptyTransition);
        EXPECT_TRUE(sink.put(&s));
        EXPECT_EQ(sink.getState(), first);
        EXPECT_EQ(sink.getCost(), 7);
        EXPECT_EQ(stage.stops, 1);
        EXPECT_EQ(stage.reached, first);
        // A null successor stands for a hit that turned out spurious; the sink drops its state and
        // refuses it.
        EXPECT_FALSE(sink.put(nullptr)) << "a spurious hit is forgotten";
        EXPECT_EQ(sink.getState(), nullptr);
        Successor again(mc.system()->makeInitialSymbolicState(), kEmptyTransition);
        // The sink now holds this second state. It is not released here, so the pool check after
        // the block sees whether the sink's destructor returns it.
        sink.put(&again);
        // Read inside the block, before the sink is destroyed, so the difference is exactly what
        // destruction returns.
        pooled = mc.system()->getPoolSize();
    }
    EXPECT_EQ(mc.system()->getPoolSize(), pooled + 1) << "the kept state goes back to the pool with the sink";
}

TEST_F(ReachabilityFilterTest, CostSinksKeepTheBestStateAndNeverStop) {
    ModelChecker& mc = check(kM1);
    struct Case {
        bool minimum;
        std::vector<int32_t> costs;
        int32_t kept;
        std::vector<int32_t> sent;
    };
    // For the minimum, only strictly lower costs are sent: 9, 4 and 2 follow the opening kNoCost,
    // while 6 and the repeated 4 send nothing. The maximum sink sends no costs at all; it keeps
    // the largest, 8.
    const Case cases[] = {
        {true, {9, 4, 6, 4, 2}, 2, {MinCostSink::kNoCost, 9, 4, 2}},
        {false, {3, 8, 5, 8}, 8, {}},
    };
    for (const Case& c : cases) {
        KeyRecorder stage;
        std::unique_ptr<StopSink> sink;
        if (c.minimum) {
            sink = std::make_unique<MinCostSink>(&stage, tagOf);
        } else {
            sink = std::make_unique<MaxCostSink>(&stage, tagOf);
        }
        for (int32_t cost : c.costs) {
            SymbolicState* state = mc.system()->makeInitialSymbolicState();
            state->tag = cost;
            Successor s(state, kEmptyTransition);
            EXPECT_TRUE(sink->put(&s));
        }
        ASSERT_NE(sink->getState(), nullptr);
        EXPECT_EQ(sink->getState()->tag, c.kept);
        EXPECT_EQ(sink->getCost(), c.kept);
        EXPECT_EQ(stage.costs, c.sent);
        EXPECT_EQ(stage.stops, 0);
        // A search that starts again: the state is forgotten, a MinCostSink
        // sends the starting bound again and takes any cost after it.
        sink->restart();
        EXPECT_EQ(sink->getState(), nullptr);
        // The restart check for the maximum sink ends here; only MinCostSink has a starting bound
        // to resend.
        if (!c.minimum) continue;
        EXPECT_EQ(stage.costs.back(), MinCostSink::kNoCost);
        SymbolicState* state = mc.system()->makeInitialSymbolicState();
        state->tag = 50;
        Successor s(state, kEmptyTransition);
        // After the restart the kept bound is gone, so 50 is accepted even though it is far above
        // the earlier best of 2.
        EXPECT_TRUE(sink->put(&s));
        EXPECT_EQ(sink->getCost(), 50);
    }
}

TEST_F(ReachabilityFilterTest, TraceStopAndSimpleStopKeepWhatArrives) {
    KeyRecorder stage;
    TraceStopSink traces(&stage);
    EXPECT_FALSE(traces.found);
    std::pair<int32_t, int32_t> indices{4, 9};
    // The pair holds two trace indices; the sink keeps them, marks found and asks the stage to
    // stop once.
    EXPECT_TRUE(traces.put(&indices));
    EXPECT_TRUE(traces.found);
    EXPECT_EQ(traces.first, 4);
    EXPECT_EQ(traces.second, 9);
    EXPECT_EQ(stage.stops, 1);

    SimpleStop verdicts;
    // Before any put the verdict is false; afterwards it follows the latest value, and put returns
    // that value.
    EXPECT_FALSE(verdicts.getVerdict());
    bool yes = true, no = false;
    EXPECT_TRUE(verdicts.put(&yes));
    EXPECT_TRUE(verdicts.getVerdict());
    EXPECT_FALSE(verdicts.put(&no));
    EXPECT_FALSE(verdicts.getVerdict());
}

TEST_F(ReachabilityFilterTest, CollectSuccessorSinkKeepsStateAndInternedTransition) {
    ModelChecker& mc = check(kM1);
    std::vector<Successor> list;
    // Appends into the caller's vector; the stored successor holds the same state pointer, so the
    // test must release it itself.
    CollectSuccessorSink sink(list);
    Successor s(mc.system()->makeInitialSymbolicState(), kEmptyTransition);
    EXPECT_TRUE(sink.put(&s));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].state, s.state);
    EXPECT_TRUE(hasNoEdge(list[0].transition));
    EXPECT_FALSE(list[0].attachment);
    list[0].state->release();
}

// A stop request reaches the running search: it ends after the state being
// expanded, and runAll runs no further job.
TEST_F(ReachabilityFilterTest, StopRequestsEndTheSearchAndTheRunOfJobs) {
    VerifierOptions options;
    // Progress must be on, or onProgress never runs and the stop is never requested.
    options.progress = true;
    ModelChecker& mc = check(fischer(3, 2, true), options);
    base::ObjectRef<CountingJob> first(new CountingJob(property("E<> P1.cs and P2.cs")));
    base::ObjectRef<CountingJob> second(new CountingJob(property("E<> P1.cs")));
    // The stop is requested on the first progress call, so the first search ends after one
    // expansion.
    first->onProgress = [&] { mc.requestStop(); };
    mc.runAll({first.get(), second.get()});
    EXPECT_EQ(first->calls, 1) << "the search stopped after one expansion";
    // runAll checks the request before each job, so the second job is never started and keeps
    // JOB_NOT_RUN.
    EXPECT_EQ(second->getStatus(), JOB_NOT_RUN);
    EXPECT_EQ(mc.runningChecker(), nullptr);
    EXPECT_TRUE(mc.isStopRequested());

    // The request stays set after the run ends (isStopRequested above); only a new runAll clears
    // it.
    mc.runAll({second.get()});
    EXPECT_EQ(second->getStatus(), JOB_SATISFIED) << "a new run clears the request";
    EXPECT_GT(second->calls, 1);
}

// The key function of shortest traces holds exactly while a check runs, so
// two model checkers alive at once never see each other's.
TEST_F(ReachabilityFilterTest, TheKeyFunctionHoldsOnlyDuringTheCheck) {
    struct Case {
        int32_t criterion;
        SymbolicState::KeyFunction during;
    };
    // Criterion 3 needs the depth key used for shortest traces. Criterion 1 uses no key function,
    // so the global must stay null even while its check runs.
    for (const Case& c : {Case{3, cost::depthKey}, Case{1, nullptr}}) {
        VerifierOptions options;
        options.progress = true;
        options.traceMode = 2;
        options.traceCriterion = c.criterion;
        ModelChecker& mc = check(kM1, options);
        // A second initialised checker on the same parsed model, alive during the run; its
        // presence must not change the key function seen by mc.
        ModelChecker other(parsed(), VerifierOptions{}, switches);
        other.initialise();
        base::ObjectRef<CountingJob> job(new CountingJob(property("E<> P.B")));
        bool always = true;
        // Checked on every progress call; a single mismatch keeps always false.
        job->onProgress = [&] { always = always && SymbolicState::keyFunction() == c.during; };
        mc.run(*job);
        EXPECT_EQ(job->getStatus(), JOB_SATISFIED);
        EXPECT_GT(job->calls, 0);
        EXPECT_TRUE(always) << "criterion " << c.criterion;
        // After the run the global key function is back to null.
        EXPECT_EQ(SymbolicState::keyFunction(), nullptr);
    }
}

TEST_F(ReachabilityFilterTest, RunAllWithReusePreparesEveryJobFirst) {
    VerifierOptions options;
    options.reuse = true;
    ModelChecker& mc = check(kM1, options);
    base::ObjectRef<CountingJob> a(new CountingJob(property("E<> P.B")));
    base::ObjectRef<CountingJob> b(new CountingJob(property("A[] P.A")));
    base::ObjectRef<CountingJob> c(new CountingJob(property("E<> P.A and x > 5")));
    // All three jobs are prepared before any runs. The third uses another clock constant, so it
    // cannot share the first preparation, yet each verdict must still come out right.
    mc.runAll({a.get(), b.get(), c.get()});
    EXPECT_EQ(statusLetter(a->getStatus()), 'T');
    EXPECT_EQ(statusLetter(b->getStatus()), 'F');
    EXPECT_EQ(statusLetter(c->getStatus()), 'F');
}

// An evaluation error inside the search becomes a diagnostic and status E;
// the stage is cleared and the next query runs normally.
// Under the sanitizers this also shows that no state leaks on that path.
TEST_F(ReachabilityFilterTest, AnEvaluationErrorDuringTheSearchLeavesACleanChecker) {
    // Each query divides by i in a different place: the reached condition, the bound expression,
    // the bound's condition, or an invariant property.
    for (const char* query : {"E<> P.B and 10 / i == 1", "E<> P.A and 1 / i == 1", "sup{P.A}: 1 / i",
                              "sup{P.A and 1 / i == 0}: x", "inf{P.B}: x + 1 / i", "A[] P.A or 2 / i == 1"}) {
        SCOPED_TRACE(query);
        VerifierOptions options;
        options.traceMode = 1;
        // A fresh checker for each query, so one failure cannot affect the next case.
        ModelChecker& mc = check(automatonModel("clock x; int i;", "x <= 5", "x >= 3"), options);
        base::ObjectRef<Job> failed = run(query);
        EXPECT_EQ(failed->getStatus(), JOB_ERROR);
        // The evaluation error is reported through the parsed model's error list, not by an
        // exception from run.
        EXPECT_FALSE(parsed().errorList().empty());
        EXPECT_EQ(mc.runningChecker(), nullptr);
        // Cleared before the follow-up query, so its success is not judged against stale
        // diagnostics.
        parsed().discardErrors();
        EXPECT_EQ(verdict("E<> P.B"), 'T');
    }
    // The guard of the only edge fails to evaluate while the start state is expanded.
    for (const char* guard : {"x >= 3 && 10 / i == 1", "10 / i == 1"}) {
        SCOPED_TRACE(guard);
        ModelChecker& mc = check(automatonModel("clock x; int i;", "x <= 5", guard));
        EXPECT_EQ(run("E<> P.B")->getStatus(), JOB_ERROR);
        EXPECT_EQ(mc.runningChecker(), nullptr);
        parsed().discardErrors();
        // P.A holds in the start state, so this query is answered without taking the failing edge.
        EXPECT_EQ(verdict("E<> P.A"), 'T');
    }
}

TEST_F(ReachabilityFilterTest, DumpStateWritesTheReachedStateAndCosts) {
    // Set before check so the rebuilt checker picks it up.
    switches.dumpState = true;
    check(kM1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(verdict("E<> P.B"), 'T');
    const std::string reached = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reached, "Reached:\n( P.B ) \ntrue\n") << "locations, then the extrapolated zone";

    VerifierOptions options;
    options.traceMode = 2;
    options.traceCriterion = 3;
    check(kM1, options);
    testing::internal::CaptureStderr();
    EXPECT_EQ(verdict("E<> P.B"), 'T');
    const std::string costs = testing::internal::GetCapturedStderr();
    // Only the presence of the two cost lines is checked, not their order or the rest of the
    // output.
    EXPECT_NE(costs.find("cost=1073741823\n"), std::string::npos) << costs;
    EXPECT_NE(costs.find("cost=1\n"), std::string::npos) << costs;
}

TEST_F(ReachabilityFilterTest, OverApproximationWithATraceChecksTheHit) {
    VerifierOptions options;
    // Representation 3 is the convex hull. Without a trace it answers M for E<> P.B, so T here
    // shows the replayed trace confirming the hit.
    options.representation = 3;
    options.traceMode = 1;
    check(kM1, options);
    EXPECT_EQ(verdict("E<> P.B"), 'T') << "a replayed trace makes the hit exact";
    EXPECT_EQ(verdict("A[] P.A"), 'F');
    EXPECT_EQ(verdict("E<> P.A and x > 5"), 'F');
}

// A reaches x in [0,1] or [3,4] (y = 0 keeps time still); the convex hull
// of the two also holds x = 2, from where B seems reachable. Without a trace
// the answer is "maybe"; with one, the replay shows the hit spurious and the
// search goes on to the exact answer.
TEST_F(ReachabilityFilterTest, ASpuriousHitOfTheConvexHullIsRetracted) {
    using namespace bytecode_testing;
    const std::string doc = nta(
        "clock x, y;",
        automaton("T", "", "",
                  location("I", "x <= 4") + location("A", "y <= 0") + location("B") + "<init ref=\"I\"/>" +
                      transition("I", "A", {{"guard", "x <= 1"}, {"assignment", "y = 0"}}) +
                      transition("I", "A", {{"guard", "x >= 3"}, {"assignment", "y = 0"}}) +
                      transition("A", "B", {{"guard", "x > 1 && x < 3"}})),
        "P = T(); system P;");
    struct Case {
        int32_t representation;
        int32_t traceMode;
        char spurious;  // E<> P.B
        char real;      // E<> P.A and x == 4
    };
    // Representation 0 is exact: F and T. The hull without a trace can confirm neither query,
    // giving M twice. With trace mode 1 it reaches the exact answers again.
    for (const Case& c : {Case{0, 0, 'F', 'T'}, Case{3, 0, 'M', 'M'}, Case{3, 1, 'F', 'T'}}) {
        VerifierOptions options;
        options.representation = c.representation;
        options.traceMode = c.traceMode;
        check(doc, options);
        SCOPED_TRACE("representation " + std::to_string(c.representation) + " trace " + std::to_string(c.traceMode));
        EXPECT_EQ(verdict("E<> P.B"), c.spurious);
        EXPECT_EQ(verdict("E<> P.A and x == 4"), c.real);
    }
}

}  // namespace
