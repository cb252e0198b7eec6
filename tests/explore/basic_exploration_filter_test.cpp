// The small exploration filters: the lazy copy filter's batches (copies,
// the source itself last, the null end of batch), the query filter cutting
// zones, the pass-through filters, and the registry entries that make them.
#include "search_testing.h"

#include "check/default_stage_factories.h"
#include "check/filter_configuration.h"
#include "explore/canonize_zone_filter.h"
#include "explore/css_passed_waiting_list.h"
#include "explore/expansion_filter.h"
#include "explore/extrapolation_filter.h"
#include "explore/lazy_copy_filter.h"
#include "explore/local_extrapolation_filter.h"
#include "explore/lu_local_extrapolation_filter.h"
#include "explore/query_filter.h"
#include "explore/statistics_collector.h"
#include "explore/successor_to_state_filter.h"
#include "pipeline/stage_names.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

namespace {

// P: A with three edges to B; clock x.
struct BatchModel : FilterModel {
    // Builds clock x and process P with three internal edges A to B, kept in edgesMade in the
    // order e1, e2, e3 so that sendBatch can take the first k of them. finish() comes last, after
    // every clock, process and edge is added.
    BatchModel() {
        system->addClock("x", 0.0, false);
        Process* p = addProcess("P", {"A", "B"});
        for (const char* name : {"e1", "e2", "e3"}) edgesMade.push_back(internal(p, "A", "B", name));
        finish();
    }
    std::vector<Edge*> edgesMade;
};

// Sends a batch of the first k edges and the end-of-state marker for source.
void sendBatch(BatchModel& m, pipeline::Sink<Successor>& filter, SymbolicState* source, size_t k) {
    // Each successor gets a one-edge transition array ended by nullptr. With k = 0 the loop sends
    // nothing and only the end-of-state marker goes out.
    for (size_t i = 0; i < k; ++i) {
        const Edge* transition[] = {m.edgesMade[i], nullptr};
        Successor s(source, transition);
        filter.put(&s);
    }
    // A successor with kEmptyTransition is what closes the batch for this source.
    Successor marker(source, kEmptyTransition);
    filter.put(&marker);
}

// Traced for k = 1: the output is "e1" then "null", both carrying the source, so distinctStates is
// 1 and no copy is made. For k = 3, e1 and e2 get copies, and the source goes out last, giving 3
// distinct states. For k = 0 nothing is emitted and the filter hands the source back to the pool.
TEST(LazyCopyFilter, BatchesGetCopiesAndTheSourceLast) {
    for (size_t k : {0u, 1u, 3u}) {
        BatchModel m;
        std::unique_ptr<LazyCopyFilter> copy(LazyCopyFilter::create());
        Recorder out(m);
        copy->connect(&out);
        SymbolicState* source = m.initial();
        const size_t pooled = m.system->getPoolSize();
        sendBatch(m, *copy, source, k);
        std::vector<std::string> expected;
        for (size_t i = 0; i < k; ++i) expected.push_back("e" + std::to_string(i + 1));
        if (k > 0) expected.push_back("null");
        EXPECT_EQ(out.texts, expected) << k;
        EXPECT_TRUE(hasNoEdge(copy->getHeld()));
        if (k == 0) {
            EXPECT_EQ(m.system->getPoolSize(), pooled + 1);  // the source went back
            continue;
        }
        EXPECT_EQ(out.entries.back().state, source);  // no copy for the last one
        EXPECT_EQ(out.distinctStates(), k);
    }
}

// With two edges the output is five entries, "null", "e1", "null", "e2", "null": a null goes out
// around each held transition. The final null still carries the source itself.
TEST(LazyCopyFilter, ReducingVariantEndsABatchAfterEveryHeldTransition) {
    BatchModel m;
    std::unique_ptr<ReducingLazyCopyFilter> copy(ReducingLazyCopyFilter::create());
    Recorder out(m);
    copy->connect(&out);
    SymbolicState* source = m.initial();
    sendBatch(m, *copy, source, 2);
    EXPECT_EQ(out.texts, (std::vector<std::string>{"null", "e1", "null", "e2", "null"}));
    EXPECT_EQ(out.entries.back().state, source);
}

// Fails at the n-th successor it receives.
class FailingSink : public pipeline::Sink<Successor> {
public:
    // failAt counts only non-null successors from 1. A null passes through, returns true and is
    // not counted.
    explicit FailingSink(int failAt) : failAt_(failAt) {}
    bool put(Successor* s) override {
        if (s == nullptr) return true;
        // On the failing successor the sink releases that state before throwing, so whatever the
        // filter handed on is not lost. Every other successor's state is kept in kept.
        if (++count_ == failAt_) {
            s->state->release();
            throw std::runtime_error("downstream fault");
        }
        kept.push_back(s->state);
        return true;
    }
    std::vector<SymbolicState*> kept;

private:
    int failAt_;
    int count_ = 0;
};

// failAt is 1, yet the first put is outside EXPECT_THROW. That means the filter hands nothing
// downstream while it only holds one successor. The second put makes it pass the held one on, so
// the sink's throw comes out of put(two). The filter must still drop its held successor as the
// exception passes through it.
TEST(LazyCopyFilter, AFaultDownstreamLeavesNothingHeld) {
    BatchModel m;
    std::unique_ptr<LazyCopyFilter> copy(LazyCopyFilter::create());
    FailingSink out(1);
    copy->connect(&out);
    SymbolicState* source = m.initial();
    const Edge* first[] = {m.edgesMade[0], nullptr};
    const Edge* second[] = {m.edgesMade[1], nullptr};
    Successor one(source, first);
    Successor two(source, second);
    copy->put(&one);
    EXPECT_THROW(copy->put(&two), std::runtime_error);
    EXPECT_TRUE(hasNoEdge(copy->getHeld()));
    source->release();  // the transition filter's, when the fault passes it
}

// A priority filter upstream ends its batches with a null successor: it
// passes on between batches; in the middle of a batch it is a fault.
TEST(LazyCopyFilter, ANullEndOfBatchPassesOnOnlyBetweenBatches) {
    // With nothing held, a null goes straight through as "null". After a one-edge batch ("e1",
    // "null") a second null is forwarded too, giving the four texts checked below.
    BatchModel m;
    std::unique_ptr<LazyCopyFilter> copy(LazyCopyFilter::create());
    Recorder out(m);
    copy->connect(&out);
    EXPECT_TRUE(copy->put(nullptr));
    EXPECT_EQ(out.texts, (std::vector<std::string>{"null"}));
    SymbolicState* source = m.initial();
    sendBatch(m, *copy, source, 1);
    EXPECT_TRUE(copy->put(nullptr));
    EXPECT_EQ(out.texts, (std::vector<std::string>{"null", "e1", "null", "null"}));

    SymbolicState* other = m.initial();
    const Edge* first[] = {m.edgesMade[0], nullptr};
    Successor one(other, first);
    // A successor is now held, so the batch is open. A null at this point throws Bug, and the held
    // successor must still be cleared.
    copy->put(&one);
    EXPECT_THROW(copy->put(nullptr), Bug);
    EXPECT_TRUE(hasNoEdge(copy->getHeld()));
    // The test releases what it owns itself: the held source, and the states the recorder
    // received.
    other->release();
    out.releaseStates();
}

// The query keeps only the part of the zone where it holds. A zone of x in [0, 4] comes out as
// x<=2. A zone of x in [3, 4] has no such part, so put returns false and the state returns to the
// pool (pool size goes up by one).
TEST(QueryFilter, PassesThePartOfTheZoneWhereTheQueryHolds) {
    BatchModel m;
    std::unique_ptr<QueryFilter> query(QueryFilter::create());
    ExpressionRef xAtMost2 = atMost(1, 2);
    pipeline::send<pipeline::keys::kExpression>(*query, xAtMost2.get());
    Recorder out(m);
    query->connect(&out);
    Successor half(stateAt(m, {"P.A"}, {}, intervalOf(2, 0, 4)), kEmptyTransition);
    EXPECT_TRUE(query->put(&half));
    ASSERT_EQ(out.entries.size(), 1u);
    EXPECT_EQ(zoneText(*out.entries[0].state), "x<=2");
    SymbolicState* outside = stateAt(m, {"P.A"}, {}, intervalOf(2, 3, 4));
    const size_t pooled = m.system->getPoolSize();
    Successor none(outside, kEmptyTransition);
    EXPECT_FALSE(query->put(&none));
    EXPECT_EQ(m.system->getPoolSize(), pooled + 1);
    EXPECT_EQ(out.entries.size(), 1u);
    // Without a query the filter is misused: the state goes back all the same.
    std::unique_ptr<QueryFilter> empty(QueryFilter::create());
    empty->connect(&out);
    Successor lost(m.initial(), kEmptyTransition);
    const size_t before = m.system->getPoolSize();
    EXPECT_THROW(empty->put(&lost), Bug);
    EXPECT_EQ(m.system->getPoolSize(), before + 1);
}

class StateSink : public pipeline::Sink<SymbolicState> {
public:
    // Returns false for every state. The conversion filter's result below is therefore the sink's
    // result, passed back unchanged.
    bool put(SymbolicState* s) override {
        states.push_back(s);
        return false;
    }
    std::vector<SymbolicState*> states;
};

// The conversion filter hands on the successor's own state pointer, not a copy. The canonize
// filter passes the same successor on, returning the Recorder's true.
TEST(PassThroughFilters, HandOnTheSuccessorOrItsState) {
    BatchModel m;
    std::unique_ptr<SuccessorToSymbolicStateFilter> toState(SuccessorToSymbolicStateFilter::create());
    StateSink states;
    toState->connect(&states);
    SymbolicState* s = m.initial();
    Successor successor(s, kEmptyTransition);
    EXPECT_FALSE(toState->put(&successor));
    EXPECT_EQ(states.states, std::vector<SymbolicState*>{s});
    std::unique_ptr<CanonizeZoneFilter> canonize(CanonizeZoneFilter::create());
    Recorder out(m);
    canonize->connect(&out);
    EXPECT_TRUE(canonize->put(&successor));
    EXPECT_EQ(out.entries.at(0).state, s);
}

// Returns false both for a stage of another class and for a null stage, since dynamic_cast of null
// yields null.
template <typename Stage>
bool isA(pipeline::Connectable* stage) {
    return dynamic_cast<Stage*>(stage) != nullptr;
}

// The three extrapolation names all make an ExtrapolationFilter. The expansion filter is then made
// twice: once with the default registry, and once after the trace-store filter entry is removed.
TEST(StageRegistry, MakesTheFiltersOfThisBuildByName) {
    FilterConfiguration registry;
    const std::vector<std::pair<const char*, bool (*)(pipeline::Connectable*)>> cases = {
        {stage::kCopyFilter, isA<LazyCopyFilter>},
        {stage::kQueryFilter, isA<QueryFilter>},
        {stage::kCanonizeFilter, isA<CanonizeZoneFilter>},
        {stage::kExtrapolationFilter, isA<ExtrapolationFilter>},
        {stage::kZoltExtrapolationFilter, isA<ExtrapolationFilter>},
        {stage::kDifferenceExtrapolationFilter, isA<ExtrapolationFilter>},
        {stage::kLocalExtrapolationFilter, isA<LocalExtrapolationFilter>},
        {stage::kLULocalExtrapolationFilter, isA<LULocalExtrapolationFilter>},
    };
    for (const auto& [name, isOfClass] : cases) {
        std::unique_ptr<pipeline::Connectable> stage(registry.create(name));
        EXPECT_TRUE(isOfClass(stage.get())) << name;
    }
    // The expansion filter makes its members through the registry.
    {
        std::unique_ptr<pipeline::Connectable> made(registry.create(stage::kExpansionFilter));
        EXPECT_TRUE(isA<ExpansionFilter>(made.get()));
    }
    registry.remove(stage::kTraceStoreFilter);
    std::unique_ptr<pipeline::Connectable> expansion(registry.create(stage::kExpansionFilter));
    EXPECT_TRUE(isA<ExpansionFilter>(expansion.get()));
}

// P: a -> c (committed) -> d; the expansion filter's registry has no
// trace-store filter and a passed/waiting list over a store of its own.
struct ExpansionModel : FilterModel {
    // Location c is committed (third argument). The registry drops the trace-store filter and
    // makes CSSPassedWaitingList for the passed/waiting list. The store is a CSS over this model's
    // system, used as the filter's color state set.
    ExpansionModel() {
        Process* p = addProcess("P", {"a", "c", "d"}, {"c"});
        internal(p, "a", "c", "ac");
        internal(p, "c", "d", "cd");
        finish();
        registry.remove(stage::kTraceStoreFilter);
        registry.set(stage::kPassedWaitingList, makeStage<CSSPassedWaitingList>);
        store = createCSS(*system, false);
    }
    // Hands the filter its settings through pipeline::send: state order 0, store, system,
    // reduction level and an optional statistics collector. Callers then connect a sink and call
    // initialise before put.
    std::unique_ptr<ExpansionFilter> prepared(int32_t reduction, StatisticsCollector* collector = nullptr) {
        std::unique_ptr<ExpansionFilter> filter(ExpansionFilter::create(&registry));
        const int32_t queue = 0;
        pipeline::send<pipeline::keys::kStateOrder>(*filter, &queue);
        pipeline::send<pipeline::keys::kColorStateSet>(*filter, store.get());
        pipeline::send<pipeline::keys::kSystem>(*filter, system.get());
        pipeline::send<pipeline::keys::kSpaceOpt>(*filter, &reduction);
        pipeline::send<pipeline::keys::kStatistics>(*filter, collector);
        return filter;
    }
    FilterConfiguration registry;
    base::ObjectRef<CSS> store;
};

// Location names of what reached the sink, "(S)" for a successor without transition.
std::vector<std::string> reachedLocations(const Recorder& out) {
    // Uses the first process's location only, which is enough since the model has one process P.
    std::vector<std::string> names;
    for (const Recorder::Entry& e : out.entries) {
        names.push_back(e.locations.at(0)->getName() + (e.transition == "null" ? "(S)" : ""));
    }
    return names;
}

// At reduction 0 the state goes on unchanged: one entry, with no transition and the same pointer.
TEST(ExpansionFilter, WithoutReductionOnlyPassesTheStateOn) {
    ExpansionModel m;
    auto filter = m.prepared(0);
    Recorder out(m);
    filter->connect(&out);
    filter->initialise();
    SymbolicState* s = m.initial();
    EXPECT_TRUE(filter->put(s));
    EXPECT_EQ(reachedLocations(out), std::vector<std::string>{"a(S)"});
    EXPECT_EQ(out.entries[0].state, s);
}

// At reduction 1, committed c is explored inside the filter and reaches the sink before the
// source's own "a(S)" entry. The inner list then holds that one state, and the collector stays
// empty.
TEST(ExpansionFilter, ExploresWhatTheReductionDropsAndKeepsStatisticsFromItsList) {
    ExpansionModel m;
    base::ObjectRef<DefaultStatisticsCollector> collector(new DefaultStatisticsCollector());
    auto filter = m.prepared(1, collector.get());
    Recorder out(m);
    filter->connect(&out);
    filter->initialise();
    filter->initialise();  // a second initialisation replaces the adapter
    EXPECT_TRUE(filter->put(m.initial()));
    // c is committed: explored inside (and accepted by the inner list); d is not.
    EXPECT_EQ(reachedLocations(out), (std::vector<std::string>{"c", "a(S)"}));
    EXPECT_EQ(filter->getInnerList()->stateCount(), 1u);
    EXPECT_EQ(collector->size(), 0u);
    // Aggressive reduction explores d as well.
    ExpansionModel aggressive;
    auto all = aggressive.prepared(2);
    Recorder allOut(aggressive);
    all->connect(&allOut);
    all->initialise();
    EXPECT_TRUE(all->put(aggressive.initial()));
    EXPECT_EQ(reachedLocations(allOut), (std::vector<std::string>{"c", "d", "a(S)"}));
}

// An ExtrapolationFilter registered as the copy filter is still accepted. With QueryFilter
// registered for both the delay and the transition filter, create throws Bug.
TEST(ExpansionFilter, MembersOfTheWrongTypeAreRefused) {
    ExpansionModel m;
    m.registry.set(stage::kCopyFilter, makeStage<ExtrapolationFilter>);
    EXPECT_NO_THROW(std::unique_ptr<ExpansionFilter>(ExpansionFilter::create(&m.registry)));
    m.registry.set(stage::kDelayFilter, makeStage<QueryFilter>);
    m.registry.set(stage::kTransitionFilter, makeStage<QueryFilter>);
    EXPECT_THROW(std::unique_ptr<ExpansionFilter>(ExpansionFilter::create(&m.registry)), Bug);
}

}  // namespace
