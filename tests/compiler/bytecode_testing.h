// Test doubles for the bytecode machine.
//
// TestContext is the machine's view of a compiled model: two variable lists
// built by the add* helpers (ids in order), member expressions by (process,
// member), and a record of the instances removed. TestState is a small state
// holding integer, meta and float arrays and clock values; it records every
// clock test it is asked (i, j, encoded bound; or i, j, real bound, relation)
// and answers from its clock values, and records every constraint with a real
// bound (i, j, bound, strict), which it accepts. As `Kind::Symbolic` it
// refuses clock values as a symbolic state does
// and presents itself as symbolic; as `Kind::Concrete` as concrete; as
// `Kind::Discrete` as neither. The pointers asSymbolic/asConcrete answer are
// only ever compared with null. ProgramFixture is a Program over a fresh
// TestContext with the folder off.
#pragma once

#include <gtest/gtest.h>

#include "compiler/code_context.h"
#include "compiler/opcode.h"
#include "compiler/program.h"
#include "runtime/clock_variable.h"
#include "runtime/constant_variables.h"
#include "runtime/fp_variable.h"
#include "runtime/public_state.h"
#include "runtime/runtime_errors.h"
#include "runtime/state_variables.h"

#include <bit>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace bytecode_testing {

using namespace bytecode;

class TestContext : public CodeContext {
public:
    VariableLists variables() override { return {statics, dynamics}; }
    Expression* memberExpression(int32_t process, int32_t member) override {
        auto it = members.find({process, member});
        return it == members.end() ? nullptr : it->second.get();
    }
    void removeInstance(PublicState&, int32_t process) override { removed.push_back(process); }
    int32_t symbolicIndex(PublicState&) override { return symbolicTag; }

    int32_t add(Variable* v, bool dynamic = false) {
        auto& list = dynamic ? dynamics : statics;
        const int32_t id = dynamic ? kInstanceIdBase + static_cast<int32_t>(dynamics.size())
                                   : static_cast<int32_t>(statics.size());
        v->setId(id);
        if (dynamic) v->setDynamic(true);
        list.emplace_back(v);
        return id;
    }
    // Integer state variable in slot `slot` of the state's array.
    int32_t addInt(const char* name, int32_t min, int32_t max, int32_t slot) {
        return add(new StateVariable(0, min, max, name, slot));
    }
    int32_t addConstant(int32_t value, bool dynamic = false) {
        return add(new ConstantVariable(value, dynamic), dynamic);
    }
    int32_t addClock(const char* name, int32_t index) { return add(new ClockVariable(name, index, 0.0)); }
    int32_t addDouble(const char* name, int32_t slot) { return add(new FPVariable(0.0, name, slot)); }

    std::vector<base::ObjectRef<Variable>> statics;
    std::vector<base::ObjectRef<Variable>> dynamics;
    std::map<std::pair<int32_t, int32_t>, ExpressionRef> members;
    std::vector<int32_t> removed;
    int32_t symbolicTag = 17;
};

class TestState : public PublicState {
public:
    enum class Kind { Discrete, Symbolic, Concrete };

    explicit TestState(Kind kind = Kind::Concrete)
        : kind(kind), vars(16, 0), meta(4, 0), floats(8, 0.0), clocks(4, 0.0) {}

    int32_t* getMutableVariables() override { return vars.data(); }
    const int32_t* getVariables() const override { return vars.data(); }
    double* getMutableFloats() override { return floats.data(); }
    const double* getFloats() const override { return floats.data(); }
    int32_t* getMetaVariables() override { return meta.data(); }
    bool constrain(const dbm::DiffConstraint*, uint32_t) override { return true; }
    // Recorded, and answered true.
    bool satisfiesDouble(int32_t i, int32_t j, double bound, bool strict) override {
        realBounds.emplace_back(i, j, bound, strict);
        return true;
    }
    bool satisfies(int32_t i, int32_t j, int32_t bound) override {
        asked.emplace_back(i, j, bound);
        const double d = clocks[i] - clocks[j];
        const double c = bound >> 1;
        return (bound & 1) != 0 ? d <= c : d < c;
    }
    // Recorded, then answered on the clock values (the default).
    bool compareClocks(int32_t i, int32_t j, double bound, int32_t relation) override {
        compared.emplace_back(i, j, bound, relation);
        return PublicState::compareClocks(i, j, bound, relation);
    }
    void resetClock(int32_t i, int32_t value) override { clocks[i] = value; }
    void copyClock(int32_t i, int32_t j) override {
        copies.emplace_back(i, j);
        clocks[i] = clocks[j];
    }
    Location* getLocation(int32_t) override { return nullptr; }
    System* getSystem() override { return nullptr; }
    void setClockValue(int32_t i, double value) override {
        refuseOnSymbolic();
        clocks[i] = value;
    }
    void getClockValue(int32_t i, double& value) override {
        refuseOnSymbolic();
        value = clocks[i];
    }
    SymbolicState* asSymbolic() override {
        return kind == Kind::Symbolic ? reinterpret_cast<SymbolicState*>(this) : nullptr;
    }
    ConcreteState* asConcrete() override {
        return kind == Kind::Concrete ? reinterpret_cast<ConcreteState*>(this) : nullptr;
    }
    std::span<const int32_t> getLiveInstances(int32_t t) override {
        auto it = live.find(t);
        if (it == live.end()) return {};
        return it->second;
    }

    void refuseOnSymbolic() const {
        if (kind == Kind::Symbolic) throw CannotEvaluateExpression("Clock values are not known", 0, 1);
    }

    Kind kind;
    std::vector<int32_t> vars;
    std::vector<int32_t> meta;
    std::vector<double> floats;
    std::vector<double> clocks;
    std::map<int32_t, std::vector<int32_t>> live;
    std::vector<std::tuple<int32_t, int32_t, int32_t>> asked;
    std::vector<std::tuple<int32_t, int32_t, double, int32_t>> compared;
    std::vector<std::tuple<int32_t, int32_t, double, bool>> realBounds;
    std::vector<std::pair<int32_t, int32_t>> copies;
};

// One instruction for the emit helpers: opcode and up to three operands.
struct Insn {
    int32_t op;
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
};

inline Insn dpush(double x) {
    const uint64_t w = std::bit_cast<uint64_t>(x);
    return {kDoublePush, static_cast<int32_t>(static_cast<uint32_t>(w)),
            static_cast<int32_t>(static_cast<uint32_t>(w >> 32))};
}

// Emits the instructions in order; instruction k gets the position (10k, 10k+5).
inline void emitAll(Program& program, const std::vector<Insn>& code) {
    int32_t k = 0;
    for (const Insn& i : code) {
        program.emit({10 * k, 10 * k + 5}, i.op, i.a, i.b, i.c);
        ++k;
    }
}

// The opcodes and operands of the code from `start`, as instructions.
inline std::vector<Insn> decode(Program& program, int32_t start = 0) {
    std::vector<Insn> out;
    for (int32_t addr = start; addr < program.codeSize();) {
        const int32_t op = program.opcodeAt(addr);
        const int32_t n = operandCount(op);
        Insn insn{op};
        int32_t* words = program.codeAt(addr + 1);
        if (n > 0) insn.a = words[0];
        if (n > 1) insn.b = words[1];
        if (n > 2) insn.c = words[2];
        out.push_back(insn);
        addr += 1 + n;
    }
    return out;
}

inline bool operator==(const Insn& x, const Insn& y) { return x.op == y.op && x.a == y.a && x.b == y.b && x.c == y.c; }

// A Program over a fresh TestContext with the folder off, so code runs as
// written; emit appends code and answers its start address.
class ProgramFixture : public ::testing::Test {
protected:
    ProgramFixture() : context(new TestContext), program(new Program(context)) { program->setOptimiserEnabled(false); }
    int32_t emit(const std::vector<Insn>& code) {
        const int32_t start = program->codeSize();
        emitAll(*program, code);
        return start;
    }

    base::ObjectRef<TestContext> context;
    ProgramRef program;
};

}  // namespace bytecode_testing
