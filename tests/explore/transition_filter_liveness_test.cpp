#include "filter_testing.h"

#include "explore/transition_filter_liveness.h"

#include "check/filter_configuration.h"
#include "pipeline/stage_not_available.h"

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

TEST_F(LivenessModel, BroadcastVariantsNeedTheLazyCopyFilter) {
    for (auto factory : {&SpecialLivenessTransitionFilter::createWithBroadcast,
                         &SpecialLivenessTransitionFilter::createWithPriorityAndBroadcast}) {
        try {
            delete factory(&registry, "transition-filter-liveness");
            FAIL() << "made without a copy filter";
        } catch (const StageNotAvailable& e) {
            EXPECT_EQ(e.getClassName(), "LazyCopyFilter");
        }
    }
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
