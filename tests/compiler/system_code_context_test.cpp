// Bytecode run through a SystemCodeContext on the real states of a small
// hand-built System: variable reads and writes on symbolic, concrete and
// discrete-only states, clock tests and clock writes on a zone, clock values
// on a concrete state, dynamic instances, and the index errors carry.
#include "bytecode_testing.h"
#include "runtime/test_model.h"

#include "compiler/program_expression.h"
#include "compiler/system_code_context.h"
#include "runtime/concrete_state.h"
#include "runtime/constant.h"
#include "runtime/state_decorator.h"
#include "runtime/symbolic_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace bytecode_testing;

namespace {

using dbm::boundLe;
using dbm::boundLt;

// Clocks x (1) and y (2); state variables v [0,10] = 1 (word 0), w [-5,5]
// (word 1), a[0..2] [0,7] (words 2-4); meta variable cost (meta word 0);
// double d = 0.5; one process P (idle, busy). The Program runs as written.
class SystemCode : public ::testing::Test {
protected:
    SystemCode() {
        x = m.system->addClock("x", 0.0, false);
        y = m.system->addClock("y", 0.0, false);
        v = m.system->addStateVariable("v", 0, 10, 1, false);
        w = m.system->addStateVariable("w", -5, 5, 0, false);
        for (int k = 0; k < 3; ++k) {
            a[k] = m.system->addStateVariable("a[" + std::to_string(k) + "]", 0, 7, 0, false);
        }
        cost = m.system->addStateMetaVariable("cost", 0, 100, 0);
        d = m.system->addFPVariable("d", 0.5, false);
        m.addProcess("P", {"idle", "busy"});
        m.finish();
        context = base::ObjectRef<SystemCodeContext>(new SystemCodeContext(*m.system));
        program = ProgramRef(new Program(context));
        program->setOptimiserEnabled(false);
    }
    ~SystemCode() override {
        for (SymbolicState* s : symbolic) s->release();
    }

    // Emits the code followed by halt; answers its start address.
    int32_t emit(std::vector<Insn> code) {
        const int32_t start = program->codeSize();
        code.push_back({kHalt});
        emitAll(*program, code);
        return start;
    }
    // Runs the code on the state and answers the top word (0: none left).
    int32_t run(const std::vector<Insn>& code, PublicState& state) { return program->evaluate(&state, emit(code)); }
    // The message of the error the code raises on the state; "" when none.
    std::string errorOf(const std::vector<Insn>& code, PublicState& state) {
        try {
            run(code, state);
        } catch (const CannotEvaluateExpression& e) {
            return e.what();
        }
        return "";
    }
    SymbolicState* symbolicState() {
        symbolic.push_back(m.system->makeInitialSymbolicState());
        return symbolic.back();
    }
    std::unique_ptr<ConcreteState> concreteState() {
        return std::unique_ptr<ConcreteState>(m.system->makeInitialConcreteState());
    }

    int32_t id(const Variable* var) const { return var->getId(); }
    int32_t clock(const Variable* var) const { return static_cast<const ClockVariable*>(var)->getIndex(); }

    TestModel m;
    Variable* x;
    Variable* y;
    Variable* v;
    Variable* w;
    Variable* a[3];
    Variable* cost;
    Variable* d;
    base::ObjectRef<SystemCodeContext> context;
    ProgramRef program;
    std::vector<SymbolicState*> symbolic;
};

TEST_F(SystemCode, ContextShowsTheSystemsVariableLists) {
    const VariableLists lists = context->variables();
    ASSERT_EQ(lists.size(), static_cast<size_t>(m.system->getVariableCount()));
    EXPECT_TRUE(lists.dynamics.empty());
    for (const Variable* var : {x, y, v, w, a[0], a[2], cost, d}) EXPECT_EQ(lists[var->getId()], var);
}

// The same update and read on every kind of state: v := 7, w := -3,
// a[2] := 5, cost := 40, v += 2; then v + w + a[2] + cost.
TEST_F(SystemCode, VariableReadsAndWritesOnEveryStateKind) {
    const std::vector<Insn> code = {
        {kStoreIPop, id(v), 7},
        {kPush, id(w)},
        {kPush, -3},
        {kStore},
        {kPop},
        {kPush, id(a[0])},
        {kPush, 2},
        {kArray, 3, 1},
        {kPush, 5},
        {kStore},
        {kPop},
        {kPush, id(cost)},
        {kPush, 40},
        {kStore},
        {kPop},
        {kPush, id(v)},
        {kPush, 2},
        {kIncrement},
        {kPop},
        {kLid, id(v)},
        {kLid, id(w)},
        {kPlus},
        {kPush, id(a[0])},
        {kPush, 2},
        {kArray, 3, 1},
        {kLoad},
        {kPlus},
        {kLid, id(cost)},
        {kPlus},
    };
    const int32_t expected = 9 - 3 + 5 + 40;

    SymbolicState* s = symbolicState();
    EXPECT_EQ(run(code, *s), expected);
    EXPECT_EQ(std::vector<int32_t>(s->getVariables(), s->getVariables() + 5), (std::vector<int32_t>{9, -3, 0, 0, 5}));
    EXPECT_EQ(s->getMetaVariables()[0], 40);

    auto c = concreteState();
    EXPECT_EQ(run(code, *c), expected);
    EXPECT_EQ(std::vector<int32_t>(c->getVariables(), c->getVariables() + 5), (std::vector<int32_t>{9, -3, 0, 0, 5}));
    EXPECT_EQ(c->getMetaVariables()[0], 40);

    // A discrete-only state (neither symbolic nor concrete): the writes land in
    // the decorator's scratch words, the wrapped state keeps its values.
    auto under = concreteState();
    std::vector<int32_t> words(5), meta(1);
    SimulatingStateDecorator discrete(under.get(), words.data(), meta.data());
    EXPECT_EQ(run(code, discrete), expected);
    EXPECT_EQ(words, (std::vector<int32_t>{9, -3, 0, 0, 5}));
    EXPECT_EQ(meta[0], 40);
    EXPECT_EQ(under->getVariables()[0], 1);
}

TEST_F(SystemCode, RefusedWritesNameTheSystemsVariables) {
    struct Case {
        std::vector<Insn> code;
        const char* message;
    };
    const Case cases[] = {
        {{{kStoreIPop, id(v), 11}}, "Assignment of value '11' to variable 'v' is out of range"},
        {{{kPush, id(w)}, {kPush, -6}, {kStore}}, "Assignment of value '-6' to variable 'w' is out of range"},
        {{{kPush, id(a[0])}, {kPush, 1}, {kArray, 3, 1}, {kPush, 8}, {kStore}},
         "Assignment of value '8' to variable 'a[1]' is out of range"},
        {{{kPush, id(w)}, {kPush, 9}, {kIncrement}}, "Increment variable 'w' is out of range"},
        {{{kPush, id(a[0])}, {kPush, 3}, {kArray, 3, 1}},
         "Index value 3 is out of range. Array length = 3, Element size = 1"},
        {{{kPush, id(cost)}, {kPush, 101}, {kStore}}, "Assignment of value '101' to variable 'cost' is out of range"},
    };
    SymbolicState* s = symbolicState();
    auto c = concreteState();
    for (const Case& k : cases) {
        EXPECT_EQ(errorOf(k.code, *s), k.message);
        EXPECT_EQ(errorOf(k.code, *c), k.message);
    }
    EXPECT_EQ(s->getVariables()[0], 1);
    EXPECT_EQ(c->getVariables()[1], 0);
}

// Ids from kInstanceIdBase reach the dynamic list; a static variable added
// later moves no dynamic id, and the next run sees the new lists.
TEST_F(SystemCode, DynamicIdsAndListsReadAtEveryRun) {
    Variable* dv = m.system->addStateVariable("dv", 0, 9, 0, true);
    auto c = concreteState();
    const int32_t before = id(dv);
    EXPECT_EQ(before, kInstanceIdBase);
    EXPECT_EQ(run({{kStoreIPop, before, 3}, {kLid, before}}, *c), 3);
    EXPECT_EQ(c->getVariables()[m.system->getStateWords()], 3);

    Variable* k = m.system->addConstant(42, false);
    ASSERT_EQ(id(k), m.system->getStaticVariableCount() - 1);
    ASSERT_EQ(id(dv), before);
    EXPECT_EQ(run({{kLid, id(k)}, {kLid, id(dv)}, {kPlus}}, *c), 45);
}

// x and y in [1, 5] with x = y: the clock tests ask the zone and leave it as
// it was; clock writes through variables change it.
TEST_F(SystemCode, ClockTestsAndWritesOnAZone) {
    SymbolicState* s = symbolicState();
    s->delay();
    const dbm::DiffConstraint window[] = {{0, 1, boundLe(-1)}, {1, 0, boundLe(5)}};
    ASSERT_TRUE(s->constrain(window, 2));
    const dbm::fed_t before = s->zone;

    struct Case {
        const char* name;
        int32_t i, j, c, strict;
        int32_t holds;
    };
    const int32_t cx = clock(x), cy = clock(y);
    const Case cases[] = {
        {"x <= 3", cx, 0, 3, 0, 1},     {"x < 1", cx, 0, 1, 1, 0},       {"x <= 1", cx, 0, 1, 0, 1},
        {"x >= 5", 0, cx, -5, 0, 1},    {"x > 5", 0, cx, -5, 1, 0},      {"y - x <= 0", cy, cx, 0, 0, 1},
        {"x - y < 0", cx, cy, 0, 1, 0}, {"x - y <= 0", cx, cy, 0, 0, 1},
    };
    for (const Case& k : cases) {
        // i and j through the clock variables, as compiled guards push them.
        const Insn i = k.i == 0 ? Insn{kPush, 0} : Insn{kLid, k.i == cx ? id(x) : id(y)};
        const Insn j = k.j == 0 ? Insn{kPush, 0} : Insn{kLid, k.j == cx ? id(x) : id(y)};
        EXPECT_EQ(run({i, j, {kPush, k.c}, {kCexpr, k.strict}}, *s), k.holds) << k.name;
        const int32_t bound = k.strict != 0 ? boundLt(k.c) : boundLe(k.c);
        EXPECT_EQ(run({{kCexpri, k.i, k.j, bound}}, *s), k.holds) << k.name;
    }
    EXPECT_EQ(s->zone.compareZoneWise(before), dbm::Equal);

    // x := 0, then y := x.
    run({{kPush, id(x)}, {kPush, 0}, {kStore}, {kPop}}, *s);
    EXPECT_TRUE(s->zone.admitsBound(cx, 0, boundLe(0)));
    EXPECT_FALSE(s->zone.admitsBound(cy, 0, boundLt(1)));
    run({{kPush, id(y)}, {kLid, id(x)}, {kClockCopy}, {kPop}}, *s);
    EXPECT_FALSE(s->zone.admitsBound(0, cy, boundLt(0)));
    EXPECT_FALSE(s->zone.admitsBound(cy, 0, boundLt(0)));
    EXPECT_TRUE(s->zone.admitsBound(cy, 0, boundLe(0)));
}

TEST_F(SystemCode, DoublesOnASymbolicStateWaitForTheFlag) {
    SymbolicState* s = symbolicState();
    s->doubleRet = 0.0;
    // Without the flag the double load only drops the id.
    EXPECT_EQ(run({{kPush, 9}, {kPush, id(d)}, {kDoubleLoad}}, *s), 9);
    run({{kPush, 1}, {kInt2Double}, dpush(2.5), {kDoublePlus}, {kDoubleRet}}, *s);
    EXPECT_EQ(s->doubleRet, 3.5);
    EXPECT_EQ(errorOf({{kLid, id(x)}, {kClockLoad}}, *s), "SymbolicState: clock: x -> double");
}

TEST_F(SystemCode, ClockValuesOnAConcreteState) {
    auto c = concreteState();
    c->setClockValue(clock(x), 2.5);
    c->setClockValue(clock(y), 1.0);
    c->doubleRet = 0.0;
    run({{kLid, id(x)}, {kClockLoad}, {kDoubleRet}}, *c);
    EXPECT_EQ(c->doubleRet, 2.5);
    run({{kPush, id(d)}, {kDoubleLoad}, dpush(0.25), {kDoublePlus}, {kDoubleRet}}, *c);
    EXPECT_EQ(c->doubleRet, 0.75);

    run({{kPush, id(x)}, {kPush, 4}, {kInt2Double}, {kClockStore}, {kPop}}, *c);
    double value = 0;
    c->getClockValue(clock(x), value);
    EXPECT_EQ(value, 4.0);
    EXPECT_EQ(run({{kLid, id(x)}, {kLid, id(y)}, {kPush, 3}, {kCexpr, 0}}, *c), 1);
    EXPECT_EQ(run({{kLid, id(x)}, {kLid, id(y)}, {kPush, 3}, {kCexpr, 1}}, *c), 0);

    run({{kPush, id(y)}, {kLid, id(x)}, {kClockCopy}, {kPop}}, *c);
    c->getClockValue(clock(y), value);
    EXPECT_EQ(value, 4.0);
    run({{kPush, id(x)}, {kPush, 0}, {kStore}, {kPop}}, *c);
    c->getClockValue(clock(x), value);
    EXPECT_EQ(value, 0.0);
}

// Errors raised through a program-backed expression carry the symbolic
// state's tag (also behind a forwarding decorator), -1 elsewhere; the message
// and position stay those of the failing instruction.
TEST_F(SystemCode, ErrorsCarryTheSymbolicStatesTag) {
    ExpressionRef divide = program->makeExpression(emit({{kLid, id(v)}, {kPush, 0}, {kDiv}}), {}, {});
    ExpressionRef clockValue = program->makeExpression(emit({{kLid, id(x)}, {kClockLoad}}), {}, {});
    SymbolicState* s = symbolicState();
    s->tag = 12;
    StateDecorator forwarding(s);
    auto c = concreteState();
    struct Case {
        const char* name;
        Expression* expression;
        PublicState* state;
        const char* message;
        int32_t index;
    };
    const Case cases[] = {
        {"divide, symbolic", divide.get(), s, "Division by zero", 12},
        {"divide, decorated symbolic", divide.get(), &forwarding, "Division by zero", 12},
        {"divide, concrete", divide.get(), c.get(), "Division by zero", -1},
        {"clock value, symbolic", clockValue.get(), s, "SymbolicState: clock: x -> double", 12},
    };
    for (const Case& k : cases) {
        try {
            k.expression->evaluate(*k.state);
            ADD_FAILURE() << k.name << ": no error";
        } catch (const CannotEvaluateExpression& e) {
            EXPECT_STREQ(e.what(), k.message) << k.name;
            EXPECT_EQ(e.getIndex(), k.index) << k.name;
        }
    }
    try {
        divide->evaluate(*s);
    } catch (const CannotEvaluateExpression& e) {
        EXPECT_EQ(e.getPosition(), (std::pair<int32_t, int32_t>{20, 25}));
    }
}

// The context holds the System without a counted reference: the System owns
// code through its expressions, so a counted reference would be a cycle.
TEST_F(SystemCode, ContextDoesNotKeepTheSystemAlive) {
    const int32_t references = m.system->getReferenceCount();
    m.system->getProcess(0)->memberExpressions.push_back(
        program->makeExpression(emit({{kLid, id(v)}, {kPush, 1}, {kPlus}}), {}, {}));
    EXPECT_EQ(m.system->getReferenceCount(), references);
    EXPECT_EQ(program->getReferenceCount(), 2);
    EXPECT_EQ(&context->system(), m.system.get());
}

// One dynamic process Q (number 1, slot 1) of template 0, live on a concrete
// state, with member expressions: 0 is program-backed (v + 1), 1 a constant.
class DynamicSystemCode : public SystemCode {
protected:
    DynamicSystemCode() {
        q = ProcessRef(new Process(1, "Q"));
        Location& l = m.system->getLocationTable().addLocation(1, 0, "run", false, false, true);
        q->setLocation(0, &l);
        q->setInitialLocation(&l);
        m.system->addProcess(q, true);
        q->memberExpressions.push_back(program->makeExpression(emit({{kLid, id(v)}, {kPush, 1}, {kPlus}}), {}, {}));
        q->memberExpressions.push_back(ExpressionRef(new Constant(8)));
        q->dynamicTemplateIndex = 0;
        q->poolPosition = 0;
        q->slot = 1;
        state = concreteState();
        state->setLocation(1, &l);
        auto* records = new std::vector<DynamicInstances>(1);
        (*records)[0].liveCount = 1;
        (*records)[0].processes.push_back(q);
        (*records)[0].slots.push_back(1);
        state->setInstances(records, true);
    }

    ProcessRef q;
    std::unique_ptr<ConcreteState> state;
};

TEST_F(DynamicSystemCode, InstancesMembersAndExit) {
    EXPECT_EQ(run({{kPush, 0}, {kOpNumOf}}, *state), 1);
    EXPECT_EQ(run({{kPush, 0}, {kPush, 0}, {kOpDynProcessIndex}}, *state), 1);
    EXPECT_EQ(run({{kPush, 1}, {kPush, 0}, {kOpDynProcessIndex}}, *state), -1);
    // Member 0 runs nested code of the same program; the outer words survive.
    EXPECT_EQ(run({{kPush, 100}, {kPush, 0}, {kPush, 1}, {kOpDynamicEval}, {kPlus}}, *state), 102);
    EXPECT_EQ(run({{kPush, 1}, {kPush, 1}, {kOpDynamicEval}}, *state), 8);

    EXPECT_EQ(run({{kPush, 5}, {kPush, 1}, {kOpExit}, {kPlus}}, *state), 5);
    EXPECT_EQ(state->getLocation(1), nullptr);
    EXPECT_EQ(run({{kPush, 0}, {kOpNumOf}}, *state), 0);
    EXPECT_EQ(run({{kPush, 0}, {kPush, 0}, {kOpDynProcessIndex}}, *state), -1);
}

TEST_F(DynamicSystemCode, NumbersThatNameNothingAreRefused) {
    struct Case {
        std::vector<Insn> code;
        const char* message;
    };
    const Case cases[] = {
        {{{kPush, 0}, {kPush, 7}, {kOpDynamicEval}}, "Process 7 has no member expression 0"},
        {{{kPush, 2}, {kPush, 1}, {kOpDynamicEval}}, "Process 1 has no member expression 2"},
        {{{kPush, -1}, {kPush, 1}, {kOpDynamicEval}}, "Process 1 has no member expression -1"},
        {{{kPush, 0}, {kPush, -4}, {kOpDynamicEval}}, "Process -4 has no member expression 0"},
        {{{kPush, 99}, {kOpExit}}, "Process 99 does not exist"},
        {{{kPush, -1}, {kOpExit}}, "Process -1 does not exist"},
    };
    for (const Case& k : cases) EXPECT_EQ(errorOf(k.code, *state), k.message);
    EXPECT_EQ(run({{kPush, 0}, {kOpNumOf}}, *state), 1);

    SymbolicState* s = symbolicState();
    EXPECT_EQ(errorOf({{kPush, 1}, {kOpExit}}, *s), "Exit is supported only in SMC");
    EXPECT_EQ(errorOf({{kPush, 0}, {kPush, 1}, {kOpDynamicEval}}, *s), "Dynamic processes are supported only in SMC");
}

// A process whose slot lies beyond a state's location slots (a state made
// before the process existed) is refused instead of written past the array.
TEST_F(SystemCode, ExitOfAProcessWithoutASlotInTheState) {
    auto c = concreteState();
    ProcessRef late(new Process(1, "Late"));
    Location& l = m.system->getLocationTable().addLocation(1, 0, "run", false, false, true);
    late->setLocation(0, &l);
    m.system->addProcess(late, true);
    EXPECT_EQ(errorOf({{kPush, late->getNumber()}, {kOpExit}}, *c),
              "Process " + std::to_string(late->getNumber()) + " has no slot in this state");
}

}  // namespace
