// Whole symbolic searches: transition filter, lazy copy, successor filter,
// delay filter, extrapolation and a passed/waiting list, driven the way the
// reachability check drives them (get, read, explore, release). The states
// the list accepts are compared with an explicit enumeration of the discrete
// part of an untimed model and with the zone graph of a small timed model
// worked out by hand; two runs of one search visit the same states in the
// same order.
#include "search_testing.h"

#include "explore/ch_passed_waiting_list.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(ExplorationSearch, UntimedModelReachesExactlyTheEnumeratedDiscreteStates) {
    const std::set<std::string> expected = untimedReference();
    ASSERT_EQ(expected.size(), 12u);
    for (StateOrderKind order : {StateOrderKind::Queue, StateOrderKind::Stack}) {
        UntimedModel m;
        SearchRun run(m, CSSPassedWaitingList::create(), order, {m.v, m.w, m.u});
        EXPECT_EQ(run.reached(), expected);
        EXPECT_EQ(run.visits.texts.size(), expected.size());  // each accepted once
        EXPECT_EQ(run.list->stateCount(), expected.size());
        EXPECT_EQ(run.list->size(), 0u);
    }
}

TEST(ExplorationSearch, TimedModelReachesTheHandComputedZoneGraph) {
    const std::set<std::string> expected = {"A [x<=4]", "B [x<=2]", "C [x>=2]"};
    for (bool hull : {false, true}) {
        TimedModel m;
        SearchRun run(m, hull ? CHPassedWaitingList::create() : CSSPassedWaitingList::create(), StateOrderKind::Queue,
                      {});
        EXPECT_EQ(run.reached(), expected) << hull;
        EXPECT_EQ(run.visits.texts.size(), 3u);
    }
}

TEST(ExplorationSearch, EveryRunVisitsTheSameStatesInTheSameOrder) {
    for (StateOrderKind order : {StateOrderKind::Queue, StateOrderKind::Stack}) {
        std::vector<std::string> first;
        for (int round = 0; round < 3; ++round) {
            UntimedModel m;
            SearchRun run(m, CSSPassedWaitingList::create(), order, {m.v, m.w, m.u});
            if (round == 0) {
                first = run.visits.texts;
            } else {
                EXPECT_EQ(run.visits.texts, first);
            }
        }
        TimedModel a;
        TimedModel b;
        EXPECT_EQ(SearchRun(a, CSSPassedWaitingList::create(), order, {}).visits.texts,
                  SearchRun(b, CSSPassedWaitingList::create(), order, {}).visits.texts);
    }
}

}  // namespace
