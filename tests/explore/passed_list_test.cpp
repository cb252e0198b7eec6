// Passed lists: what put lets through, what insert remembers, for the
// bit-state, inclusion-checking and convex-hull variants; the pool shows that
// every refused state went back.
#include "search_testing.h"

#include "explore/bit_state_passed_list.h"
#include "explore/css_passed_list.h"
#include "explore/waiting_stack.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

namespace {

// ListModel with states given by their clock intervals.
struct PassedModel : ListModel {
    SymbolicState* at(const std::string& location, std::vector<std::pair<int32_t, int32_t>> intervals,
                      int32_t value = 0) {
        return ListModel::at(location, zone(std::move(intervals)), value);
    }
};

// A passed list wired to a store (CSS variants) or a table (bit-state), with
// a recorder behind it.
template <typename List>
struct PassedHarness {
    explicit PassedHarness(PassedModel& model) : m(model), list(List::create()), out(model) {
        pipeline::send<pipeline::keys::kColorStateSet>(*list, store.get());
        const int32_t k = 16;
        pipeline::send<pipeline::keys::kPassedSize>(*list, &k);
        list->initialise();
        list->connect(&out);
    }
    // put; answers the zone passed on ("-" when refused).
    std::string put(SymbolicState* s) {
        Successor successor(s, kEmptyTransition);
        if (!list->put(&successor)) return "-";
        return zoneText(*out.entries.back().state);
    }
    void insert(SymbolicState* s) {
        list->insert(s);
        s->release();
    }

    PassedModel& m;
    base::ObjectRef<CSS> store = createCSS(*m.system, false);
    std::unique_ptr<List> list;
    Recorder out;
};

TEST(BitStatePassedList, PutDropsZonesWhoseBitIsSet) {
    PassedModel m;
    PassedHarness<BitStatePassedList> h(m);
    EXPECT_EQ(h.list->table().exponent(), 16);
    EXPECT_EQ(h.put(m.at("A", {{0, 1}, {3, 4}})), "(x<=1) or (x>=3, x<=4)");  // nothing inserted yet
    h.insert(m.at("A", {{0, 1}, {6, 7}}));
    EXPECT_EQ(h.put(m.at("A", {{0, 1}, {3, 4}})), "x>=3, x<=4");
    SymbolicState* hidden = m.at("A", {{6, 7}});
    const size_t pooled = m.system->getPoolSize();
    EXPECT_EQ(h.put(hidden), "-");
    EXPECT_EQ(m.system->getPoolSize(), pooled + 1);
    EXPECT_EQ(h.put(m.at("A", {{6, 7}}, 1)), "x>=6, x<=7");  // another discrete part
    h.list->clearAll();
    EXPECT_EQ(h.put(m.at("A", {{6, 7}})), "x>=6, x<=7");
}

TEST(CSSPassedList, PutPassesOnlyWhatIsNotCoveredAndStoresNothing) {
    PassedModel m;
    PassedHarness<CSSPassedList> h(m);
    h.insert(m.at("A", {{0, 5}}));
    EXPECT_EQ(h.list->count(), 1u);
    SymbolicState* covered = m.at("A", {{1, 3}});
    const size_t pooled = m.system->getPoolSize();
    EXPECT_EQ(h.put(covered), "-");
    EXPECT_EQ(m.system->getPoolSize(), pooled + 1);
    EXPECT_EQ(h.put(m.at("A", {{1, 3}, {7, 8}})), "x>=7, x<=8");
    EXPECT_EQ(h.put(m.at("B", {{1, 3}})), "x>=1, x<=3");
    EXPECT_EQ(h.put(m.at("A", {{0, 9}})), "x<=9");
    EXPECT_EQ(h.list->count(), 1u);  // put removes and stores nothing
    // A second insert of the same state adds nothing; a larger one replaces.
    h.insert(m.at("A", {{0, 5}}));
    EXPECT_EQ(h.list->count(), 1u);
    h.insert(m.at("A", {{0, 9}}));
    EXPECT_EQ(h.list->count(), 1u);
    EXPECT_EQ(h.put(m.at("A", {{6, 8}})), "-");
    h.list->clearAll();
    EXPECT_EQ(h.list->count(), 0u);
    EXPECT_EQ(h.store->entryCount(), 0u);
}

TEST(CSSPassedList, ANewStoreForgetsTheOldOne) {
    PassedModel m;
    PassedHarness<CSSPassedList> h(m);
    h.insert(m.at("A", {{0, 5}}));
    base::ObjectRef<CSS> other = createCSS(*m.system, true);
    pipeline::send<pipeline::keys::kColorStateSet>(*h.list, other.get());
    EXPECT_EQ(h.store->entryCount(), 0u);
    EXPECT_EQ(h.put(m.at("A", {{1, 3}})), "x>=1, x<=3");
    std::unique_ptr<CSSPassedList> bare(CSSPassedList::create());
    SymbolicState* s = m.at("A", {{1, 3}});
    EXPECT_THROW(bare->insert(s), Bug);
    s->release();
}

TEST(CHPassedList, InsertKeepsOneHullPerDiscreteState) {
    PassedModel m;
    PassedHarness<CHPassedList> h(m);
    h.insert(m.at("A", {{0, 1}}));
    h.insert(m.at("A", {{2, 3}}));
    EXPECT_EQ(h.list->count(), 1u);
    EXPECT_EQ(h.put(m.at("A", {{1, 2}})), "-");  // inside the hull x <= 3
    // Overlapping neither way: passed on as the hull with the entry.
    EXPECT_EQ(h.put(m.at("A", {{2, 5}})), "x<=5");
    EXPECT_EQ(h.list->count(), 1u);  // put changes no entry
    h.insert(m.at("A", {{0, 9}}));
    EXPECT_EQ(h.list->count(), 1u);
    EXPECT_EQ(h.put(m.at("A", {{4, 8}})), "-");
    h.insert(m.at("A", {{4, 8}}));  // covered: nothing changes
    EXPECT_EQ(h.list->count(), 1u);
}

// Depth first, as the liveness checker runs: successors pass the passed list
// into the waiting stack; a state taken off the stack is inserted, recorded
// and expanded.
template <typename List>
std::set<std::string> depthFirst(UntimedModel& m) {
    std::unique_ptr<TransitionFilter> transitions(TransitionFilter::create());
    std::unique_ptr<LazyCopyFilter> copies(LazyCopyFilter::create());
    std::unique_ptr<SuccessorFilter> successors(SuccessorFilter::create());
    std::unique_ptr<DelayFilter> delay(DelayFilter::create());
    std::unique_ptr<List> passed(List::create());
    WaitingStack stack;
    base::ObjectRef<CSS> store = createCSS(*m.system, false);
    pipeline::send<pipeline::keys::kColorStateSet>(*passed, store.get());
    for (pipeline::Connectable* c : std::initializer_list<pipeline::Connectable*>{
             transitions.get(), copies.get(), successors.get(), delay.get(), passed.get()}) {
        pipeline::send<pipeline::keys::kSystem>(*c, m.system.get());
        c->initialise();
    }
    transitions->connect(copies.get());
    copies->connect(successors.get());
    successors->connect(delay.get());
    delay->connect(passed.get());
    passed->connect(&stack);
    // The stack keeps no start record: the initial state (untimed, so no
    // delay is needed) is expanded first by hand.
    Visits visits({m.v, m.w, m.u});
    Successor next(m.initial(), kEmptyTransition);
    next.state->mark = 1;
    do {
        passed->insert(next.state);
        Successor record(next.state->copy(), next.transition);
        visits.put(&record);
        transitions->put(next.state);
    } while (stack.get(next));
    return {visits.texts.begin(), visits.texts.end()};
}

TEST(PassedListSearch, DepthFirstReachesTheEnumeratedStates) {
    const std::set<std::string> expected = untimedReference();
    UntimedModel a;
    EXPECT_EQ(depthFirst<CSSPassedList>(a), expected);
    UntimedModel b;
    EXPECT_EQ(depthFirst<CHPassedList>(b), expected);
    UntimedModel c;
    EXPECT_EQ(depthFirst<BitStatePassedList>(c), expected);
}

}  // namespace
