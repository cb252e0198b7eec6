// Inclusion-checking passed/waiting lists over the shared state store: what
// put refuses, stores and removes, the order of get, release to the passed
// list, an entry covered while it is explored, cost pruning, the convex-hull
// variant, retraction, enumeration and statistics. Each test checks the
// System's pool where states must go back.
#include "search_testing.h"

#include "explore/ch_passed_waiting_list.h"
#include "explore/statistics_collector.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

namespace {

Variable* costVariable = nullptr;
int32_t costOf(SymbolicState* s) { return costVariable->getValue(*s); }

class ListTest : public ::testing::TestWithParam<bool> {};  // compact store or not

TEST_P(ListTest, CoveredSuccessorIsRefusedAndReleasedAndTheEntryStays) {
    ListModel m;
    ListHarness h(m, CSSPassedWaitingList::create(), StateOrderKind::Queue, GetParam());
    EXPECT_TRUE(h.put(m.at("A", m.zone({{0, 5}}))));
    const size_t pooled = m.system->getPoolSize();
    EXPECT_FALSE(h.put(m.at("A", m.zone({{1, 3}}))));
    EXPECT_EQ(m.system->getPoolSize(), pooled + 1);    // taken from the pool above, given back by put
    EXPECT_FALSE(h.put(m.at("A", m.zone({{0, 5}}))));  // equal zone and key: the stored entry wins
    EXPECT_EQ(h.out.entries.size(), 1u);
    EXPECT_EQ(h.list->size(), 1u);
    // Another discrete part is not covered.
    EXPECT_TRUE(h.put(m.at("B", m.zone({{1, 3}}))));
    EXPECT_TRUE(h.put(m.at("A", m.zone({{1, 3}}), 7)));
    EXPECT_EQ(h.list->size(), 3u);
}

TEST_P(ListTest, IncludingSuccessorRemovesTheWaitingEntryWhoseElementIsSkipped) {
    ListModel m;
    ListHarness h(m, CSSPassedWaitingList::create(), StateOrderKind::Queue, GetParam());
    EXPECT_TRUE(h.put(m.at("A", m.zone({{1, 3}}))));
    EXPECT_TRUE(h.put(m.at("A", m.zone({{0, 5}}))));
    EXPECT_EQ(h.list->size(), 1u);
    EXPECT_EQ(h.store->entryCount(), 1u);
    EXPECT_EQ(h.drain(), std::vector<std::string>{"x<=5"});
    EXPECT_EQ(h.list->stateCount(), 1u);
}

TEST_P(ListTest, EmptyFederationIsRefused) {
    ListModel m;
    ListHarness h(m, CSSPassedWaitingList::create(), StateOrderKind::Queue, GetParam());
    SymbolicState* empty = m.at("A", dbm::fed_t(2));
    const size_t pooled = m.system->getPoolSize();
    EXPECT_FALSE(h.put(empty));
    EXPECT_EQ(m.system->getPoolSize(), pooled + 1);
    EXPECT_EQ(h.list->stateCount(), 0u);
    EXPECT_TRUE(h.out.entries.empty());
}

// Each zone of a successor is an entry of its own; the order decides which
// comes out first.
TEST_P(ListTest, ZonesOfOneSuccessorComeOutInTheOrdersSense) {
    for (StateOrderKind kind : {StateOrderKind::Queue, StateOrderKind::Stack}) {
        ListModel m;
        ListHarness h(m, CSSPassedWaitingList::create(), kind, GetParam());
        EXPECT_TRUE(h.put(m.at("A", m.zone({{0, 1}, {3, 4}}))));
        ASSERT_EQ(h.out.entries.size(), 1u);
        std::vector<std::string> stored;
        for (const dbm::zoneref_t& z : h.out.entries[0].zone) {
            SymbolicState* s = m.at("A", dbm::fed_t(z));
            stored.push_back(zoneText(*s));
            s->release();
        }
        ASSERT_EQ(stored.size(), 2u);
        if (kind == StateOrderKind::Stack) std::swap(stored[0], stored[1]);
        EXPECT_EQ(h.drain(), stored);
    }
}

TEST_P(ListTest, ReleaseKeepsAsPassedOrDrops) {
    ListModel m;
    ListHarness h(m, CSSPassedWaitingList::create(), StateOrderKind::Queue, GetParam());
    EXPECT_TRUE(h.put(m.at("A", m.zone({{0, 5}}), 1)));
    EXPECT_TRUE(h.put(m.at("A", m.zone({{0, 5}}), 2)));
    SymbolicState* kept = h.next(false);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(m.v->getValue(*kept), 1);
    EXPECT_EQ(h.list->size(), 1u);
    EXPECT_EQ(h.list->stateCount(), 2u);
    SymbolicState* dropped = h.next(true);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(h.list->size(), 0u);
    EXPECT_EQ(h.list->stateCount(), 1u);
    // The passed state still covers; the dropped one no longer does.
    EXPECT_FALSE(h.put(kept));
    EXPECT_TRUE(h.put(dropped));
}

// The state read back carries the store flag and trace index it was put with.
TEST_P(ListTest, ReadStateRestoresLocationsVariablesZoneAndKeyWords) {
    ListModel m;
    ListHarness h(m, CSSPassedWaitingList::create(), StateOrderKind::Queue, GetParam());
    SymbolicState* s = m.at("B", m.zone({{2, 4}}), 9);
    s->mark = 1;
    s->tag = 17;
    EXPECT_TRUE(h.put(s));
    SymbolicState* back = h.next();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getLocation(0), m.FilterModel::at("P.B"));
    EXPECT_EQ(m.v->getValue(*back), 9);
    EXPECT_EQ(zoneText(*back), "x>=2, x<=4");
    EXPECT_EQ(back->mark, 1);
    EXPECT_EQ(back->tag, 17);
    back->release();
}

// A successor may cover the very entry being explored: the entry leaves the
// store at once and release only frees its block (it must not be taken out
// of the store a second time).
TEST_P(ListTest, EntryCoveredWhileExploredIsRemovedOnce) {
    for (bool drop : {false, true}) {
        ListModel m;
        ListHarness h(m, CSSPassedWaitingList::create(), StateOrderKind::Queue, GetParam());
        EXPECT_TRUE(h.put(m.at("A", m.zone({{1, 3}}))));
        EXPECT_TRUE(h.put(m.at("B", m.zone({{1, 3}}))));
        SymbolicStateReference* reference = nullptr;
        ASSERT_TRUE(h.list->get(reference));
        EXPECT_TRUE(h.put(m.at("A", m.zone({{0, 5}}))));  // covers the current entry
        EXPECT_EQ(h.list->size(), 2u);
        reference->release(drop);
        EXPECT_EQ(h.list->size(), 2u);
        EXPECT_EQ(h.list->stateCount(), 2u);
        EXPECT_EQ(h.store->entryCount(), 2u);
        EXPECT_EQ(h.store->listCount(h.list->getPassedId()), 0);
        std::vector<std::string> rest = h.drain();
        EXPECT_EQ(rest, (std::vector<std::string>{"x>=1, x<=3", "x<=5"}));
        EXPECT_EQ(h.list->stateCount(), 2u);
    }
}

TEST_P(ListTest, MinCostRefusesAtOnceAndPrunesStoredStatesAfterThePeriod) {
    ListModel m;
    costVariable = m.v;
    ListHarness h(m, CSSPassedWaitingList::create(), StateOrderKind::Queue, GetParam());
    pipeline::send<pipeline::keys::kPruning>(*h.list, &costOf);
    for (int32_t cost : {5, 12, 10}) EXPECT_TRUE(h.put(m.at("A", m.zone({{0, 5}}), cost)));
    for (int i = 0; i < 2; ++i) h.next()->release();  // 5 and 12 passed, 10 waiting
    const int32_t bound = 10;
    pipeline::send<pipeline::keys::kMinCost>(*h.list, &bound);
    EXPECT_EQ(h.list->getPruneCountdown(), CSSPassedWaitingList::kPrunePeriod);
    const size_t pooled = m.system->getPoolSize();
    EXPECT_FALSE(h.put(m.at("B", m.zone({{0, 5}}), 11)));
    EXPECT_FALSE(h.put(m.at("B", m.zone({{0, 5}}), 10)));
    EXPECT_EQ(m.system->getPoolSize(), pooled);
    EXPECT_TRUE(h.put(m.at("B", m.zone({{0, 5}}), 9)));
    EXPECT_EQ(h.list->stateCount(), 4u);
    // The waiting states leave by get; pruning comes with the 1,001st get.
    SymbolicState* first = h.next();
    EXPECT_EQ(m.v->getValue(*first), 10);
    first->release();
    h.next()->release();
    SymbolicStateReference* reference = nullptr;
    for (int i = 3; i <= CSSPassedWaitingList::kPrunePeriod; ++i) EXPECT_FALSE(h.list->get(reference));
    EXPECT_EQ(h.list->stateCount(), 4u);
    EXPECT_FALSE(h.list->get(reference));
    EXPECT_EQ(h.list->stateCount(), 2u);  // costs 5 and 9 stay
    EXPECT_EQ(h.list->getPruneCountdown(), -1);
}

TEST_P(ListTest, MinCostWithoutBoundSchedulesNoPruning) {
    ListModel m;
    ListHarness h(m, CSSPassedWaitingList::create(), StateOrderKind::Queue, GetParam());
    const int32_t none = CSSPassedWaitingList::kNoBound;
    pipeline::send<pipeline::keys::kMinCost>(*h.list, &none);
    EXPECT_EQ(h.list->getPruneCountdown(), -1);
    EXPECT_EQ(h.list->getCostBound(), none);
}

INSTANTIATE_TEST_SUITE_P(Stores, ListTest, ::testing::Values(false, true));

TEST(ConvexHullList, KeepsOneHullPerDiscreteState) {
    ListModel m;
    ListHarness h(m, CHPassedWaitingList::create(), StateOrderKind::Queue);
    EXPECT_TRUE(h.put(m.at("A", m.zone({{0, 1}}))));
    EXPECT_TRUE(h.put(m.at("A", m.zone({{2, 3}}))));
    EXPECT_EQ(h.list->size(), 1u);
    EXPECT_EQ(h.store->entryCount(), 1u);
    EXPECT_EQ(zoneText(*h.out.entries[1].state), "x<=3");
    // A union is stored as its hull; a covered one is refused.
    EXPECT_TRUE(h.put(m.at("B", m.zone({{0, 1}, {4, 5}}))));
    const size_t pooled = m.system->getPoolSize();
    EXPECT_FALSE(h.put(m.at("A", m.zone({{1, 2}}))));
    EXPECT_EQ(m.system->getPoolSize(), pooled + 1);
    EXPECT_EQ(h.drain(), (std::vector<std::string>{"x<=3", "x<=5"}));
}

TEST(ConvexHullList, GrownHullOfAnExploredStateIsExploredAgain) {
    ListModel m;
    ListHarness h(m, CHPassedWaitingList::create(), StateOrderKind::Queue);
    EXPECT_TRUE(h.put(m.at("A", m.zone({{0, 1}}))));
    EXPECT_EQ(h.drain(), std::vector<std::string>{"x<=1"});
    EXPECT_TRUE(h.put(m.at("A", m.zone({{2, 3}}))));
    EXPECT_EQ(h.list->stateCount(), 1u);
    EXPECT_EQ(h.drain(), std::vector<std::string>{"x<=3"});
}

// An exact part keeps its zones apart, with inclusion checking, while other
// discrete states are still joined into a hull; the keys name discrete
// states (locations and variables), not zones.
TEST(ConvexHullList, ExactPartsKeepTheirZones) {
    ListModel m;
    ListHarness h(m, CHPassedWaitingList::create(), StateOrderKind::Queue);
    auto* list = static_cast<CHPassedWaitingList*>(h.list.get());
    SymbolicState* probe = m.at("A", m.zone({{4, 5}}));
    SymbolicState* other = m.at("A", m.zone({{0, 1}}), 1);
    const uint64_t key = list->exactKey(*probe);
    EXPECT_NE(list->exactKey(*other), key);
    probe->release();
    other->release();
    list->keepExact({key});
    EXPECT_EQ(list->exactParts().size(), 1u);
    EXPECT_TRUE(h.put(m.at("A", m.zone({{0, 1}}))));
    EXPECT_TRUE(h.put(m.at("A", m.zone({{2, 3}}))));
    EXPECT_FALSE(h.put(m.at("A", m.zone({{2, 3}}))));  // covered, as in the exact list
    EXPECT_TRUE(h.put(m.at("A", m.zone({{0, 1}}), 1)));
    EXPECT_TRUE(h.put(m.at("A", m.zone({{2, 3}}), 1)));
    EXPECT_EQ(h.drain(), (std::vector<std::string>{"x<=1", "x>=2, x<=3", "x<=3"}));
}

// The priority function reaches the order through the list; a successor of
// two zones is queued zone by zone with the successor's priority.
TEST(ListOrder, PriorityOrderTakesTheFunctionSentToTheList) {
    ListModel m;
    costVariable = m.v;
    ListHarness h(m, CSSPassedWaitingList::create(), StateOrderKind::Priority);
    pipeline::send<pipeline::keys::kPriorityFunction>(*h.list, &costOf);
    EXPECT_TRUE(h.put(m.at("A", m.zone({{0, 1}}), 5)));
    EXPECT_TRUE(h.put(m.at("A", m.zone({{0, 1}, {3, 4}}), 1)));
    EXPECT_TRUE(h.put(m.at("B", m.zone({{0, 1}}), 3)));
    std::vector<int32_t> values;
    while (SymbolicState* s = h.next()) {
        values.push_back(m.v->getValue(*s));
        s->release();
    }
    EXPECT_EQ(values, (std::vector<int32_t>{1, 1, 3, 5}));
}

// Retracted zones replace the stored entry and are all explored again, each
// with the state's trace index and store flag 1.
TEST(ListRetraction, RetractedZonesAreQueuedAndExplored) {
    ListModel m;
    ListHarness h(m, CSSPassedWaitingList::create(), StateOrderKind::Queue);
    EXPECT_TRUE(h.put(m.at("A", m.zone({{0, 5}}))));
    h.next()->release();  // explored: now passed
    SymbolicState* retracted = m.at("A", m.zone({{0, 1}, {3, 4}}));
    retracted->tag = 4;
    h.list->retractZones(*retracted);
    EXPECT_EQ(h.list->size(), 2u);
    EXPECT_EQ(h.list->stateCount(), 2u);
    std::vector<std::string> zones;
    while (SymbolicState* s = h.next()) {
        zones.push_back(zoneText(*s));
        EXPECT_EQ(s->tag, 4);
        EXPECT_EQ(s->mark, 1);
        s->release();
    }
    std::sort(zones.begin(), zones.end());
    EXPECT_EQ(zones, (std::vector<std::string>{"x<=1", "x>=3, x<=4"}));
    // Without a stored entry nothing happens; retractEntry removes the entry.
    SymbolicState* other = m.at("B", m.zone({{0, 1}}));
    h.list->retractZones(*other);
    EXPECT_EQ(h.list->stateCount(), 2u);
    h.list->retractEntry(*retracted);
    EXPECT_EQ(h.list->stateCount(), 1u);
    other->release();
    retracted->release();
}

TEST(ListEnumeration, SeesPassedAndWaitingStatesOfItsOwnLists) {
    ListModel m;
    ListHarness h(m, CSSPassedWaitingList::create(), StateOrderKind::Queue);
    ListHarness other(m, CSSPassedWaitingList::create(), StateOrderKind::Queue);
    EXPECT_TRUE(h.put(m.at("A", m.zone({{0, 1}}), 1)));
    EXPECT_TRUE(h.put(m.at("A", m.zone({{0, 1}}), 2)));
    EXPECT_TRUE(other.put(m.at("A", m.zone({{0, 1}}), 3)));
    h.next()->release();
    std::unique_ptr<pipeline::Source<SymbolicStateReference*>> walk(h.list->enumerate());
    ASSERT_NE(walk, nullptr);
    std::vector<int32_t> values;
    SymbolicStateReference* reference = nullptr;
    SymbolicState* s = m.system->takeState();
    while (walk->get(reference)) {
        reference->readState(*s);
        values.push_back(m.v->getValue(*s));
        reference->release(true);  // does nothing for an enumeration
    }
    s->release();
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(h.list->stateCount(), 2u);
}

TEST(ListStatistics, SizeAndLoadAreRegisteredAndAnswered) {
    ListModel m;
    ListHarness h(m, CSSPassedWaitingList::create(), StateOrderKind::Queue);
    base::ObjectRef<DefaultStatisticsCollector> collector(new DefaultStatisticsCollector());
    pipeline::send<pipeline::keys::kStatistics>(*h.list, collector.get());
    EXPECT_TRUE(h.put(m.at("A", m.zone({{0, 1}}))));
    EXPECT_TRUE(h.put(m.at("B", m.zone({{0, 1}}))));
    h.next()->release();
    const StatisticDescriptor* stored = collector->find("Size");
    const StatisticDescriptor* load = collector->find("Load");
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(stored->group, "Passed/Waiting set");
    EXPECT_EQ(stored->provider->statistic(stored->id), 2);
    EXPECT_EQ(load->provider->statistic(load->id), 1);
    EXPECT_THROW(h.list->statistic(3), Bug);
    h.list.reset();
    EXPECT_EQ(collector->size(), 0u);
}

TEST(ListConfiguration, NewStoreOrOrderForgetsTheStatesAndAMissingOrderIsAFault) {
    ListModel m;
    ListHarness h(m, CSSPassedWaitingList::create(), StateOrderKind::Queue);
    EXPECT_TRUE(h.put(m.at("A", m.zone({{0, 1}}))));
    const int32_t stack = static_cast<int32_t>(StateOrderKind::Stack);
    pipeline::send<pipeline::keys::kStateOrder>(*h.list, &stack);
    EXPECT_EQ(h.list->stateCount(), 0u);
    EXPECT_EQ(h.store->entryCount(), 0u);
    EXPECT_TRUE(h.put(m.at("A", m.zone({{0, 1}}))));
    base::ObjectRef<CSS> fresh = createCSS(*m.system, false);
    pipeline::send<pipeline::keys::kColorStateSet>(*h.list, fresh.get());
    EXPECT_EQ(h.store->entryCount(), 0u);
    EXPECT_EQ(h.list->stateCount(), 0u);
    const int32_t unknown = 7;
    pipeline::send<pipeline::keys::kStateOrder>(*h.list, &unknown);
    EXPECT_EQ(h.list->getOrder(), nullptr);
    SymbolicState* s = m.at("A", m.zone({{0, 1}}));
    const size_t pooled = m.system->getPoolSize();
    EXPECT_THROW(h.put(s), Bug);  // an internal fault: the state is still the caller's
    EXPECT_EQ(m.system->getPoolSize(), pooled);
    s->release();
}

}  // namespace
