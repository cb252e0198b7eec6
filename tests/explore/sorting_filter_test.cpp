// Sorting filters: the order in which the successors of one expansion leave,
// as a table of costs and seeds; the tie-breakers and the shuffle are
// replayed from the same lrand48 seed as an independent reference.
#include "filter_testing.h"

#include "explore/sorting_filter.h"
#include "pipeline/observable_filter.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace {

struct SortModel : FilterModel {
    SortModel() {
        cost = system->addStateVariable("cost", 0, 100, 0, false);
        Process* p = addProcess("P", {"a"});
        for (int i = 0; i < 8; ++i) edges8.push_back(internal(p, "a", "a", "e" + std::to_string(i)));
        finish();
    }
    Variable* cost;
    std::vector<Edge*> edges8;
};

Variable* gCost = nullptr;
int32_t stateCost(SymbolicState* s) { return gCost->getValue(*s); }

// Puts one successor per cost (transition e<i>, state with that cost) into
// the filter, then ends the expansion with result; answers the transitions
// passed on, in order, and what after answered.
std::pair<std::vector<std::string>, bool> expand(SortModel& m, SortingFilter& filter, const std::vector<int32_t>& costs,
                                                 bool result) {
    Recorder out(m);
    filter.connect(&out);
    for (size_t i = 0; i < costs.size(); ++i) {
        SymbolicState* s = m.initial();
        m.cost->setValue(*s, costs[i]);
        const Edge* t[] = {m.edges8[i], nullptr};
        Successor successor(s, t);
        EXPECT_TRUE(filter.put(&successor));
    }
    EXPECT_TRUE(out.texts.empty());  // nothing leaves before the expansion ends
    const bool answer = filter.after(result);
    return {out.texts, answer};
}

TEST(CostSortingFilter, LargestCostFirstTiesByDrawnNumbers) {
    struct Case {
        std::vector<int32_t> costs;
        long seed;
    };
    const Case cases[] = {
        {{}, 1}, {{7}, 1}, {{3, 1, 2}, 1}, {{1, 2, 3, 4}, 9}, {{5, 5, 5, 5, 5}, 3}, {{2, 0, 2, 0, 1, 1}, 42},
    };
    for (const Case& c : cases) {
        SortModel m;
        gCost = m.cost;
        std::unique_ptr<CostSortingFilter> filter(CostSortingFilter::create());
        pipeline::send<pipeline::keys::kPruning>(*filter, &stateCost);
        // Reference: the tie-breakers drawn in arrival order, then sorted by
        // (cost, tie-breaker) and passed on from the largest.
        srand48(c.seed);
        std::vector<std::pair<std::pair<int32_t, long>, std::string>> reference;
        for (size_t i = 0; i < c.costs.size(); ++i) {
            reference.push_back({{c.costs[i], lrand48()}, "e" + std::to_string(i)});
        }
        std::sort(reference.rbegin(), reference.rend());
        std::vector<std::string> expected;
        for (const auto& r : reference) expected.push_back(r.second);
        srand48(c.seed);
        const auto [texts, answer] = expand(m, *filter, c.costs, false);
        EXPECT_EQ(texts, expected) << c.costs.size();
        EXPECT_FALSE(answer);  // the observed result
        EXPECT_EQ(filter->buffered(), 0u);
    }
}

TEST(CostSortingFilter, DistinctCostsLeaveCheapestLast) {
    SortModel m;
    gCost = m.cost;
    std::unique_ptr<CostSortingFilter> filter(CostSortingFilter::create());
    pipeline::send<pipeline::keys::kPruning>(*filter, &stateCost);
    const auto [texts, answer] = expand(m, *filter, {4, 9, 1, 6}, true);
    EXPECT_EQ(texts, (std::vector<std::string>{"e1", "e3", "e0", "e2"}));
    EXPECT_TRUE(answer);
    std::unique_ptr<CostSortingFilter> bare(CostSortingFilter::create());
    SymbolicState* s = m.initial();
    Successor successor(s, kEmptyTransition);
    const size_t pooled = m.system->getPoolSize();
    EXPECT_THROW(bare->put(&successor), Bug);
    EXPECT_EQ(m.system->getPoolSize(), pooled + 1);
}

TEST(RandomSortingFilter, ShuffleFollowsTheDrawnNumbers) {
    struct Case {
        size_t n;
        long seed;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {2, 5}, {5, 7}, {8, 11}};
    for (const Case& c : cases) {
        SortModel m;
        std::unique_ptr<RandomSortingFilter> filter(RandomSortingFilter::create());
        srand48(c.seed);
        std::vector<size_t> order(c.n);
        std::iota(order.begin(), order.end(), 0);
        for (size_t i = 1; i < c.n; ++i) std::swap(order[i], order[size_t(lrand48()) % (i + 1)]);
        std::vector<std::string> expected;
        for (size_t i : order) expected.push_back("e" + std::to_string(i));
        srand48(c.seed);
        const auto [texts, answer] = expand(m, *filter, std::vector<int32_t>(c.n, 0), false);
        EXPECT_EQ(texts, expected) << c.n;
        EXPECT_TRUE(answer);  // whatever the observed result
    }
}

// Through an observable filter: the successors of one expansion come out
// after the expansion, and the transition kept is the interned copy.
class Expander : public pipeline::AbstractFilter<SymbolicState, Successor> {
public:
    explicit Expander(SortModel& m) : m_(m) {}
    bool put(SymbolicState* source) override {
        for (int i = 0; i < 3; ++i) {
            SymbolicState* s = source->copy();
            m_.cost->setValue(*s, 3 - i);
            const Edge* t[] = {m_.edges8[size_t(i)], nullptr};  // gone when put returns
            Successor successor(s, t);
            sink_->put(&successor);
        }
        return true;
    }

private:
    SortModel& m_;
};

TEST(CostSortingFilter, ObservesOneExpansion) {
    SortModel m;
    gCost = m.cost;
    std::unique_ptr<CostSortingFilter> filter(CostSortingFilter::create());
    pipeline::send<pipeline::keys::kPruning>(*filter, &stateCost);
    pipeline::ObservableFilter<SymbolicState> observed;
    Expander expander(m);
    Recorder out(m);
    observed.setObserver(filter.get());
    observed.connect(&expander);
    expander.connect(filter.get());
    filter->connect(&out);
    SymbolicState* source = m.initial();
    EXPECT_TRUE(observed.put(source));
    EXPECT_EQ(out.texts, (std::vector<std::string>{"e0", "e1", "e2"}));
    source->release();
}

}  // namespace
