/*
 * Checks how System registers variables and processes, hands out ids, state words, floats and
 * clock positions, and keeps its role lists, lookups, updates, special variables and state pool
 * consistent. Every test builds a fresh TestModel, whose constructor already registers the clock
 * t(0) with id 0. As a result, the first variable a test adds gets id 1 and the first added clock
 * takes clock position 1. Static variables count up from there. Variables registered with the last
 * flag set take ids from kInstanceIdBase upward, and their words, floats and clocks sit after the
 * static part of each state array.
 */
#include "test_model.h"

#include "runtime/bit_variables.h"
#include "runtime/clock_variable.h"
#include "runtime/concrete_state.h"
#include "runtime/constant_variables.h"
#include "runtime/fp_variable.h"
#include "runtime/runtime_errors.h"
#include "runtime/state_variables.h"
#include "runtime/symbolic_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

TEST(SystemRegistration, IdsWordIndicesAndLists) {
    TestModel m;
    System& s = *m.system;
    Variable* a = s.addStateVariable("a", 0, 5, 1, false);
    Variable* k = s.addConstant(7, false);
    Variable* meta = s.addStateMetaVariable("m", 0, 3, 2);
    Variable* f = s.addFPVariable("f", 1.5, false);
    Variable* b = s.addStateVariable("b", -1, 1, 0, false);
    // t(0) holds id 0, so a gets 1 and the constant k, registered next, gets 2.
    EXPECT_EQ(a->getId(), 1);
    EXPECT_EQ(k->getId(), 2);
    // A state variable lists its own id among the ids it reads.
    EXPECT_TRUE(a->reads.count(a->getId()));
    // b is the second state word, index 1, because the constant, the meta variable and the float
    // registered between a and b took no state word.
    EXPECT_EQ(static_cast<StateVariable*>(b)->getIndex(), 1);
    EXPECT_EQ(s.getStateWords(), 2);
    EXPECT_EQ(s.getMetaWords(), 1);
    EXPECT_EQ(s.getStaticFloats(), 1);
    // The initialisation list keeps registration order but leaves out the constant k and the clock
    // t(0); getStateVariableIds holds only the two state variables.
    EXPECT_EQ(s.getInitialisationList(), (std::vector<int32_t>{a->getId(), meta->getId(), f->getId(), b->getId()}));
    EXPECT_EQ(s.getStateVariableIds(), (std::vector<int32_t>{a->getId(), b->getId()}));
    EXPECT_EQ(s.getVariable(k->getId()), k);
}

// Static variables registered after instance variables (what a query adds)
// move no instance id; the instance words, floats and clocks follow the static
// ones in the state arrays, and a state made afterwards has both parts where
// the variables read them.
TEST(SystemRegistration, InstanceIdsStayAndInstanceWordsFollowTheStaticPart) {
    TestModel m;
    System& s = *m.system;
    s.addStateVariable("a", 0, 9, 1, false);
    s.addClock("x", 0.0, false);
    Variable* d = s.addStateVariable("d", 0, 9, 4, true);
    Variable* h = s.addFPVariable("h", 0.0, true);
    Variable* c = s.addClock("c", 0.0, true);
    // Instance ids count up from kInstanceIdBase in registration order, whatever the kind of
    // variable.
    EXPECT_EQ(d->getId(), kInstanceIdBase);
    EXPECT_EQ(h->getId(), kInstanceIdBase + 1);
    EXPECT_EQ(c->getId(), kInstanceIdBase + 2);
    EXPECT_EQ(s.getVariable(kInstanceIdBase + 2), c);
    EXPECT_TRUE(s.hasVariable(kInstanceIdBase + 2));
    // hasVariable rejects the first unused instance id, the first unused static id and negative
    // ids.
    EXPECT_FALSE(s.hasVariable(kInstanceIdBase + 3));
    EXPECT_FALSE(s.hasVariable(s.getStaticVariableCount()));
    EXPECT_FALSE(s.hasVariable(-1));

    // What a query and a check add: a hidden state variable, bits, a float,
    // the time clock.
    Variable* q = s.addStateVariable("EXISTS", -1, 9, -1, false);
    // Thirty-three bits take two more state words, so the instance words have to move further
    // along.
    s.addBitVariables("bits", 0, std::vector<bool>(33, false));
    Variable* g = s.addFPVariable("g", 2.5, false);
    s.addTimeClock();
    EXPECT_EQ(d->getId(), kInstanceIdBase);
    EXPECT_EQ(c->getId(), kInstanceIdBase + 2);
    // The hidden variable is static, so it takes an id below the instance range and leaves the
    // next instance id at kInstanceIdBase + 3.
    EXPECT_LT(q->getId(), kInstanceIdBase);
    EXPECT_EQ(s.nextVariableId(true), kInstanceIdBase + 3);
    // Each instance index equals the size of the static part it follows, so word, float and clock
    // positions shift as static variables are added before them.
    EXPECT_EQ(static_cast<StateVariable*>(d)->getIndex(), s.getStateWords());
    EXPECT_EQ(static_cast<FPVariable*>(h)->getIndex(), s.getStaticFloats());
    EXPECT_EQ(static_cast<ClockVariable*>(c)->getIndex(), s.getClockCount());

    std::unique_ptr<ConcreteState> state(s.makeInitialConcreteState());
    // The only instance state word is d's, placed after all static words.
    ASSERT_EQ(state->getVariableCount(), s.getStateWords() + 1);
    ASSERT_TRUE(d->setValue(*state, 7));
    ASSERT_TRUE(h->setDoubleValue(*state, 0.25));
    ASSERT_TRUE(c->setDoubleValue(*state, 3.5));
    EXPECT_EQ(q->getValue(*state), -1) << "the instance word is not the hidden variable's";
    EXPECT_EQ(g->getDoubleValue(*state), 2.5);
    EXPECT_EQ(state->getVariables()[s.getStateWords()], 7);
    EXPECT_EQ(state->getFloats()[s.getStaticFloats()], 0.25);
    double time = -1;
    // The time clock was added after c was registered, yet it sits in the static clock part and
    // starts at 0.
    state->getClockValue(s.getTimeClockPosition(), time);
    EXPECT_EQ(time, 0.0);
    EXPECT_EQ(c->getDoubleValue(*state), 3.5);

    // Removing the time clock shrinks the static clocks by one, and c's index moves back down with
    // them.
    s.removeTimeClock();
    EXPECT_EQ(static_cast<ClockVariable*>(c)->getIndex(), s.getClockCount());
}

TEST(SystemRegistration, ProcessesAreConstantsOfTheirNumber) {
    TestModel m;
    m.addProcess("P", {"a"});
    m.addProcess("Q", {"a"});
    // The two processes added through the model are numbers 0 and 1, so R becomes 2. A process
    // with no locations is enough, since only its number is checked.
    ProcessRef r(new Process(0, "R"));
    Variable* v = m.system->addProcess(r, false);
    EXPECT_EQ(r->getNumber(), 2);
    // addProcess registers the process as a constant variable whose initial value is the process
    // number.
    EXPECT_NE(dynamic_cast<ConstantVariable*>(v), nullptr);
    EXPECT_EQ(v->getInitialValue(), 2);
    EXPECT_EQ(m.system->getProcess(2), r.get());
    ProcessRef d(new Process(0, "D"));
    // An instance process continues the same numbering, so D gets 3.
    m.system->addProcess(d, true);
    EXPECT_EQ(d->getNumber(), 3);
    EXPECT_EQ(m.system->getProcess(3), d.get());
}

TEST(SystemRegistration, BitArraysPackThirtyTwoToAWord) {
    TestModel m;
    std::vector<bool> values(64, false);
    values[33] = true;
    const std::vector<Variable*> bits = m.system->addBitVariables("flags", 0, values);
    ASSERT_EQ(bits.size(), 64u);
    EXPECT_EQ(m.system->getStateWords(), 2);
    // 64 bits fill exactly two 32-bit words: bit 31 is the last of word 0 and bit 32 the first of
    // word 1.
    EXPECT_EQ(static_cast<StateBitVariable*>(bits[31])->getWord(), 0);
    EXPECT_EQ(static_cast<StateBitVariable*>(bits[32])->getWord(), 1);
    // Element names add the position to the base index given, here 0, and each initial value comes
    // from the vector.
    EXPECT_EQ(bits[33]->getName(), "flags[33]");
    EXPECT_EQ(bits[33]->getInitialValue(), 1);
    // An empty vector registers nothing and takes no word.
    EXPECT_TRUE(m.system->addBitVariables("none", 0, {}).empty());
    EXPECT_EQ(m.system->getStateWords(), 2);
    const std::vector<Variable*> meta = m.system->addMetaBitVariables("mb", 3, {true, false});
    // Meta bits are named from base 3, so the second is mb[4], and both join the system meta ids
    // in order.
    EXPECT_EQ(meta[1]->getName(), "mb[4]");
    EXPECT_EQ(m.system->getSystemMetaIds(), (std::vector<int32_t>{meta[0]->getId(), meta[1]->getId()}));
}

TEST(SystemRegistration, FindVariableSearchesStaticVariablesOnly) {
    TestModel m;
    Variable* first = m.system->addStateVariable("v", 0, 1, 0, false);
    m.system->addStateVariable("v", 0, 1, 0, false);
    m.system->addStateVariable("d", 0, 1, 0, true);
    // Of two static variables named v the first registered wins, and the instance variable d is
    // not searched at all.
    EXPECT_EQ(m.system->findVariable("v"), first);
    EXPECT_EQ(m.system->findVariable("d"), nullptr);
    EXPECT_EQ(m.system->findVariable("nope"), nullptr);
}

TEST(SystemRegistration, RemoveVariablesFrom) {
    TestModel m;
    const int32_t staticCount = m.system->getStaticVariableCount();
    m.system->addStateVariable("d", 0, 1, 0, true);
    m.system->addStateVariable("e", 0, 1, 0, true);
    // Removing from kInstanceIdBase + 1 drops e and keeps d.
    m.system->removeVariablesFrom(kInstanceIdBase + 1);
    EXPECT_EQ(m.system->getDynamicVariableCount(), 1);
    // A static id as the start reaches no instance variable, and the static count stays as it was.
    m.system->removeVariablesFrom(staticCount);
    EXPECT_EQ(m.system->getDynamicVariableCount(), 1) << "static ids name no instance variable";
    m.system->removeVariablesFrom(kInstanceIdBase);
    EXPECT_EQ(m.system->getDynamicVariableCount(), 0);
    EXPECT_EQ(m.system->getStaticVariableCount(), staticCount);
    EXPECT_TRUE(m.system->getDynamicStateVariableIds().empty()) << "removed ids leave the role lists";
    // A variable that reuses an id is listed, and renumbered, once.
    auto* reused = static_cast<StateVariable*>(m.system->addStateVariable("r", 0, 1, 0, true));
    // The freed id kInstanceIdBase is handed out again.
    EXPECT_EQ(reused->getId(), kInstanceIdBase);
    const int32_t word = reused->getIndex();
    // Adding a static state word shifts r's instance word by one.
    m.system->addStateVariable("s", 0, 1, 0, false);
    EXPECT_EQ(reused->getIndex(), word + 1);
    // r appears once in the role list, even though the removed d held the same id.
    EXPECT_EQ(m.system->getDynamicStateVariableIds(), std::vector<int32_t>{kInstanceIdBase});
    m.system->addConstant(1, false);
    m.system->addConstant(2, false);
    // Ids staticCount, staticCount + 1 and staticCount + 2 are s and the two constants, so
    // removing from staticCount + 1 drops both constants and keeps s.
    m.system->removeVariablesFrom(staticCount + 1);
    EXPECT_EQ(m.system->getStaticVariableCount(), staticCount + 1);
}

// Global updates run in the order added.
class AppendDigit : public TrivialExpression {
public:
    // evaluate shifts v's value one decimal digit left and appends digit_, so the final value
    // spells out the order in which the updates ran; it returns 0.
    AppendDigit(Variable* v, int32_t digit) : v_(v), digit_(digit) { trivial = true; }
    void accept(ExpressionVisitor&) override {}
    int32_t evaluate(PublicState& state) override {
        v_->setValue(state, v_->getValue(state) * 10 + digit_);
        return 0;
    }

private:
    Variable* v_;
    int32_t digit_;
};

TEST(SystemUpdates, GlobalAndStepUpdatesChainInOrder) {
    TestModel m;
    Variable* v = m.system->addStateVariable("v", 0, 100000, 0, false);
    Process* p = m.addProcess("P", {"a"});
    Edge* e = m.edge(p, "a", "a");
    e->setUpdate(ExpressionRef(new AppendDigit(v, 3)), "");
    m.finish();
    m.system->addGlobalUpdate(ExpressionRef(new AppendDigit(v, 1)));
    m.system->addGlobalUpdate(ExpressionRef(new AppendDigit(v, 2)));
    m.system->addStepUpdate(ExpressionRef(new AppendDigit(v, 4)));
    SymbolicState* s = m.system->makeInitialSymbolicState();
    // applyUpdates takes a null-terminated array of edges, here holding only e.
    Edge* t[] = {e, nullptr};
    m.system->applyUpdates(*s, t);
    // From 0 the value goes 1, 12, 123, 1234: both global updates in the order added, then the
    // edge's update, then the step update.
    EXPECT_EQ(v->getValue(*s), 1234);
    s->release();
}

TEST(SystemSpecial, TimeClockAddedOnceAndRemoved) {
    TestModel m;
    m.system->addClock("x", 0.0, false);
    Variable* time = m.system->addTimeClock();
    EXPECT_EQ(time->getName(), "#time");
    // t(0) and x hold positions 0 and 1, so #time is placed at 2.
    EXPECT_EQ(m.system->getTimeClockPosition(), 2);
    // A second call returns the same variable and adds no clock.
    EXPECT_EQ(m.system->addTimeClock(), time);
    EXPECT_EQ(m.system->getClockCount(), 3);
    m.system->removeTimeClock();
    EXPECT_FALSE(m.system->hasTimeClock());
    EXPECT_EQ(m.system->getClockCount(), 2);
    EXPECT_EQ(m.system->findVariable("#time"), nullptr);
    // Removing again when no time clock exists changes nothing.
    m.system->removeTimeClock();
    EXPECT_EQ(m.system->getClockCount(), 2);
}

TEST(SystemSpecial, TimeClockNotLastIsABug) {
    TestModel m;
    m.system->addTimeClock();
    // A clock registered after #time leaves #time no longer last.
    m.system->addClock("late", 0.0, false);
    const int32_t before = m.system->getStaticVariableCount();
    try {
        m.system->addTimeClock();
        FAIL();
    } catch (const Bug& bug) {
        EXPECT_STREQ(bug.what(), "Add: #time is not the last variable!");
    }
    try {
        m.system->removeTimeClock();
        FAIL();
    } catch (const Bug& bug) {
        EXPECT_STREQ(bug.what(), "Remove: #time is not the last variable!");
    }
    // Both failed calls throw Bug without changing the static variable count.
    EXPECT_EQ(m.system->getStaticVariableCount(), before);
}

TEST(SystemSpecial, TauMustBeTheLastVariable) {
    TestModel m;
    const int32_t clocks = m.system->getClockCount();
    m.system->addClock("#tau", 0.0, false);
    m.system->addClock("other", 0.0, false);
    const int32_t before = m.system->getStaticVariableCount();
    try {
        // removeTau is given the clock count from before #tau was added.
        m.system->removeTau(clocks);
        FAIL();
    } catch (const Bug& bug) {
        EXPECT_STREQ(bug.what(), "Remove: #tau is not the last variable!");
    }
    EXPECT_EQ(m.system->getStaticVariableCount(), before);
    EXPECT_EQ(m.system->getClockCount(), clocks + 2);

    // A fresh model shows the success case: with #tau last, removal restores the clock count and
    // the name is no longer found.
    TestModel n;
    const int32_t count = n.system->getClockCount();
    n.system->addClock("#tau", 0.0, false);
    n.system->removeTau(count);
    EXPECT_EQ(n.system->getClockCount(), count);
    EXPECT_EQ(n.system->findVariable("#tau"), nullptr);
}

TEST(SystemSpecial, DepthAndDistAreAddedOnce) {
    TestModel m;
    m.addProcess("P", {"a"});
    m.finish();
    m.system->addDepthVariable();
    Expression* step = m.system->getStepUpdate();
    // A second addDepthVariable keeps the step update it already installed.
    m.system->addDepthVariable();
    EXPECT_EQ(m.system->getStepUpdate(), step);
    m.system->addDistVariable();
    m.system->addDistVariable();
    // #depth and #dist add two state meta ids in total, despite the repeated calls.
    EXPECT_EQ(m.system->getStateMetaIds().size(), 2u);
    Variable* depth = m.system->findVariable("#depth");
    Variable* dist = m.system->findVariable("#dist");
    // #dist takes the lowest int32_t value as its minimum.
    EXPECT_EQ(dist->getMin(), INT32_MIN);
    SymbolicState* s = m.system->makeInitialSymbolicState();
    Edge* none[] = {nullptr};
    // Each applyUpdates with no edges still runs the step update, which counts #depth up, so two
    // calls leave it at 2.
    m.system->applyUpdates(*s, none);
    m.system->applyUpdates(*s, none);
    EXPECT_EQ(depth->getValue(*s), 2);
    s->release();
}

// Special variables change the shape of states: pooled states of the old
// shape must never come back.
TEST(SystemPool, DrainedWhenSpecialVariablesComeAndGo) {
    TestModel m;
    m.addProcess("P", {"a"});
    m.finish();
    // pooled takes one state and returns it, so the pool holds a state of the current shape, then
    // reports the pool size.
    auto pooled = [&] {
        m.system->takeState()->release();
        return m.system->getPoolSize();
    };
    const int32_t clocks = m.system->getClockCount();
    ASSERT_EQ(pooled(), 1u);
    // Each special variable that comes or goes must leave the pool empty.
    m.system->addDepthVariable();
    EXPECT_EQ(m.system->getPoolSize(), 0u);
    pooled();
    m.system->addDistVariable();
    EXPECT_EQ(m.system->getPoolSize(), 0u);
    pooled();
    m.system->addClock("#tau", 0.0, false);
    EXPECT_EQ(m.system->getPoolSize(), 0u);
    SymbolicState* s = m.system->takeState();
    // A state taken after #tau has one zone dimension per clock, including #tau, and two fixed
    // meta slots for #depth and #dist.
    EXPECT_EQ(s->zone.getDimension(), static_cast<uint32_t>(clocks + 1));
    EXPECT_EQ(s->getMetaArray().fixed, 2);
    s->release();
    m.system->removeTau(clocks);
    EXPECT_EQ(m.system->getPoolSize(), 0u);
    pooled();
    m.system->addTimeClock();
    EXPECT_EQ(m.system->getPoolSize(), 0u);
    pooled();
    m.system->removeTimeClock();
    EXPECT_EQ(m.system->getPoolSize(), 0u);
}

TEST(SystemPool, TakeAndReleaseRecycleStates) {
    TestModel m;
    m.addProcess("P", {"a"});
    m.finish();
    SymbolicState* a = m.system->takeState();
    // A freshly built state comes with an empty zone, constrain on it reports false, and its tag
    // is -1.
    EXPECT_TRUE(a->zone.isEmpty());
    EXPECT_FALSE(a->constrain(nullptr, 0));
    EXPECT_EQ(a->tag, -1);
    a->release();
    EXPECT_EQ(m.system->getPoolSize(), 1u);
    // release puts the state in the pool, and the next takeState hands back that same object.
    EXPECT_EQ(m.system->takeState(), a);
    EXPECT_EQ(m.system->getPoolSize(), 0u);
    a->release();
}

// A static special variable registered after dynamic variables keeps the
// dynamic ids and the lists that hold them in step with getVariable.
TEST(SystemIds, DynamicIdsStayValidAcrossStaticAdditions) {
    TestModel m;
    Variable* d = m.system->addStateVariable("d", 0, 1, 0, true);
    Variable* c = m.system->addClock("dc", 0.0, true);
    m.system->addDistVariable();
    m.system->addClock("#tau", 0.0, false);
    // Each dynamic variable is still found by its id and reads only itself.
    for (Variable* v : {d, c}) {
        EXPECT_EQ(m.system->getVariable(v->getId()), v);
        EXPECT_TRUE(v->reads.count(v->getId()));
        EXPECT_EQ(v->reads.size(), 1u);
    }
    EXPECT_EQ(m.system->getDynamicStateVariableIds(), (std::vector<int32_t>{d->getId()}));
    EXPECT_EQ(m.system->getDynamicInitialisationList(), (std::vector<int32_t>{d->getId()}));
    // The instance clock c sits right after the static clocks, both before and after #tau comes
    // and goes.
    EXPECT_EQ(m.system->getClockVariable(m.system->getClockCount()), c);
    EXPECT_EQ(static_cast<ClockVariable*>(c)->getIndex(), m.system->getClockCount());
    // #tau is the last static clock, so its position is the clock count minus one.
    m.system->removeTau(m.system->getClockCount() - 1);
    EXPECT_EQ(m.system->getVariable(d->getId()), d);
    EXPECT_EQ(m.system->getClockVariable(m.system->getClockCount()), c);
    EXPECT_EQ(static_cast<ClockVariable*>(c)->getIndex(), m.system->getClockCount());
}

TEST(SystemLookups, CollectClocksAndClockVariables) {
    TestModel m;
    Variable* x = m.system->addClock("x", 0.0, false);
    Variable* v = m.system->addStateVariable("v", 0, 1, 0, false);
    Variable* e = m.system->addClock("e", 0.0, true);
    // collectClocks maps clock ids to clock positions and drops ids that name a non-clock or no
    // variable. x is position 1 after t(0), and the instance clock e is position 2.
    EXPECT_EQ(m.system->collectClocks({x->getId(), v->getId(), e->getId(), 999}), (std::set<int32_t>{1, 2}));
    EXPECT_EQ(m.system->getClockVariable(1), x);
    EXPECT_EQ(m.system->getClockVariable(2), e);
    // The clock list includes t(0), x and e.
    EXPECT_EQ(m.system->getClockVariables().size(), 3u);
}

TEST(SystemPriorities, DelegatesToTheRelation) {
    TestModel m;
    addChannel(false, false, "a");
    addChannel(false, false, "b");
    // Channel 2 gets priority over channel 1. The relation is not symmetric, and an unknown
    // channel number has no priority.
    m.system->setChannelPriority({2}, {1});
    std::string message;
    EXPECT_TRUE(m.system->checkPriorities(message));
    EXPECT_TRUE(m.system->hasPriority(2, 1));
    EXPECT_FALSE(m.system->hasPriority(1, 2));
    EXPECT_FALSE(m.system->hasPriority(5, 1));
    // Adding the reverse order makes the relation inconsistent, so checkPriorities reports false
    // with a message naming channel 1.
    m.system->setChannelPriority({1}, {2});
    EXPECT_FALSE(m.system->checkPriorities(message));
    EXPECT_EQ(message, "$Inconsistent_priorities_for_channels 1 $and 1");
}

TEST(SystemText, PrintVariablesWritesOneLinePerStaticVariable) {
    TestModel m;
    m.system->addStateVariable("v", 0, 3, 1, false);
    m.system->addConstant(5, false);
    std::ostringstream out;
    m.system->printVariables(out);
    // Each line starts with the id and kind, and the lines follow id order: t(0), then v, then the
    // constant.
    EXPECT_EQ(out.str(), "0:clock:0:t(0)\n1:var:0:3:1:0:v\n2:const:5\n");
}

}  // namespace
