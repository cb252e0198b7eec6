/*
 * Tests PlainDiscrete, a discrete state built from a TestModel system, and the extensible int and
 * double arrays it stores. The fixture declares a variable v over 0..9, a float f and processes P
 * and Q; finish is called before a state is built, so sizes come from the finished system. Tests
 * cover array growth and copying, location slots grown at run time, urgent and committed checks by
 * group and mask, delay, urgent synchronisation across edges, and location entry counts.
 */
#include "plain_discrete_state.h"
#include "test_model.h"

#include "runtime/concrete_state.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(ExtensibleArrays, GrowAssignAndCompare) {
    // The constructor takes the fixed size and the extension; grow keeps existing data and zeroes
    // new cells, so after grow(2) data has four cells with data[3] = 0.
    ExtensibleIntArray a(2, 0);
    ExtensibleIntArray b(2, 0);
    a.data[0] = 1;
    a.data[1] = 2;
    EXPECT_TRUE(a.grow(0));
    EXPECT_TRUE(a.grow(2));
    EXPECT_EQ(a.extension, 2);
    EXPECT_EQ(a.data[1], 2);
    EXPECT_EQ(a.data[3], 0);
    a.data[3] = 9;
    // assign copies the extension along with the data, and == compares contents, so changing
    // data[3] breaks equality.
    b.assign(a);
    EXPECT_EQ(b.extension, 2);
    EXPECT_TRUE(b == a);
    b.data[3] = 8;
    EXPECT_FALSE(b == a);
    // One fixed cell and one extension cell give size 2; the extension cell starts at 0.0.
    ExtensibleDoubleArray f(1, 1);
    EXPECT_EQ(f.size(), 2);
    EXPECT_EQ(f.data[1], 0.0);
}

class Discrete : public ::testing::Test {
protected:
    void SetUp() override {
        m.system->addStateVariable("v", 0, 9, 1, false);
        m.system->addFPVariable("f", 0.5, false);
        // Each process lists its locations, then its committed ones, then its urgent ones: P.c is
        // committed, and P.u and Q.u are urgent.
        p = m.addProcess("P", {"a", "u", "c"}, {"c"}, {"u"});
        q = m.addProcess("Q", {"a", "u"}, {}, {"u"});
    }
    TestModel m;
    Process* p = nullptr;
    Process* q = nullptr;
};

TEST_F(Discrete, SizesComeFromTheSystem) {
    m.finish();
    // One state variable and one float, no extension, one location slot per process; every slot
    // starts null, and a plain state has no symbolic, concrete or clock part.
    PlainDiscrete s(m.system.get());
    EXPECT_EQ(s.getVariableArray().fixed, 1);
    EXPECT_EQ(s.getVariableArray().extension, 0);
    EXPECT_EQ(s.getFloatArray().fixed, 1);
    EXPECT_EQ(s.getSlotCount(), 2);
    EXPECT_EQ(s.getLocation(0), nullptr);
    EXPECT_EQ(s.asSymbolic(), nullptr);
    EXPECT_EQ(s.asConcrete(), nullptr);
    EXPECT_EQ(s.getClockPart(), nullptr);
    EXPECT_EQ(s.getVariableCount(), 1);
}

TEST_F(Discrete, AssignLeavesFloatsAlone) {
    m.finish();
    PlainDiscrete a(m.system.get());
    PlainDiscrete b(m.system.get());
    a.getMutableVariables()[0] = 4;
    a.getMutableFloats()[0] = 2.5;
    a.setLocation(1, m.at("Q.u"));
    // assign copies variables and locations but not floats, so b keeps its 0.0; the copy
    // constructor takes the float 2.5 too.
    b.assign(a);
    EXPECT_EQ(b.getVariables()[0], 4);
    EXPECT_EQ(b.getFloats()[0], 0.0);
    EXPECT_EQ(b.getLocation(1), m.at("Q.u"));
    PlainDiscrete c(a);
    EXPECT_EQ(c.getFloats()[0], 2.5);
}

TEST_F(Discrete, GrownSlotsAreEmptyAndSkipped) {
    m.finish();
    PlainDiscrete s(m.system.get());
    s.setLocation(0, m.at("P.a"));
    s.setLocation(1, m.at("Q.a"));
    // growLocationVector(2) adds two null slots after the two static ones; print skips null slots.
    EXPECT_TRUE(s.growLocationVector(2));
    EXPECT_EQ(s.getSlotCount(), 4);
    EXPECT_EQ(s.getLocation(3), nullptr);
    EXPECT_FALSE(s.hasCommittedLocation());
    std::ostringstream out;
    s.print(out);
    EXPECT_EQ(out.str(), "( P.a Q.a ) v=0 f=0 \n");
    // With the committed P.c only in spawned slot 3, hasUrgentOrCommitted(-1) answers false while
    // the masked query answers true for a null, full or all-zero mask, and canDelay with the zero
    // mask refuses; putting P.a back clears both.
    s.setLocation(3, m.at("P.c"));
    EXPECT_TRUE(s.hasCommittedLocation());
    EXPECT_FALSE(s.hasUrgentOrCommitted(-1));
    EXPECT_TRUE(s.hasUrgentOrCommittedMasked(nullptr));
    // A mask selects static processes only: the spawned slot counts anyway.
    const uint8_t mask[] = {1, 1};
    EXPECT_TRUE(s.hasUrgentOrCommittedMasked(mask));
    const uint8_t none[] = {0, 0};
    EXPECT_TRUE(s.hasUrgentOrCommittedMasked(none));
    EXPECT_FALSE(s.canDelay(none));
    s.setLocation(3, m.at("P.a"));
    EXPECT_FALSE(s.hasUrgentOrCommittedMasked(none));
    EXPECT_TRUE(s.canDelay(none));
}

TEST_F(Discrete, UrgentAndCommittedByGroupAndMask) {
    m.finish();
    // P is in group 0 and Q, at its urgent location u, in group 1; with -1 the query answers true
    // because group 1 does.
    p->group = 0;
    q->group = 1;
    PlainDiscrete s(m.system.get());
    s.setLocation(0, m.at("P.a"));
    s.setLocation(1, m.at("Q.u"));
    EXPECT_TRUE(s.hasUrgentOrCommitted(-1));
    EXPECT_FALSE(s.hasUrgentOrCommitted(0));
    EXPECT_TRUE(s.hasUrgentOrCommitted(1));
    EXPECT_FALSE(s.hasCommittedInGroup(-1));
    // Mask {1, 0} selects P only, so Q's urgent location is ignored and delay is allowed; a null
    // mask selects every process.
    const uint8_t onlyP[] = {1, 0};
    EXPECT_FALSE(s.hasUrgentOrCommittedMasked(onlyP));
    EXPECT_TRUE(s.canDelay(onlyP));
    EXPECT_FALSE(s.canDelay(nullptr));
    s.setLocation(0, m.at("P.c"));
    EXPECT_TRUE(s.hasCommittedInGroup(0));
    EXPECT_FALSE(s.hasCommittedInGroup(1));
}

TEST_F(Discrete, NoUrgentSyncWithoutUrgentChannels) {
    // A channel that is neither urgent nor broadcast does not block delay, even with a matching
    // send and receive.
    addChannel(false, false, "c");
    Edge* e = m.edge(p, "a", "a");
    e->setSync(ExpressionRef(new SyncValue(1)), {1}, "c!");
    Edge* f = m.edge(q, "a", "a");
    f->setSync(ExpressionRef(new SyncValue(-1)), {-1}, "c?");
    m.finish();
    PlainDiscrete s(m.system.get());
    s.setLocation(0, m.at("P.a"));
    s.setLocation(1, m.at("Q.a"));
    EXPECT_FALSE(s.isUrgentSyncEnabled(-1, nullptr));
    EXPECT_TRUE(s.canDelay(nullptr));
}

class UrgentSync : public Discrete {
protected:
    void SetUp() override {
        Discrete::SetUp();
        v = m.system->findVariable("v");
        // hurry is an urgent binary channel and shout an urgent broadcast one. The send on P.a
        // needs v == 1, the receive waits on Q.a, and the shout send on Q.u needs v == 3.
        addChannel(true, false, "hurry");
        addChannel(true, true, "shout");
        send = m.edge(p, "a", "a");
        send->setSync(ExpressionRef(new SyncValue(1)), {1}, "hurry!");
        send->setGuard(ExpressionRef(new VarEquals(v, 1)), ExpressionRef(), "v == 1");
        receive = m.edge(q, "a", "a");
        receive->setSync(ExpressionRef(new SyncValue(-1)), {-1}, "hurry?");
        shout = m.edge(q, "u", "u");
        shout->setSync(ExpressionRef(new SyncValue(2)), {2}, "shout!");
        shout->setGuard(ExpressionRef(new VarEquals(v, 3)), ExpressionRef(), "v == 3");
        m.finish();
        s = std::make_unique<PlainDiscrete>(m.system.get());
        s->setLocation(0, m.at("P.a"));
        s->setLocation(1, m.at("Q.a"));
    }
    Variable* v = nullptr;
    Edge* send = nullptr;
    Edge* receive = nullptr;
    Edge* shout = nullptr;
    std::unique_ptr<DiscreteState> s;
};

TEST_F(UrgentSync, PairsOfDataEnabledEdges) {
    // v = 1 enables both hurry edges, so the urgent sync blocks delay; masking out Q removes the
    // receiver, and v = 2 disables the sender.
    v->setValue(*s, 1);
    EXPECT_TRUE(s->isUrgentSyncEnabled(-1, nullptr));
    EXPECT_FALSE(s->canDelay(nullptr));
    const uint8_t onlyP[] = {1, 0};
    EXPECT_FALSE(s->isUrgentSyncEnabled(-1, onlyP));
    v->setValue(*s, 2);
    EXPECT_FALSE(s->isUrgentSyncEnabled(-1, nullptr));
}

TEST_F(UrgentSync, BroadcastSendAloneSuffices) {
    s->setLocation(1, m.at("Q.u"));
    // With Q in u and v = 3 the broadcast send is enabled with no receiver; v = 1 disables its
    // guard.
    v->setValue(*s, 3);
    EXPECT_TRUE(s->isUrgentSyncEnabled(-1, nullptr));
    v->setValue(*s, 1);
    EXPECT_FALSE(s->isUrgentSyncEnabled(-1, nullptr));
}

// The partner of an urgent synchronisation may sit in a spawned slot; a group
// selects a spawned slot by the process of its location.
TEST_F(UrgentSync, SpawnedSlotsTakePart) {
    // Q's static slot is emptied and Q.a placed in spawned slot 3; the mask {1, 0} still counts
    // the spawned receiver, while group 0 sees the pair only once Q joins that group.
    s->setLocation(1, nullptr);
    ASSERT_TRUE(s->growLocationVector(2));
    s->setLocation(3, m.at("Q.a"));
    v->setValue(*s, 1);
    EXPECT_TRUE(s->isUrgentSyncEnabled(-1, nullptr));
    EXPECT_FALSE(s->canDelay(nullptr));
    const uint8_t onlyP[] = {1, 0};
    EXPECT_TRUE(s->isUrgentSyncEnabled(-1, onlyP));
    p->group = 0;
    q->group = 1;
    EXPECT_FALSE(s->isUrgentSyncEnabled(0, nullptr));
    q->group = 0;
    EXPECT_TRUE(s->isUrgentSyncEnabled(0, nullptr));
    v->setValue(*s, 3);
    s->setLocation(3, m.at("Q.u"));
    EXPECT_TRUE(s->isUrgentSyncEnabled(-1, nullptr));
    s->setLocation(3, nullptr);
    EXPECT_FALSE(s->isUrgentSyncEnabled(-1, nullptr));
}

TEST_F(Discrete, LoopEntriesAndLocationEntries) {
    // noneInMarkedLocation takes a null-terminated edge list: a null or empty list answers false,
    // the Q edge alone true, and adding P's self-loop false.
    Edge* loop = m.edge(p, "a", "a");
    Edge* other = m.edge(q, "a", "u");
    m.finish();
    PlainDiscrete s(m.system.get());
    s.setLocation(0, m.at("P.a"));
    s.setLocation(1, m.at("Q.a"));
    Edge* empty[] = {nullptr};
    Edge* onlyQ[] = {other, nullptr};
    Edge* both[] = {other, loop, nullptr};
    EXPECT_FALSE(s.noneInMarkedLocation(nullptr));
    EXPECT_FALSE(s.noneInMarkedLocation(empty));
    EXPECT_TRUE(s.noneInMarkedLocation(onlyQ));
    EXPECT_FALSE(s.noneInMarkedLocation(both));
    // Each call counts one entry for the occupied P.a, so two calls give 2.
    s.countLocationEntries();
    s.countLocationEntries();
    EXPECT_EQ(m.at("P.a")->getEntered(), 2);
}

}  // namespace
