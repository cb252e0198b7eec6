// The path of the liveness search (DFSStack) on hand-made states of a
// compiled self-loop model: when a repeated state closes a cycle, the pair
// it reports, the cap on the cycle test, and that every state, also one that
// closed a cycle, goes back to the pool exactly once.
#include "check_testing.h"

#include "check/liveness_checker_stack.h"
#include "dbm/bound.h"
#include "explore/css_passed_list.h"
#include "explore/symbolic_css_state.h"
#include "pipeline/property_values.h"
#include "runtime/edge.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

namespace {

using namespace check_testing;

// A (x <= 5) with a self-loop at x == 5 that resets x.
const tiny::Automaton kSelfLoop{{"A"}, {5}, {{0, 0, 5, 5, true}}};

class CyclePairs : public pipeline::Sink<std::pair<int, int>> {
public:
    bool put(std::pair<int, int>* pair) override {
        pairs.push_back(*pair);
        return true;
    }
    std::vector<std::pair<int, int>> pairs;
};

class DFSStackTest : public CheckedModelTest {
protected:
    void SetUp() override {
        check(kSelfLoop.document());
        System& system = *checker->system();
        store_ = createCSS(system, false);
        passed_.reset(CSSPassedList::create());
        pipeline::send<pipeline::keys::kColorStateSet>(*passed_, store_.get());
        loop_[0] = system.getProcesses()[0]->getEdges()[0].get();
    }
    void TearDown() override {
        passed_.reset();
        store_.reset();
        CheckedModelTest::TearDown();
    }

    // A state in A with lower <= x <= upper and the given trace index.
    SymbolicState* stateIn(int32_t lower, int32_t upper, int32_t tag) {
        SymbolicState* s = checker->system()->makeInitialSymbolicState();
        s->zone.resetToUnconstrained();
        s->zone.restrictBound(0, 1, dbm::boundLe(-lower));
        s->zone.restrictBound(1, 0, dbm::boundLe(upper));
        s->tag = tag;
        return s;
    }

    std::unique_ptr<DFSStack> stack(int32_t maxRounds = DFSStack::kMaxCycleRounds) {
        auto s = std::make_unique<DFSStack>(passed_.get(), maxRounds);
        pipeline::send<pipeline::keys::kSystem>(*s, checker->system());
        s->connect(&pairs_);
        return s;
    }

    void put(DFSStack& s, SymbolicState* state, Transition transition) {
        Successor successor(state, transition);
        s.put(&successor);
    }

    Transition loop() const { return loop_; }

    base::ObjectRef<CSS> store_;
    std::unique_ptr<CSSPassedList> passed_;
    const Edge* loop_[2] = {nullptr, nullptr};
    CyclePairs pairs_;
};

TEST_F(DFSStackTest, RepeatedStateClosesACycleOnlyWhenTheLoopCanBeRepeated) {
    const struct {
        int32_t lower, upper;  // the repeated state's zone; the path holds 0 <= x <= 5
        bool closes;
    } cases[] = {
        {0, 5, true},   // the path state's zone is included: closes at once
        {3, 5, true},   // two rounds: x == 5 can take the loop for ever
        {0, 4, false},  // below 5 the loop is never enabled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lower) + ".." + std::to_string(c.upper));
        pairs_.pairs.clear();
        auto s = stack();
        put(*s, stateIn(0, 5, 7), kEmptyTransition);
        put(*s, stateIn(c.lower, c.upper, 8), loop());
        if (c.closes) {
            ASSERT_EQ(pairs_.pairs.size(), 1u);
            EXPECT_EQ(pairs_.pairs[0], std::make_pair(7, 8));
            EXPECT_EQ(s->depth(), 1u) << "the closing state is not pushed";
        } else {
            EXPECT_TRUE(pairs_.pairs.empty());
            EXPECT_EQ(s->depth(), 2u);
        }
        s->discardAll();
        EXPECT_TRUE(s->isEmpty());
    }
}

TEST_F(DFSStackTest, CycleTestThatDoesNotSettleWithinTheCapIsAnInternalFault) {
    auto capped = stack(1);
    put(*capped, stateIn(0, 5, 0), kEmptyTransition);
    SymbolicState* repeated = stateIn(3, 5, 1);
    EXPECT_THROW(put(*capped, repeated, loop()), Bug);
    capped->discardAll();
    repeated->release();
    auto enough = stack(2);
    put(*enough, stateIn(0, 5, 0), kEmptyTransition);
    put(*enough, stateIn(3, 5, 1), loop());
    EXPECT_EQ(pairs_.pairs.size(), 1u);
}

TEST_F(DFSStackTest, EveryStateGoesBackToThePoolOnceAlsoAfterClosingACycle) {
    System& system = *checker->system();
    for (bool store : {false, true}) {
        SCOPED_TRACE(store ? "popped into the passed list" : "discarded");
        std::vector<SymbolicState*> warm;
        for (int i = 0; i < 4; ++i) warm.push_back(system.makeInitialSymbolicState());
        for (SymbolicState* s : warm) s->release();
        const size_t pool = system.getPoolSize();
        auto s = stack();
        put(*s, stateIn(0, 5, 0), kEmptyTransition);
        put(*s, stateIn(3, 5, 1), loop());  // closes a cycle
        put(*s, stateIn(0, 4, 2), loop());  // pushed
        EXPECT_EQ(system.getPoolSize(), pool - 3);
        if (store) {
            s->popAll();
        } else {
            s->discardAll();
        }
        EXPECT_EQ(system.getPoolSize(), pool);
        passed_->clearAll();
    }
}

TEST_F(DFSStackTest, PopStoresTheStateInThePassedList) {
    auto s = stack();
    put(*s, stateIn(0, 5, 0), kEmptyTransition);
    s->pop();
    EXPECT_TRUE(s->isEmpty());
    EXPECT_THROW(s->pop(), Bug);
    // The passed list now covers the same state.
    Successor again(stateIn(1, 4, 1), kEmptyTransition);
    EXPECT_FALSE(passed_->put(&again));
}

}  // namespace
