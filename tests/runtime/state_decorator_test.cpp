/*
 * Exercises the state decorators that wrap a ConcreteState: a read-only one, a forwarding one, one
 * that writes to caller-supplied scratch arrays, a ModestState that buffers updates until commit,
 * and a StepBackRecorder that logs clock operations. The fixture builds clock x at index 1,
 * variables a = 1 and b = 2, meta variable m = 4 and a single process. It then sets x to 3 in the
 * initial concrete state, so each test can see whether a write got through.
 */
#include "test_model.h"

#include "runtime/concrete_state.h"
#include "runtime/modest_state.h"
#include "runtime/state_decorator.h"
#include "runtime/step_back_recorder.h"
#include "runtime/symbolic_state.h"

#include <gtest/gtest.h>

namespace {

class Decorators : public ::testing::Test {
protected:
    void SetUp() override {
        m.system->addClock("x", 0.0, false);
        a = m.system->addStateVariable("a", 0, 9, 1, false);
        b = m.system->addStateVariable("b", 0, 9, 2, false);
        meta = m.system->addStateMetaVariable("m", 0, 9, 4);
        m.addProcess("P", {"l"});
        m.finish();
        state.reset(m.system->makeInitialConcreteState());
        state->setClockValue(1, 3.0);
    }
    TestModel m;
    Variable* a = nullptr;
    Variable* b = nullptr;
    Variable* meta = nullptr;
    std::unique_ptr<ConcreteState> state;
};

TEST_F(Decorators, ConstDecoratorAcceptsEverythingAndChangesNothing) {
    ConstStateDecorator d(state.get());
    // x - 0 < 0 cannot hold for a clock already at 3, yet the const decorator still reports
    // success, and the writes that follow leave x at 3.
    const dbm::DiffConstraint impossible = {1, 0, dbm::boundLt(0)};
    EXPECT_TRUE(d.constrain(&impossible, 1));
    EXPECT_TRUE(d.satisfies(1, 0, dbm::boundLt(0)));
    d.resetClock(1, 0);
    d.copyClock(1, 0);
    d.setClockValue(1, 9.0);
    double v = 0;
    d.getClockValue(1, v);
    EXPECT_EQ(v, 3.0);
    EXPECT_EQ(d.getMutableVariables(), nullptr);
    EXPECT_EQ(d.asConcrete(), nullptr);
    EXPECT_EQ(d.getLocation(0), m.at("P.l"));
    EXPECT_EQ(d.getSystem(), m.system.get());
}

TEST_F(Decorators, ForwardingDecoratorReachesTheWrappedState) {
    StateDecorator d(state.get());
    EXPECT_EQ(d.asConcrete(), state.get());
    d.resetClock(1, 7);
    double v = 0;
    state->getClockValue(1, v);
    EXPECT_EQ(v, 7.0);
    EXPECT_EQ(d.getVariables(), state->getVariables());
    d.beginEvaluation();
    d.endEvaluation();
    SymbolicState* s = m.system->makeInitialSymbolicState();
    StateDecorator ds(s);
    // Only the forwarding decorator exposes the wrapped symbolic zone; the const one gives nullptr
    // instead.
    EXPECT_EQ(ds.getFederation(), &s->zone);
    EXPECT_EQ(ds.asSymbolic(), s);
    ConstStateDecorator cs(s);
    EXPECT_EQ(cs.getFederation(), nullptr);
    s->release();
}

TEST_F(Decorators, SimulatingDecoratorWritesToScratchCopies) {
    int32_t vars[2] = {};
    int32_t metas[1] = {};
    SimulatingStateDecorator d(state.get(), vars, metas);
    // The constructor copies the current values into the scratch arrays (b's 2 lands at vars[1],
    // m's 4 at metas[0]), so later writes through d stay in vars and metas and never reach the
    // state.
    EXPECT_EQ(vars[1], 2);
    EXPECT_EQ(metas[0], 4);
    a->setValue(d, 8);
    meta->setValue(d, 5);
    EXPECT_EQ(a->getValue(d), 8);
    EXPECT_EQ(a->getValue(*state), 1);
    EXPECT_EQ(meta->getValue(*state), 4);
    EXPECT_EQ(d.getMutableFloats(), nullptr);
}

TEST_F(Decorators, ModestStateCommitsSimultaneousUpdates) {
    int32_t buffer[2];
    ModestState d(state.get(), buffer, 2);
    SetVar ab(a, 0, b);
    SetVar ba(b, 0, a);
    // a = b and b = a both read the values from before the step. After commit the two are swapped,
    // a 2 and b 1, rather than both becoming 2.
    ab.evaluate(d);
    ba.evaluate(d);
    EXPECT_EQ(a->getValue(*state), 1);
    d.commit();
    EXPECT_EQ(a->getValue(*state), 2);
    EXPECT_EQ(b->getValue(*state), 1);
}

TEST_F(Decorators, StepBackRecorderRecordsConstraintsResetsAndCopies) {
    int32_t vars[2];
    int32_t metas[1];
    {
        StepBackRecorder r(state.get(), vars, metas);
        const dbm::DiffConstraint first[2] = {{1, 0, dbm::boundLe(1)}, {0, 1, dbm::boundLt(0)}};
        EXPECT_TRUE(r.constrain(first, 2));
        // Clock operations are recorded rather than applied: the reset keeps value 5 with source
        // -1, the copy keeps source 0, and x still reads 3 in the wrapped state once the recorder
        // is gone.
        r.resetClock(1, 5);
        r.copyClock(1, 0);
        double v = 0;
        r.getClockValue(1, v);
        EXPECT_EQ(v, 3.0);
        ASSERT_EQ(r.getConstraints().size(), 2u);
        EXPECT_EQ(r.getConstraints()[1].bound, dbm::boundLt(0));
        ASSERT_EQ(r.getResets().size(), 2u);
        EXPECT_EQ(r.getResets()[0].value, 5);
        EXPECT_EQ(r.getResets()[0].source, -1);
        EXPECT_EQ(r.getResets()[1].source, 0);
        EXPECT_TRUE(r.satisfiesDouble(1, 0, -1.0, true));
    }
    double v = 0;
    state->getClockValue(1, v);
    EXPECT_EQ(v, 3.0);
}

}  // namespace
