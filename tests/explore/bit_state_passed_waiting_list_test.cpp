// Bit-state hashing passed/waiting list: waiting zones are stored exactly,
// explored zones only set a bit; the table size, skipped zones, dropped
// states, statistics, and whole searches that reach the same states as the
// exact list when the table is large enough.
#include "search_testing.h"

#include "explore/bit_state_passed_waiting_list.h"
#include "explore/statistics_collector.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

namespace {

using BitHarness = BasicListHarness<CSSBitStateHashingPassedWaitingList>;

using BitModel = ListModel;

std::function<void(CSSBitStateHashingPassedWaitingList&)> passedSize(int32_t k) {
    return [k](CSSBitStateHashingPassedWaitingList& list) { pipeline::send<pipeline::keys::kPassedSize>(list, &k); };
}

TEST(BitStateList, TableSizeFollowsThePassedSize) {
    struct Case {
        int32_t sent;
        int32_t exponent;
        uint64_t words;
    };
    const Case cases[] = {{3, 5, 1}, {0, 5, 1}, {5, 5, 1}, {12, 12, 128}, {20, 20, 32768}};
    for (const Case& c : cases) {
        BitModel m;
        BitHarness h(m, CSSBitStateHashingPassedWaitingList::create(), StateOrderKind::Queue, false,
                     passedSize(c.sent));
        EXPECT_EQ(h.list->table().exponent(), c.exponent) << c.sent;
        EXPECT_EQ(h.list->table().wordCount(), c.words) << c.sent;
        EXPECT_TRUE(h.list->table().allocated());
    }
    BitModel m;
    BitHarness h(m, CSSBitStateHashingPassedWaitingList::create(), StateOrderKind::Queue, false, passedSize(10));
    const int32_t outside = 33;
    EXPECT_THROW(pipeline::send<pipeline::keys::kPassedSize>(*h.list, &outside), Bug);
}

// An explored zone sets its bit: an equal state put again is queued (put does
// not look at the bits) but skipped by get, and counts as waiting until
// clearStates. The same size keeps the table and its bits; a new one frees
// it until initialise.
TEST(BitStateList, ExploredZoneHidesAnEqualStateLater) {
    BitModel m;
    BitHarness h(m, CSSBitStateHashingPassedWaitingList::create(), StateOrderKind::Queue, false, passedSize(16));
    EXPECT_TRUE(h.put(m.at("A", zoneOf(2, {{0, 5}}))));
    SymbolicState* s = h.next();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(zoneText(*s), "x<=5");
    s->release();
    EXPECT_EQ(h.list->size(), 0u);
    EXPECT_EQ(h.store->entryCount(), 0u);  // explored states leave the store
    EXPECT_TRUE(h.put(m.at("A", zoneOf(2, {{0, 5}}))));
    EXPECT_EQ(h.out.entries.size(), 2u);
    const int32_t same = 16;
    pipeline::send<pipeline::keys::kPassedSize>(*h.list, &same);
    EXPECT_EQ(h.next(), nullptr);
    EXPECT_EQ(h.list->size(), 1u);
    EXPECT_EQ(h.list->statistic(1), 1);
    h.list->clearStates();
    EXPECT_EQ(h.list->size(), 0u);
    EXPECT_EQ(h.store->entryCount(), 0u);
    // clearStates cleared the bits: the state is explored again.
    EXPECT_TRUE(h.put(m.at("A", zoneOf(2, {{0, 5}}))));
    SymbolicState* again = h.next();
    ASSERT_NE(again, nullptr);
    again->release();
    const int32_t other = 17;
    pipeline::send<pipeline::keys::kPassedSize>(*h.list, &other);
    EXPECT_FALSE(h.list->table().allocated());
    h.list->initialise();
    EXPECT_TRUE(h.list->table().allocated());
}

TEST(BitStateList, DroppedStateSetsNoBit) {
    BitModel m;
    BitHarness h(m, CSSBitStateHashingPassedWaitingList::create(), StateOrderKind::Stack, false, passedSize(16));
    EXPECT_TRUE(h.put(m.at("B", zoneOf(2, {{1, 2}}), 4)));
    SymbolicState* s = h.next(true);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(m.v->getValue(*s), 4);
    s->release();
    EXPECT_TRUE(h.put(m.at("B", zoneOf(2, {{1, 2}}), 4)));
    SymbolicState* again = h.next();
    ASSERT_NE(again, nullptr);
    again->release();
}

// Two zones of one successor are two entries with a bit each; waiting
// entries cover later states as in the exact list.
TEST(BitStateList, ZonesAreEntriesOfTheirOwnAndWaitingEntriesCover) {
    BitModel m;
    BitHarness h(m, CSSBitStateHashingPassedWaitingList::create(), StateOrderKind::Queue, false, passedSize(16));
    EXPECT_TRUE(h.put(m.at("A", zoneOf(2, {{0, 1}, {3, 4}}))));
    EXPECT_EQ(h.list->size(), 2u);
    SymbolicState* covered = m.at("A", zoneOf(2, {{3, 4}}));
    const size_t pooled = m.system->getPoolSize();
    EXPECT_FALSE(h.put(covered));
    EXPECT_EQ(m.system->getPoolSize(), pooled + 1);
    std::vector<std::string> zones = h.drain();
    std::sort(zones.begin(), zones.end());
    EXPECT_EQ(zones, (std::vector<std::string>{"x<=1", "x>=3, x<=4"}));
    // Both bits are set now.
    EXPECT_TRUE(h.put(m.at("A", zoneOf(2, {{0, 1}, {3, 4}}))));
    EXPECT_EQ(h.next(), nullptr);
    EXPECT_EQ(h.list->enumerate(), nullptr);
    EXPECT_EQ(h.list->stateCount(), 0u);
}

// A waiting zone hands back the trace index of the state it came from, also
// when the state read into had another one: the successors of an explored
// state must name its record of the trace store.
TEST(BitStateList, ReadStateGivesBackTheTraceIndex) {
    BitModel m;
    BitHarness h(m, CSSBitStateHashingPassedWaitingList::create(), StateOrderKind::Queue, false, passedSize(16));
    SymbolicState* split = m.at("A", zoneOf(2, {{0, 1}, {3, 4}}));
    split->tag = 7;
    EXPECT_TRUE(h.put(split));
    SymbolicState* single = m.at("B", zoneOf(2, {{1, 2}}));
    single->tag = 9;
    EXPECT_TRUE(h.put(single));
    std::vector<int32_t> tags;
    for (;;) {
        SymbolicStateReference* reference = nullptr;
        if (!h.list->get(reference)) break;
        SymbolicState* s = m.system->takeState();
        s->tag = 42;
        reference->readState(*s);
        reference->release(false);
        tags.push_back(s->tag);
        s->release();
    }
    EXPECT_EQ(tags, (std::vector<int32_t>{7, 7, 9}));
}

TEST(BitStateList, StatisticsAndCostBound) {
    BitModel m;
    BitHarness h(m, CSSBitStateHashingPassedWaitingList::create(), StateOrderKind::Queue, false, passedSize(10));
    base::ObjectRef<DefaultStatisticsCollector> collector(new DefaultStatisticsCollector());
    pipeline::send<pipeline::keys::kStatistics>(*h.list, collector.get());
    pipeline::send<pipeline::keys::kStatistics>(*h.list, collector.get());
    EXPECT_EQ(collector->size(), 1u);
    ASSERT_NE(collector->find("Load"), nullptr);
    EXPECT_EQ(collector->find("Load")->id, 1);
    EXPECT_THROW(h.list->statistic(2), Bug);
    static Variable* value = nullptr;
    value = m.v;
    pipeline::send<pipeline::keys::kPruning>(*h.list, [](SymbolicState* s) { return value->getValue(*s); });
    const int32_t bound = 10;
    pipeline::send<pipeline::keys::kMinCost>(*h.list, &bound);
    SymbolicState* expensive = m.at("A", zoneOf(2, {{0, 1}}), 10);
    const size_t pooled = m.system->getPoolSize();
    EXPECT_FALSE(h.put(expensive));
    EXPECT_EQ(m.system->getPoolSize(), pooled + 1);
    EXPECT_TRUE(h.put(m.at("A", zoneOf(2, {{0, 1}}), 9)));
    EXPECT_EQ(collector->find("Load")->provider->statistic(1), 1);
    h.list.reset();
    EXPECT_EQ(collector->find("Load"), nullptr);
}

// With a table large enough not to collide on these models, the bit-state
// search reaches exactly the states of the exact list (and of the explicit
// enumeration); a state accepted again after it was explored is skipped.
TEST(BitStateList, SearchReachesTheSameStatesAsTheExactList) {
    const auto configure = [](PassedWaitingList& list) {
        const int32_t k = 24;
        pipeline::send<pipeline::keys::kPassedSize>(list, &k);
    };
    for (StateOrderKind order : {StateOrderKind::Queue, StateOrderKind::Stack}) {
        UntimedModel a;
        SearchRun exact(a, CSSPassedWaitingList::create(), order, {a.v, a.w, a.u});
        UntimedModel b;
        SearchRun bits(b, CSSBitStateHashingPassedWaitingList::create(), order, {b.v, b.w, b.u}, configure);
        EXPECT_EQ(bits.reached(), untimedReference());
        EXPECT_EQ(bits.reached(), exact.reached());
        EXPECT_EQ(bits.explored, exact.explored);
        TimedModel c;
        SearchRun timedExact(c, CSSPassedWaitingList::create(), order, {});
        TimedModel d;
        SearchRun timedBits(d, CSSBitStateHashingPassedWaitingList::create(), order, {}, configure);
        EXPECT_EQ(timedBits.reached(), timedExact.reached());
        EXPECT_EQ(timedBits.reached(), (std::set<std::string>{"A [x<=4]", "B [x<=2]", "C [x>=2]"}));
    }
}

// A tiny table (32 bits) may hide states, never invent them.
TEST(BitStateList, TinyTableReachesASubset) {
    const auto configure = [](PassedWaitingList& list) {
        const int32_t k = 5;
        pipeline::send<pipeline::keys::kPassedSize>(list, &k);
    };
    UntimedModel m;
    SearchRun bits(m, CSSBitStateHashingPassedWaitingList::create(), StateOrderKind::Queue, {m.v, m.w, m.u}, configure);
    const std::set<std::string> all = untimedReference();
    for (const std::string& s : bits.reached()) EXPECT_TRUE(all.count(s) != 0) << s;
    EXPECT_FALSE(bits.reached().empty());
}

TEST(BitStateList, UseWithoutStoreOrOrderIsABug) {
    std::unique_ptr<CSSBitStateHashingPassedWaitingList> list(CSSBitStateHashingPassedWaitingList::create());
    SymbolicStateReference* reference = nullptr;
    EXPECT_THROW(list->get(reference), Bug);
}

}  // namespace
