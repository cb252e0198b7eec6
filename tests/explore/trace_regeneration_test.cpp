// Trace regeneration on hand-built systems: traces recorded by a real search
// (transition, copy, successor and delay filters in front of the trace store
// filter) are replayed and must rebuild the very states the search kept; the
// candidate order of unions, pruning, goals, the dead ends with and without a
// failure list, missing stages, and the lifetime of paths.
#include "filter_testing.h"

#include "check/filter_configuration.h"
#include "explore/delay_filter.h"
#include "explore/trace_regeneration.h"
#include "explore/trace_replay_chain.h"
#include "explore/trace_store.h"
#include "explore/trace_store_filter.h"
#include "pipeline/stage_names.h"
#include "runtime/intern_table.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace {

// Keeps every state no kept state includes; refuses (and releases) the others.
class Passed : public pipeline::Sink<Successor> {
public:
    ~Passed() override {
        for (SymbolicState* s : kept) s->release();
    }
    bool put(Successor* s) override {
        for (SymbolicState* known : kept) {
            const int32_t r = known->relation(*s->state);
            if (r == 1 || r == 3) {
                s->state->release();
                return false;
            }
        }
        kept.push_back(s->state);
        waiting.push_back(s->state);
        return true;
    }
    std::vector<SymbolicState*> kept;
    std::deque<SymbolicState*> waiting;
};

// A breadth-first search through the registry's stages with the trace store
// filter in front of the passed list.
struct RecordedSearch {
    RecordedSearch(FilterModel& m, FilterConfiguration& registry) {
        auto make = [&](const char* name) {
            stages.emplace_back(registry.create(name));
            return stages.back().get();
        };
        auto* transitions = dynamic_cast<pipeline::Filter<SymbolicState, Successor>*>(make(stage::kTransitionFilter));
        auto* copies = dynamic_cast<pipeline::Filter<Successor, Successor>*>(make(stage::kCopyFilter));
        auto* successors = dynamic_cast<pipeline::Filter<Successor, Successor>*>(make(stage::kSuccessorFilter));
        auto* delay = dynamic_cast<pipeline::Filter<Successor, Successor>*>(make(stage::kDelayFilter));
        TraceStoreFilter* recorder = TraceStoreFilter::create();
        stages.emplace_back(recorder);
        for (auto& stage : stages) {
            pipeline::send<pipeline::keys::kSystem>(*stage, m.system.get());
            pipeline::send<pipeline::keys::kTraceStore>(*stage, store.get());
            stage->initialise();
        }
        transitions->connect(copies);
        copies->connect(successors);
        successors->connect(delay);
        delay->connect(recorder);
        recorder->connect(&passed);
        Successor start(m.initial(), kEmptyTransition);
        delay->put(&start);
        while (!passed.waiting.empty()) {
            SymbolicState* s = passed.waiting.front();
            passed.waiting.pop_front();
            transitions->put(s->copy());
        }
    }

    base::ObjectRef<MemoryTraceStore> store{new MemoryTraceStore()};
    Passed passed;
    std::vector<std::unique_ptr<pipeline::Connectable>> stages;
};

// Clocks x (1) and y (2), channel go.
//   P: A (x <= 4) --a: x >= 1--> B --go!: x >= 3, x := 0--> C --c: y >= 5--> D
//   Q: A --go?: y := 0--> B --d--> C;  A --e: y <= 2--> E
struct TwoProcesses : FilterModel {
    explicit TwoProcesses(bool transitionChain) {
        x = system->addClock("x", 0.0, false);
        y = system->addClock("y", 0.0, false);
        const int32_t go = channel("go");
        Process* p = addProcess("P", {"A", "B", "C", "D"});
        Process* q = addProcess("Q", {"A", "B", "C", "E"});
        at("P.A")->setInvariant(atMost(1, 4), "x <= 4");
        internal(p, "A", "B", "a")->setGuard(ExpressionRef(), atLeast(1, 1), "x >= 1");
        Edge* send = this->send(p, "B", "C", go, "go!");
        send->setGuard(ExpressionRef(), atLeast(1, 3), "x >= 3");
        send->setUpdate(ExpressionRef(new ClockAssign(x, 0)), "x = 0");
        internal(p, "C", "D", "c")->setGuard(ExpressionRef(), atLeast(2, 5), "y >= 5");
        receive(q, "A", "B", go, "go?")->setUpdate(ExpressionRef(new ClockAssign(y, 0)), "y = 0");
        internal(q, "B", "C", "d");
        internal(q, "A", "E", "e")->setGuard(ExpressionRef(), atMost(2, 2), "y <= 2");
        finish();
        system->flags.prioritiesDeclared = transitionChain;
    }
    Variable* x;
    Variable* y;
};

std::vector<Path*> stepsOf(Path* last) {
    std::vector<Path*> steps;
    for (Path* p = Path::linkForward(last); p != nullptr; p = p->getNext()) steps.push_back(p);
    return steps;
}

std::vector<std::string> locationsOf(SymbolicState& s) {
    std::vector<std::string> names;
    for (int32_t p = 0; p < s.getSlotCount(); ++p) names.push_back(s.getLocation(p)->getName());
    return names;
}

// Every state the search kept is rebuilt exactly from its recorded trace, by
// both replay chains.
class RebuildsKeptStates : public ::testing::TestWithParam<bool> {};

TEST_P(RebuildsKeptStates, FromTheRecordedTransitions) {
    TwoProcesses m(GetParam());
    FilterConfiguration registry;
    RecordedSearch search(m, registry);
    ASSERT_GE(search.passed.kept.size(), 6u);
    ASSERT_EQ(search.store->size(), static_cast<int32_t>(search.passed.kept.size()));
    SymbolicState* start = m.initial();
    size_t longest = 0;
    for (SymbolicState* kept : search.passed.kept) {
        SCOPED_TRACE(::testing::PrintToString(locationsOf(*kept)));
        TraceRef trace = search.store->createTrace(kept->tag);
        PathRef last = generateTrace(registry, *start, *trace, nullptr);
        ASSERT_TRUE(last);
        EXPECT_EQ(last->getState()->relation(*kept), 3);
        const std::vector<Path*> steps = stepsOf(last.get());
        ASSERT_EQ(steps.size(), trace->length() + 1);
        EXPECT_EQ(steps.front()->getTransition(), kEmptyTransition);
        EXPECT_EQ(steps.front()->getPredecessor(), nullptr);
        trace->rewind();
        for (size_t i = 1; i < steps.size(); ++i, trace->advance()) {
            EXPECT_TRUE(equalNullTerminated(steps[i]->getTransition(), trace->current()));
            EXPECT_EQ(steps[i]->getPredecessor(), steps[i - 1]);
            EXPECT_FALSE(steps[i]->getAttachment());
        }
        EXPECT_EQ(steps.back()->getNext(), nullptr);
        longest = std::max(longest, steps.size());
    }
    EXPECT_GE(longest, 4u);  // the synchronisation and the moves after it
    start->release();
}

INSTANTIATE_TEST_SUITE_P(Chains, RebuildsKeptStates, ::testing::Values(false, true));

// Clocks x and y, no invariants; P: A --r: x, y := 0--> B, A --s: y := 0--> B.
struct Unions : FilterModel {
    Unions() {
        x = system->addClock("x", 0.0, false);
        y = system->addClock("y", 0.0, false);
        Process* p = addProcess("P", {"A", "B"});
        Edge* r = internal(p, "A", "B", "r");
        r->setUpdate(ExpressionRef(new Both(x, y)), "x = 0, y = 0");
        internal(p, "A", "B", "s")->setUpdate(ExpressionRef(new ClockAssign(y, 0)), "y = 0");
        finish();
        resetBoth[0] = r;
        resetY[0] = edges[0][1].get();
    }
    // Resets both clocks.
    class Both : public ClockAssign {
    public:
        Both(Variable* a, Variable* b) : ClockAssign(a, 0), b_(b) {}
        int32_t evaluate(PublicState& state) override {
            ClockAssign::evaluate(state);
            state.resetClock(b_->evaluate(state), 0);
            return 1;
        }

    private:
        Variable* b_;
    };
    // The point (x, y) as a state in A.
    SymbolicState* point(int32_t xv, int32_t yv) {
        SymbolicState* s = initial();
        s->zone.assignClock(1, xv);
        s->zone.assignClock(2, yv);
        return s;
    }
    // A start in A whose zone is the union of the points, added in this order.
    SymbolicState* unionOf(std::vector<std::pair<int32_t, int32_t>> points) {
        SymbolicState* s = point(points[0].first, points[0].second);
        for (size_t i = 1; i < points.size(); ++i) {
            SymbolicState* other = point(points[i].first, points[i].second);
            s->zone.addAll(other->zone);
            other->release();
        }
        return s;
    }
    // The delayed state of a point in a location of P, to compare with.
    SymbolicState* delayedPoint(int32_t xv, int32_t yv, const char* location = "P.A") {
        SymbolicState* s = point(xv, yv);
        s->setLocation(0, at(location));
        s->delay();
        return s;
    }
    TraceRef traceOf(std::vector<Transition> items) { return TraceRef(new MTSTrace(std::move(items))); }

    Variable* x;
    Variable* y;
    const Edge* resetBoth[2] = {nullptr, nullptr};
    const Edge* resetY[2] = {nullptr, nullptr};
    FilterConfiguration registry;
};

// Whether the candidate's last state equals the state.
bool sameState(const PathRef& candidate, SymbolicState* s) {
    const bool same = candidate->getState()->relation(*s) == 3;
    s->release();
    return same;
}

// A start zone that is the union of two zones gives one first step per zone:
// the second zone of the union the delay filter hands on first, then the first.
TEST(TraceRegeneration, AStartUnionGivesOneFirstStepPerZoneSecondZoneFirst) {
    Unions m;
    SymbolicState* start = m.unionOf({{0, 0}, {3, 0}});
    // The union as the delay filter passes it on.
    Recorder delayed(m);
    std::unique_ptr<DelayFilter> delay(DelayFilter::create());
    delay->connect(&delayed);
    Successor probe(start->copy(), kEmptyTransition);
    delay->put(&probe);
    ASSERT_EQ(delayed.entries.at(0).zone.size(), 2u);
    std::vector<dbm::zoneref_t> zones;
    for (const dbm::zoneref_t& z : delayed.entries[0].zone) zones.push_back(z);
    auto same = [](const dbm::zoneref_t& a, const dbm::zoneref_t& b) { return a.relation(b) == dbm::Equal; };

    PathList candidates;
    TraceRef empty(new NullTrace());
    rebuildPaths(m.registry, *start, *empty, candidates, nullptr, nullptr);
    ASSERT_EQ(candidates.size(), 2u);
    const PathRef first = candidates.front();
    const PathRef second = candidates.back();
    EXPECT_TRUE(same(first->getState()->zone.firstZone(), zones[1]));
    EXPECT_TRUE(same(second->getState()->zone.firstZone(), zones[0]));
    for (const PathRef& c : candidates) {
        EXPECT_EQ(c->getState()->zone.size(), 1u);
        EXPECT_EQ(c->getTransition(), kEmptyTransition);
        EXPECT_EQ(c->getPredecessor(), nullptr);
        EXPECT_EQ(locationsOf(*c->getState()), (std::vector<std::string>{"A"}));
    }
    // Without a goal the first candidate is the trace; linkForward on a
    // one-step path answers the step itself.
    PathRef chosen = generateTrace(m.registry, *start, *empty, nullptr);
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(same(chosen->getState()->zone.firstZone(), zones[1]));
    EXPECT_EQ(Path::linkForward(chosen.get()), chosen.get());
    EXPECT_EQ(chosen->getNext(), nullptr);
    start->release();
}

TEST(TraceRegeneration, AGoalChoosesTheFirstCandidateThatSatisfiesIt) {
    Unions m;
    SymbolicState* start = m.unionOf({{0, 0}, {3, 0}});
    TraceRef empty(new NullTrace());
    PathList candidates;
    rebuildPaths(m.registry, *start, *empty, candidates, nullptr, nullptr);
    ASSERT_EQ(candidates.size(), 2u);
    // Find which candidate lies on x - y = 3; the goal x - y >= 3 holds there only.
    const bool onThreeFirst = sameState(candidates.front(), m.delayedPoint(3, 0));
    const PathRef expected = onThreeFirst ? candidates.front() : candidates.back();
    ExpressionRef xAheadByThree = clockGuard(2, 1, -3);
    PathRef chosen = generateTrace(m.registry, *start, *empty, xAheadByThree.get());
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(sameState(chosen, m.delayedPoint(3, 0)));
    // Goals are evaluated on copies: the chosen state keeps its whole zone.
    EXPECT_EQ(chosen->getState()->relation(*expected->getState()), 3);
    // A goal no candidate satisfies gives no trace.
    ExpressionRef yAhead = clockGuard(1, 2, -1);
    EXPECT_FALSE(generateTrace(m.registry, *start, *empty, yAhead.get()));
    start->release();
}

TEST(TraceRegeneration, EqualCandidatesLeaveTheEarlierOne) {
    Unions m;
    SymbolicState* start = m.unionOf({{0, 0}, {3, 0}});
    TraceRef trace = m.traceOf({m.resetBoth});
    PathList firsts;
    TraceRef empty(new NullTrace());
    rebuildPaths(m.registry, *start, *empty, firsts, nullptr, nullptr);
    PathList candidates;
    rebuildPaths(m.registry, *start, *trace, candidates, nullptr, nullptr);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_TRUE(sameState(candidates.front(), m.delayedPoint(0, 0, "P.B")));
    // Its predecessor is the first of the first steps.
    EXPECT_EQ(candidates.front()->getPredecessor()->getState()->relation(*firsts.front()->getState()), 3);
    start->release();
}

// Resetting y only: the candidate from x = y includes the one from x - y = 3,
// whichever comes first in the list.
TEST(TraceRegeneration, ACandidateIncludedInAnotherIsPrunedInBothOrders) {
    for (bool threeFirst : {false, true}) {
        SCOPED_TRACE(threeFirst);
        Unions m;
        SymbolicState* start = threeFirst ? m.unionOf({{3, 0}, {0, 0}}) : m.unionOf({{0, 0}, {3, 0}});
        TraceRef trace = m.traceOf({m.resetY});
        PathList candidates;
        rebuildPaths(m.registry, *start, *trace, candidates, nullptr, nullptr);
        ASSERT_EQ(candidates.size(), 1u);
        // In B with y <= x: y reset anywhere on x >= 0, then delayed.
        SymbolicState* expected = m.initial();
        expected->setLocation(0, m.at("P.B"));
        expected->zone.resetToUnconstrained();
        expected->zone.assignClock(2, 0);
        expected->delay();
        EXPECT_TRUE(sameState(candidates.front(), expected));
        EXPECT_TRUE(sameState(PathRef(candidates.front()->getPredecessor()), m.delayedPoint(0, 0)));
        start->release();
    }
}

// Clock x; P: A --a: x >= 2--> B --b: x <= 1--> C --c: x >= 2--> D. After a,
// b is never enabled, nor after c.
struct DeadEnd : FilterModel {
    explicit DeadEnd(bool transitionChain) {
        system->addClock("x", 0.0, false);
        Process* p = addProcess("P", {"A", "B", "C", "D"});
        a[0] = internal(p, "A", "B", "a");
        edges[0][0]->setGuard(ExpressionRef(), atLeast(1, 2), "x >= 2");
        b[0] = internal(p, "B", "C", "b");
        edges[0][1]->setGuard(ExpressionRef(), atMost(1, 1), "x <= 1");
        c[0] = internal(p, "C", "D", "c");
        edges[0][2]->setGuard(ExpressionRef(), atLeast(1, 2), "x >= 2");
        finish();
        system->flags.prioritiesDeclared = transitionChain;
    }
    const Edge* a[2] = {nullptr, nullptr};
    const Edge* b[2] = {nullptr, nullptr};
    const Edge* c[2] = {nullptr, nullptr};
    FilterConfiguration registry;
};

class DeadEnds : public ::testing::TestWithParam<bool> {};

TEST_P(DeadEnds, WithoutAFailureListAreABug) {
    DeadEnd m(GetParam());
    SymbolicState* start = m.initial();
    // A clock guard that fails (a then b); with the transition filter also an
    // edge that does not leave the current location (b from A). The plain
    // chain replays what the store recorded and trusts its sources.
    std::vector<std::vector<Transition>> traces{{m.a, m.b}};
    if (GetParam()) traces.push_back({m.b});
    for (const std::vector<Transition>& items : traces) {
        TraceRef trace(new MTSTrace(items));
        try {
            generateTrace(m.registry, *start, *trace, nullptr);
            ADD_FAILURE() << "no Bug";
        } catch (const Bug& bug) {
            EXPECT_STREQ(bug.what(), "Cannot generate the trace");
        }
    }
    start->release();
}

TEST_P(DeadEnds, WithAFailureListRetryOnceFromUnconstrainedZones) {
    DeadEnd m(GetParam());
    SymbolicState* start = m.initial();
    TraceRef trace(new MTSTrace({m.a, m.b}));
    PathList failures;
    PathList results;
    results.push_back(PathRef());  // emptied by the replay
    EXPECT_FALSE(generateTrace(m.registry, *start, *trace, nullptr, &failures, &results));
    // The failing step's candidates: the state in B after a.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(locationsOf(*failures.front()->getState()), (std::vector<std::string>{"B"}));
    EXPECT_FALSE(failures.front()->getState()->zone.isEmpty());
    // The retry from B with every clock valuation reaches C.
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results.front());
    EXPECT_EQ(locationsOf(*results.front()->getState()), (std::vector<std::string>{"C"}));
    EXPECT_EQ(results.front()->getPredecessor(), failures.front().get());
    EXPECT_EQ(results.front()->length(), 3u);
    clearPathList(failures);
    clearPathList(results);
    EXPECT_TRUE(failures.empty());

    // A second dead end after the retry: no candidates, nothing in the results.
    TraceRef twice(new MTSTrace({m.a, m.b, m.c, m.b}));
    PathList candidates;
    rebuildPaths(m.registry, *start, *twice, candidates, &failures, &results);
    EXPECT_TRUE(candidates.empty());
    EXPECT_TRUE(results.empty());
    // The failure list still holds the candidates of the step that was retried.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(locationsOf(*failures.front()->getState()), (std::vector<std::string>{"B"}));
    start->release();
}

// Without a result list the candidates of a retried replay are no trace.
TEST_P(DeadEnds, RetriedCandidatesWithoutAResultListAreDropped) {
    DeadEnd m(GetParam());
    SymbolicState* start = m.initial();
    TraceRef trace(new MTSTrace({m.a, m.b}));
    PathList failures;
    PathList candidates;
    rebuildPaths(m.registry, *start, *trace, candidates, &failures, nullptr);
    EXPECT_TRUE(candidates.empty());
    EXPECT_EQ(failures.size(), 1u);
    start->release();
}

// Every state the replay took goes back to the pool: a second run takes only
// states the first one returned.
TEST_P(DeadEnds, ReplaysGiveEveryStateBack) {
    DeadEnd m(GetParam());
    SymbolicState* start = m.initial();
    auto run = [&] {
        TraceRef good(new MTSTrace({m.a}));
        PathRef path = generateTrace(m.registry, *start, *good, nullptr);
        EXPECT_TRUE(path);
        TraceRef bad(new MTSTrace({m.a, m.b}));
        EXPECT_THROW(generateTrace(m.registry, *start, *bad, nullptr), Bug);
        PathList failures, results;
        generateTrace(m.registry, *start, *bad, nullptr, &failures, &results);
    };
    run();
    const size_t pooled = m.system->getPoolSize();
    run();
    EXPECT_EQ(m.system->getPoolSize(), pooled);
    start->release();
}

// The check of a reached state's trace never throws: a dead end leaves the
// candidates it was met from, a goal that no last state satisfies leaves the
// last candidates, a replay to the goal leaves nothing.
TEST_P(DeadEnds, ReplayToGoalLeavesTheEvidenceOfAFailure) {
    DeadEnd m(GetParam());
    SymbolicState* start = m.initial();
    PathList evidence;
    evidence.push_back(PathRef());  // emptied by the check

    TraceRef deadEnd(new MTSTrace({m.a, m.b}));
    EXPECT_FALSE(replayToGoal(m.registry, *start, *deadEnd, nullptr, evidence));
    ASSERT_EQ(evidence.size(), 1u);
    EXPECT_EQ(locationsOf(*evidence.front()->getState()), (std::vector<std::string>{"B"}));
    EXPECT_EQ(evidence.front()->length(), 2u);

    // After a (x >= 2) no valuation of B has x <= 1.
    TraceRef toB(new MTSTrace({m.a}));
    const ExpressionRef early = atMost(1, 1);
    EXPECT_FALSE(replayToGoal(m.registry, *start, *toB, early.get(), evidence));
    ASSERT_EQ(evidence.size(), 1u);
    EXPECT_EQ(locationsOf(*evidence.front()->getState()), (std::vector<std::string>{"B"}));

    const ExpressionRef late = atLeast(1, 3);
    PathRef path = replayToGoal(m.registry, *start, *toB, late.get(), evidence);
    ASSERT_TRUE(path);
    EXPECT_EQ(locationsOf(*path->getState()), (std::vector<std::string>{"B"}));
    EXPECT_TRUE(evidence.empty());

    // The empty trace: the start state itself.
    TraceRef empty(new MTSTrace(std::vector<Transition>{}));
    evidence.push_back(PathRef());
    EXPECT_TRUE(replayToGoal(m.registry, *start, *empty, nullptr, evidence));
    EXPECT_TRUE(evidence.empty());
    start->release();
}

INSTANTIATE_TEST_SUITE_P(Chains, DeadEnds, ::testing::Values(false, true));

TEST(TraceRegeneration, AStageTheChainNeedsMustBeRegistered) {
    struct Case {
        bool transitionChain;
        const char* removed;
    };
    for (Case c :
         {Case{false, stage::kDelayFilter}, Case{false, stage::kSuccessorFilter}, Case{true, stage::kCopyFilter},
          Case{true, stage::kTransitionFilter}, Case{true, stage::kSuccessorFilter}}) {
        SCOPED_TRACE(c.removed);
        DeadEnd m(c.transitionChain);
        m.registry.remove(c.removed);
        SymbolicState* start = m.initial();
        TraceRef trace(new MTSTrace({m.a}));
        try {
            generateTrace(m.registry, *start, *trace, nullptr);
            ADD_FAILURE() << "no Bug";
        } catch (const Bug& bug) {
            EXPECT_NE(std::string(bug.what()).find(c.removed), std::string::npos) << bug.what();
        }
        start->release();
    }
    // A stage of the wrong type is missing too: a delay filter where the
    // transition filter belongs.
    DeadEnd m(true);
    m.registry.set(stage::kTransitionFilter, m.registry.factoryOf(stage::kDelayFilter));
    SymbolicState* start = m.initial();
    TraceRef trace(new MTSTrace({m.a}));
    EXPECT_THROW(generateTrace(m.registry, *start, *trace, nullptr), Bug);
    start->release();
}

// The transition filter replays when channel priorities are declared or a
// broadcast-receiving edge has a clock guard.
TEST(TraceRegeneration, TheSystemFlagsChooseTheChain) {
    struct Case {
        bool priorities;
        bool broadcastGuard;
        bool transitionFilter;
    };
    for (Case c :
         {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}, Case{true, true, true}}) {
        DeadEnd m(false);
        m.system->flags.prioritiesDeclared = c.priorities;
        m.system->flags.broadcastClockGuard = c.broadcastGuard;
        PathList candidates;
        ReplayChain chain(m.registry, *m.system, candidates);
        EXPECT_EQ(chain.usesTransitionFilter(), c.transitionFilter) << c.priorities << c.broadcastGuard;
    }
}

// Paths own their states and their predecessors; a long chain is freed
// without recursion, and a prefix shared by two paths lives while one does.
TEST(Path, ChainsAreFreedStepByStepWhenTheLastReferenceGoes) {
    DeadEnd m(false);
    m.initial()->release();
    const size_t pooled = m.system->getPoolSize();
    const size_t n = 200000;
    PathRef last;
    for (size_t i = 0; i < n; ++i) last = PathRef(new Path(last, kEmptyTransition, m.initial()));
    EXPECT_EQ(last->length(), n);
    PathRef branch(new Path(PathRef(last->getPredecessor()), kEmptyTransition, m.initial()));
    last.reset();
    // Only the last step went; the rest is the branch's.
    EXPECT_EQ(m.system->getPoolSize(), 1u);
    EXPECT_EQ(branch->length(), n);
    EXPECT_EQ(Path::linkForward(branch.get())->getPredecessor(), nullptr);
    branch.reset();
    EXPECT_EQ(m.system->getPoolSize(), pooled + n);
}

}  // namespace
