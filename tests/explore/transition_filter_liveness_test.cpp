#include "filter_testing.h"

#include "explore/transition_filter_liveness.h"

#include "check/filter_configuration.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Texts = std::vector<std::string>;

// P's move outranks Q's by process priority; Q also has a lower move.
class LivenessModel : public ::testing::Test {
protected:
    void SetUp() override {
        p = m.addProcess("P", {"l", "m"});
        q = m.addProcess("Q", {"l", "m"});
        m.internal(p, "l", "m", "P.t");
        m.internal(q, "l", "m", "Q.t");
        m.internal(p, "l", "m", "P.u");
        p->priority = 2;
        m.finish();
        std::string message;
        m.system->checkPriorities(message);
    }
    FilterModel m;
    Process* p = nullptr;
    Process* q = nullptr;
    FilterConfiguration registry;
};

TEST_F(LivenessModel, SurvivingTransitionsCarryTheSourceStateItself) {
    std::unique_ptr<pipeline::Connectable> made(SpecialLivenessTransitionFilter::createWithPriority(&registry, ""));
    auto* filter = dynamic_cast<SpecialLivenessTransitionFilter*>(made.get());
    ASSERT_NE(filter, nullptr);
    Recorder recorder(m);
    filter->connect(&recorder);
    pipeline::send<pipeline::keys::kSystem>(*filter, m.system.get());
    filter->initialise();
    SymbolicState* source = m.initial();
    EXPECT_TRUE(filter->put(source));
    // The priority filter's end of batch passes through.
    ASSERT_EQ(recorder.texts.size(), 3u);
    EXPECT_EQ(recorder.texts[2], "null");
    Texts got(recorder.texts.begin(), recorder.texts.end() - 1);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, Texts({"P.t", "P.u"}));
    for (const Recorder::Entry& e : recorder.entries) EXPECT_EQ(e.state, source);
    // Every copy went back to the pool; the source is still the caller's.
    EXPECT_EQ(recorder.distinctStates(), 1u);
    const size_t pooled = m.system->getPoolSize();
    recorder.releaseStates();
    EXPECT_EQ(m.system->getPoolSize(), pooled + 1);
}

// S broadcasts on b; P receives only when x > 5; Q has an internal move.
class GuardedBroadcastLiveness : public ::testing::Test {
protected:
    void SetUp() override {
        m.system->addClock("x", 0.0, false);
        const int32_t b = m.channel("b", true);
        Process* s = m.addProcess("S", {"l", "m"});
        Process* p = m.addProcess("P", {"l", "m"});
        Process* q = m.addProcess("Q", {"l", "m"});
        m.send(s, "l", "m", b, "S!");
        m.receive(p, "l", "m", b, "P?")->setGuard(ExpressionRef(), above(1, 5), "x > 5");
        m.internal(q, "l", "m", "Q.t");
        m.finish();
        std::string message;
        m.system->checkPriorities(message);
        // Fill the pool, so that copies made inside come from it and going
        // back shows as the pool's size.
        std::vector<SymbolicState*> states;
        for (int i = 0; i < 16; ++i) states.push_back(m.initial());
        for (SymbolicState* state : states) state->release();
    }
    FilterModel m;
    FilterConfiguration registry;
};

// Both broadcast variants split the broadcast by the receiver's guard: the
// sender alone carries the negated guard as its attachment. Every successor
// carries the source state itself, every copy made inside went back to the
// pool, and the priority variant's null end of batch is consumed by the
// broadcast filter.
TEST_F(GuardedBroadcastLiveness, BroadcastVariantsSplitByTheReceiverGuard) {
    for (auto factory : {&SpecialLivenessTransitionFilter::createWithBroadcast,
                         &SpecialLivenessTransitionFilter::createWithPriorityAndBroadcast}) {
        std::unique_ptr<pipeline::Connectable> made(factory(&registry, "transition-filter-liveness"));
        auto* filter = dynamic_cast<SpecialLivenessTransitionFilter*>(made.get());
        ASSERT_NE(filter, nullptr);
        Recorder recorder(m);
        filter->connect(&recorder);
        pipeline::send<pipeline::keys::kSystem>(*filter, m.system.get());
        filter->initialise();
        for (int round = 0; round < 2; ++round) {  // nothing stays buffered between sources
            SCOPED_TRACE(round);
            recorder.texts.clear();
            recorder.entries.clear();
            SymbolicState* source = m.unconstrained();
            const size_t pooled = m.system->getPoolSize();
            filter->put(source);
            Texts got = recorder.texts;
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, Texts({"Q.t", "S!", "S! P?"}));
            for (const Recorder::Entry& e : recorder.entries) {
                EXPECT_EQ(e.state, source);
                ASSERT_EQ(e.attachment != nullptr, e.transition == "S!") << e.transition;
                if (!e.attachment) continue;
                SymbolicState* probe = m.unconstrained();
                EXPECT_NE(e.attachment->evaluate(*probe), 0);
                EXPECT_TRUE(holdsAt(probe->zone, 5.0));
                EXPECT_FALSE(holdsAt(probe->zone, 5.5));
                probe->release();
            }
            EXPECT_EQ(m.system->getPoolSize(), pooled);
            recorder.releaseStates();
            EXPECT_EQ(m.system->getPoolSize(), pooled + 1);
        }
    }
}

// A state with nothing enabled sends nothing and keeps no copy.
TEST_F(GuardedBroadcastLiveness, NothingEnabledSendsNothing) {
    std::unique_ptr<pipeline::Connectable> made(
        SpecialLivenessTransitionFilter::createWithBroadcast(&registry, "transition-filter-liveness"));
    auto* filter = dynamic_cast<SpecialLivenessTransitionFilter*>(made.get());
    Recorder recorder(m);
    filter->connect(&recorder);
    pipeline::send<pipeline::keys::kSystem>(*filter, m.system.get());
    filter->initialise();
    SymbolicState* source = m.unconstrained();
    for (int32_t p = 0; p < 3; ++p) source->setLocation(p, m.at(std::string("SPQ").substr(p, 1) + ".m"));
    const size_t pooled = m.system->getPoolSize();
    filter->put(source);
    EXPECT_TRUE(recorder.texts.empty());
    EXPECT_EQ(m.system->getPoolSize(), pooled);
    source->release();
}

TEST_F(LivenessModel, RestoreSourcePutsTheRememberedStateBack) {
    CopySource copy;
    Recorder copies(m);
    struct StateSink : pipeline::Sink<SymbolicState> {
        SymbolicState* last = nullptr;
        bool put(SymbolicState* s) override {
            last = s;
            return true;
        }
    } states;
    copy.connect(&states);
    SymbolicState* source = m.initial();
    EXPECT_TRUE(copy.put(source));
    ASSERT_NE(states.last, nullptr);
    EXPECT_NE(states.last, source);
    EXPECT_EQ(copy.getSource(), source);

    RestoreSource restore(&copy);
    restore.connect(&copies);
    const Edge* t[] = {m.edges[0][0].get(), nullptr};
    Successor s(states.last, t);
    const size_t pooled = m.system->getPoolSize();
    EXPECT_TRUE(restore.put(&s));
    EXPECT_EQ(m.system->getPoolSize(), pooled + 1);
    EXPECT_EQ(copies.entries[0].state, source);
    EXPECT_TRUE(restore.put(nullptr));
    EXPECT_EQ(copies.texts, Texts({"P.t", "null"}));
}

}  // namespace
