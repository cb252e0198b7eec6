/*
 * Tests the concrete transition stage. Given a state and an acting process, it chooses an enabled
 * edge at random, pulls in receivers when the edge sends on a channel, applies the step and passes
 * the successor to the connected recorder. TransFixture wires the stage's error flag, step
 * counter, per-process delay bits, system, feedback text and output, then calls initialise. Each
 * step runs on a copy of the state but also carries a pointer to the original. When the stage
 * finds an error, it writes the feedback message, sets the flag, returns false and records
 * nothing.
 */
#include "smc/concrete_trans.h"

#include "smc/semantics_testing.h"

#include "pipeline/property_values.h"

#include <gtest/gtest.h>

#include <memory>

using smc::ConcreteSuccessor;
using smc::ConcreteTrans;
using smctest::SemanticsModel;
using smctest::StateRecorder;

namespace {

// One transition stage over a model with its own flags and recorder; the
// delay bits stand for those of the delay stage (all valid at first).
struct TransFixture {
    // The seed base is set before the stage is created, so the stage's random draws follow the
    // given seed.
    explicit TransFixture(SemanticsModel& model, int32_t seed = 11) {
        RandomStream::setSeedBase(seed);
        trans = std::make_unique<ConcreteTrans>();
        trans->setErrorFlag(&error);
        trans->setStepCount(&steps);
        trans->setDelayValid(&valid);
        pipeline::send<pipeline::keys::kSystem>(*trans, model.system.get());
        pipeline::send<pipeline::keys::kFeedback>(*trans, &message);
        trans->connect(&next);
        trans->initialise();
        // The delay bits are sized only after initialise, one per process of the system.
        valid.assign(static_cast<size_t>(model.system->getProcessCount()), true);
    }
    // The step of process p from a fresh copy of the state.
    bool step(ConcreteState& from, int32_t p, bool immediate = false) {
        // put works on the copy, so the caller's state stays the source for every later step; the
        // successor holds the copy, the acting process, the immediate flag and the original.
        ConcreteState copy(from);
        ConcreteSuccessor s{&copy, p, immediate, &from};
        return trans->put(&s);
    }

    std::unique_ptr<ConcreteTrans> trans;
    StateRecorder next;
    std::vector<bool> valid;
    bool error = false;
    int32_t steps = 0;
    std::string message;
};

TEST(ConcreteTransTest, NoActingProcessPassesNothingOn) {
    SemanticsModel m;
    Process* p = m.addProcess("P", {"L0", "L1"});
    m.edge(p, "L0", "L1");
    m.finish();
    std::unique_ptr<ConcreteState> s(m.initial());
    TransFixture f(m);
    // An acting process of -1 means no one acts: put still succeeds, but it counts no step and
    // forwards nothing.
    EXPECT_TRUE(f.step(*s, -1));
    EXPECT_EQ(f.steps, 0);
    EXPECT_TRUE(f.next.locations.empty());
}

// Frequencies of the target over many steps, against the weights: each
// count must lie within five standard deviations of its binomial mean.
TEST(ConcreteTransTest, ChoiceRespectsUniformPicksAndBranchWeights) {
    struct Case {
        const char* name;
        std::vector<int32_t> weights;  // branch weights of L1, L2, L3; empty: plain internal edges
        bool extraInternal;            // an ordinary edge to L3 as well
        std::vector<double> expected;  // probabilities of L1, L2, L3
    };
    const std::vector<Case> cases = {
        {"two internal edges", {}, false, {0.5, 0.5, 0.0}},
        {"weights 1 and 3", {1, 3}, false, {0.25, 0.75, 0.0}},
        {"negative weight counts 0", {-2, 4}, false, {0.0, 1.0, 0.0}},
        {"weights 2, 1 and 1", {2, 1, 1}, false, {0.5, 0.25, 0.25}},
        {"zero group dropped for the internal edge", {0, 0}, true, {0.0, 0.0, 1.0}},
        {"group against an internal edge", {1, 1}, true, {0.25, 0.25, 0.5}},
    };
    // With 4000 steps, a probability of 0.25 expects a count of 1000 for that target.
    const int n = 4000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SemanticsModel m;
        Process* p = m.addProcess("P", {"L0", "L1", "L2", "L3"});
        const char* targets[] = {"L1", "L2", "L3"};
        if (c.weights.empty()) {
            m.edge(p, "L0", "L1");
            m.edge(p, "L0", "L2");
        }
        for (size_t k = 0; k < c.weights.size(); ++k) {
            // Each weighted edge joins one branch group from L0; a negative weight counts as 0, as
            // the third case expects.
            SemanticsModel::weight(m.edge(p, "L0", targets[k]), 1, c.weights[k]);
        }
        // The extra plain edge competes uniformly with the group as a whole. With weights {1, 1},
        // L3 gets 0.5 and each branch 0.25. A group whose weights are all zero drops out, leaving
        // L3 certain.
        if (c.extraInternal) m.edge(p, "L0", "L3");
        m.finish();
        std::unique_ptr<ConcreteState> s(m.initial());
        TransFixture f(m);
        std::vector<int> counts(3, 0);
        for (int k = 0; k < n; ++k) {
            // Every step restarts from the same initial state, and only process 0's location in
            // the latest recorded successor is counted.
            ASSERT_TRUE(f.step(*s, 0));
            for (int t = 0; t < 3; ++t) counts[t] += f.next.locations.back()[0] == m.at(std::string("P.") + targets[t]);
        }
        for (int t = 0; t < 3; ++t) {
            // For a probability of 0 the band has no spread, so the extra 0.5 leaves an exact
            // count of 0 as the only pass.
            EXPECT_NEAR(counts[t], n * c.expected[t], smctest::binomialBand(n, c.expected[t]) + 0.5) << "target " << t;
        }
        // Each successful step of an acting process adds one to the step counter.
        EXPECT_EQ(f.steps, n);
    }
}

TEST(ConcreteTransTest, EveryOtherProcessThatCanReceiveJoinsTheSend) {
    SemanticsModel m;
    const int32_t c = m.channel("c");
    Process* p = m.addProcess("P", {"L0", "L1"});
    Process* q = m.addProcess("Q", {"M0", "M1"});
    Process* r = m.addProcess("R", {"N0", "N1"});
    Process* idle = m.addProcess("S", {"K0", "K1"});
    SemanticsModel::sync(m.edge(p, "L0", "L1"), c);
    SemanticsModel::sync(m.edge(q, "M0", "M1"), -c);
    SemanticsModel::sync(m.edge(r, "N0", "N1"), -c);
    // S can also send on c but does not act, so it stays at K0; both Q and R receive on c from
    // their current locations.
    SemanticsModel::sync(m.edge(idle, "K0", "K1"), c);  // another sender stays
    m.finish();
    std::unique_ptr<ConcreteState> s(m.initial());
    TransFixture f(m);
    ASSERT_TRUE(f.step(*s, 0));
    const std::vector<Location*> expected = {m.at("P.L1"), m.at("Q.M1"), m.at("R.N1"), m.at("S.K0")};
    EXPECT_EQ(f.next.locations[0], expected);
    // The delay bits are cleared for exactly the processes that moved (P, Q and R), while S keeps
    // its bit.
    EXPECT_EQ(f.valid, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(f.steps, 1);
}

TEST(ConcreteTransTest, TwoReceiversInOneProcessViolateInputDeterminism) {
    SemanticsModel m;
    const int32_t c = m.channel("c");
    Process* p = m.addProcess("P", {"L0", "L1"});
    Process* q = m.addProcess("Q", {"M0", "M1", "M2"});
    SemanticsModel::sync(m.edge(p, "L0", "L1"), c);
    SemanticsModel::sync(m.edge(q, "M0", "M1"), -c);
    // Q now has two receiving edges on c from M0, so the receiver's move is not determined.
    SemanticsModel::sync(m.edge(q, "M0", "M2"), -c);
    m.finish();
    std::unique_ptr<ConcreteState> s(m.initial());
    TransFixture f(m);
    // The stage rejects the step, and the message names the location with an empty clock list.
    EXPECT_FALSE(f.step(*s, 0));
    EXPECT_TRUE(f.error);
    EXPECT_EQ(f.message, "Location Q.M0\n[ ]\n\nviolates input determinism.");
    EXPECT_TRUE(f.next.locations.empty());
}

TEST(ConcreteTransTest, NothingEnabledForwardsAfterADelayAndTimeLocksAtOnce) {
    SemanticsModel m;
    const int32_t x = m.clock("x");
    Process* p = m.addProcess("P", {"L0", "L1"});
    // The guard needs x at 3 or more, but the state starts with x = 1, so no edge is enabled.
    SemanticsModel::guard(m.edge(p, "L0", "L1"), SemanticsModel::from(x, 3));
    m.finish();
    std::unique_ptr<ConcreteState> s(m.initial({1.0}));
    {
        TransFixture f(m);
        // When not immediate, the stage still forwards the unchanged state (P at L0). It clears
        // P's delay bit and counts no step.
        EXPECT_TRUE(f.step(*s, 0));
        EXPECT_FALSE(f.valid[0]);
        ASSERT_EQ(f.next.locations.size(), 1u);
        EXPECT_EQ(f.next.locations[0][0], m.at("P.L0"));
        EXPECT_EQ(f.steps, 0);
    }
    {
        TransFixture f(m);
        // With immediate set, waiting is not allowed either, so the same state is reported as
        // time-locked, listing the clock value x=1.
        EXPECT_FALSE(f.step(*s, 0, true));
        EXPECT_TRUE(f.error);
        EXPECT_EQ(f.message, "State\n( P.L0 )\n[ x=1 ]\n\nis time-locked.\n");
    }
}

TEST(ConcreteTransTest, BrokenTargetInvariantReportsTheTransition) {
    SemanticsModel m;
    const int32_t x = m.clock("x");
    Process* p = m.addProcess("P", {"L0", "L1"});
    // L1 allows x up to 2, while the guard lets the edge fire at x = 3, so the target breaks its
    // invariant.
    m.invariant("P.L1", SemanticsModel::upTo(x, 2));
    Edge* e = SemanticsModel::guard(m.edge(p, "L0", "L1"), SemanticsModel::from(x, 3), "x >= 3");
    // The sync and update are set to empty expressions with empty texts. The message therefore
    // prints the transition as { guard, sync, update } with the last two fields blank.
    e->setSync(ExpressionRef(), {}, "");
    e->setUpdate(ExpressionRef(), "");
    m.finish();
    std::unique_ptr<ConcreteState> s(m.initial({3.0}));
    TransFixture f(m);
    EXPECT_FALSE(f.step(*s, 0));
    EXPECT_TRUE(f.error);
    EXPECT_EQ(f.message,
              "Location P.L1\n[ x=3 ]\n\nviolates model sanity with transition\nP.L0->P.L1 { x >= 3, ,  }\n");
}

}  // namespace
