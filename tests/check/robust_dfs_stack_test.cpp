// The stacks of the robust reachability search: the order and the fields
// of RWaitingStack's entries, and the path stage RobustDFSStack on hand-made
// states of compiled one-clock loops: cycle enlargement by the stable part,
// covered states pushed or dropped by their repetition budget, the clocks a
// cycle step bounds and resets, and the cap on the enlargement passes.
#include "check_testing.h"

#include "check/default_stage_factories.h"
#include "check/robust_dfs_stack.h"
#include "check/robust_successor.h"
#include "dbm/bound.h"
#include "explore/css_passed_list.h"
#include "explore/symbolic_css_state.h"
#include "pipeline/property_values.h"
#include "runtime/edge.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

namespace {

using namespace check_testing;

class Collect : public pipeline::Sink<Successor> {
public:
    bool put(Successor* s) override {
        states.push_back(s->state);
        return true;
    }
    std::vector<SymbolicState*> states;
};

TEST(RWaitingStack, CommitsAStatesTransitionsAtItsEndMarkerLastEmittedFirst) {
    static const Edge* const kFirst[2] = {reinterpret_cast<const Edge*>(0x10), nullptr};
    static const Edge* const kSecond[2] = {reinterpret_cast<const Edge*>(0x20), nullptr};
    auto* source = reinterpret_cast<SymbolicState*>(0x1000);
    RWaitingStack stack;
    stack.nextBudget = 3;
    stack.nextCovered = true;
    Successor a(source, kFirst), b(source, kSecond), end(source, kEmptyTransition);
    stack.put(&a);
    stack.put(&b);
    EXPECT_EQ(stack.size(), 0u) << "staged until the end-of-state marker";
    stack.put(&end);
    EXPECT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack.nextBudget, 1);
    EXPECT_FALSE(stack.nextCovered);
    RSuccessor item;
    ASSERT_TRUE(stack.get(item));
    EXPECT_EQ(item.transition[0], kSecond[0]);
    EXPECT_EQ(item.state, source);
    EXPECT_EQ(item.outDegree, 2);
    EXPECT_EQ(item.repeatBudget, 3);
    EXPECT_TRUE(item.parentCovered);
    ASSERT_TRUE(stack.get(item));
    EXPECT_EQ(item.transition[0], kFirst[0]);
    EXPECT_FALSE(stack.get(item));
    stack.put(&end);  // a state without transitions commits nothing
    EXPECT_EQ(stack.size(), 0u);
    stack.pushState(source);
    ASSERT_TRUE(stack.get(item));
    EXPECT_TRUE(hasNoEdge(item.transition));
    EXPECT_EQ(item.outDegree, 1);
    EXPECT_EQ(item.repeatBudget, 1);
    EXPECT_FALSE(item.parentCovered);
}

// A (x <= 5) with a self-loop guarded lower <= x that resets x.
tiny::Automaton selfLoop(int32_t lower) { return {{"A"}, {5}, {{0, 0, lower, tiny::kNone, true}}}; }

class RobustDFSStackTest : public CheckedModelTest {
protected:
    void load(const tiny::Automaton& model) {
        check(model.document());
        System& system = *checker->system();
        registerSearchStages(checker->getFilterConfiguration(), 1, 0, false, {});
        store_ = createCSS(system, false);
        passed_.reset(CSSPassedList::create());
        pipeline::send<pipeline::keys::kColorStateSet>(*passed_, store_.get());
        stack_ = std::make_unique<RobustDFSStack>(passed_.get(), &pending_, &enlarged_,
                                                  checker->getFilterConfiguration());
        pipeline::send<pipeline::keys::kSystem>(*stack_, &system);
        pipeline::send<pipeline::keys::kExpressionInfo>(*stack_, &checker->extrapolationInfo());
        stack_->connect(&next_);
        stack_->initialise();
        loop_[0] = system.getProcesses()[0]->getEdges()[0].get();
    }
    void TearDown() override {
        if (stack_) stack_->discardAll();
        enlarged_.drop(true);
        pending_.drop(false);
        stack_.reset();
        passed_.reset();
        store_.reset();
        CheckedModelTest::TearDown();
    }

    SymbolicState* stateIn(int32_t lower, int32_t upper) {
        SymbolicState* s = checker->system()->makeInitialSymbolicState();
        s->zone.resetToUnconstrained();
        s->zone.restrictBound(0, 1, dbm::boundLe(-lower));
        s->zone.restrictBound(1, 0, dbm::boundLe(upper));
        return s;
    }

    void put(SymbolicState* state, Transition transition, int32_t budget = 1, int32_t outDegree = 1) {
        RSuccessor item;
        item.state = state;
        item.transition = transition;
        item.repeatBudget = budget;
        item.outDegree = outDegree;
        stack_->put(&item);
    }

    Transition loop() const { return loop_; }

    RWaitingStack pending_;
    RWaitingStack enlarged_;
    base::ObjectRef<CSS> store_;
    std::unique_ptr<CSSPassedList> passed_;
    std::unique_ptr<RobustDFSStack> stack_;
    Collect next_;
    const Edge* loop_[2] = {nullptr, nullptr};
};

TEST_F(RobustDFSStackTest, CycleWithALargerStablePartEnlargesTheClosingState) {
    // From any 0 <= x <= 5 the loop x >= 2 can be taken for ever: the stable
    // part 2 <= x <= 5 joins the closing state's zone 0 <= x <= 3.
    load(selfLoop(2));
    put(stateIn(0, 5), kEmptyTransition);
    SymbolicState* closing = stateIn(0, 3);
    put(closing, loop());
    EXPECT_EQ(next_.states.size(), 1u) << "only the first state went on";
    ASSERT_EQ(enlarged_.size(), 1u);
    RSuccessor item;
    enlarged_.get(item);
    EXPECT_EQ(item.state, closing);
    std::vector<double> point{0.0, 4.5};
    EXPECT_TRUE(closing->zone.containsRealPoint(point.data(), 2));
    closing->release();
}

TEST_F(RobustDFSStackTest, CoveredStateIsPushedOrDroppedByItsBudget) {
    // The stable part of the loop x >= 5 is x == 5, inside every zone below:
    // nothing is enlarged.
    load(selfLoop(5));
    put(stateIn(0, 5), kEmptyTransition);
    put(stateIn(0, 5), loop());  // covered through another transition: pushed
    EXPECT_EQ(enlarged_.size(), 0u);
    EXPECT_EQ(next_.states.size(), 2u);
    EXPECT_TRUE(pending_.nextCovered);
    std::vector<SymbolicState*> warm;
    for (int i = 0; i < 8; ++i) warm.push_back(checker->system()->takeState());
    for (SymbolicState* s : warm) s->release();
    const size_t pool = checker->system()->getPoolSize();
    put(stateIn(0, 5), loop());  // covered by the entry reached the same way, budget 1: dropped
    EXPECT_EQ(next_.states.size(), 2u);
    EXPECT_EQ(checker->system()->getPoolSize(), pool);
    put(stateIn(0, 5), loop(), 3);  // a budget of 3 allows one more unrolling
    EXPECT_EQ(next_.states.size(), 3u);
}

TEST_F(RobustDFSStackTest, UncoveredStateGainsItsSiblingsBudget) {
    load(selfLoop(5));
    put(stateIn(0, 5), kEmptyTransition, 1, 3);
    EXPECT_EQ(pending_.nextBudget, 3) << "1 + outDegree - 1";
    EXPECT_FALSE(pending_.nextCovered);
}

TEST_F(RobustDFSStackTest, CycleBoundingAClockItNeverResetsDoesNotQualify) {
    // A (x <= 5) with a loop that resets nothing: x is bounded, never reset.
    load({{"A"}, {5}, {{0, 0, tiny::kNone, tiny::kNone, false}}});
    put(stateIn(0, 5), kEmptyTransition);
    put(stateIn(0, 2), loop());
    EXPECT_EQ(enlarged_.size(), 0u);
    CycleClocks clocks{std::vector<uint32_t>(1, 0u), std::vector<uint32_t>(1, 0u)};
    SymbolicState* state = stateIn(0, 5);
    recordCycleStep(*checker->system(), *state, loop(), clocks);
    EXPECT_EQ(clocks.bounded[0], 2u) << "clock 1 bounded by the invariant";
    EXPECT_EQ(clocks.reset[0], 0u);
    EXPECT_TRUE(clocks.boundsWithoutReset());
    state->release();
}

TEST_F(RobustDFSStackTest, EnlargementThatDoesNotSettleWithinTheCapIsAnInternalFault) {
    load(selfLoop(2));
    stack_->setPassLimit(1);
    put(stateIn(0, 5), kEmptyTransition);
    SymbolicState* closing = stateIn(0, 3);
    EXPECT_THROW(put(closing, loop()), Bug);
    closing->release();
}

}  // namespace
