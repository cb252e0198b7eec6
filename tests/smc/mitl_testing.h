// Helpers for the MITL formula tests: a small state (runtime/fake_state.h)
// whose integer variables decide the atoms, counted atoms over named
// variables, builders for the connectives, and the printed text of a formula.
//
// Layout of the state's variables: p at 0, q at 1, the quantifier variable at
// 2, and the flag of instance i at kFlags + i (read by InstanceFlag, the body
// of the quantifier tests).
#pragma once

#include <sstream>
#include <string>

#include "model/expression.h"
#include "model/symbols.h"
#include "runtime/fake_state.h"
#include "runtime/state_variables.h"
#include "smc/mitl_nodes.h"

namespace mitltest {

using smc::MitlRef;

// A state variable as an atom's predicate that counts its evaluations.
class CountingVariable : public StateVariable {
public:
    CountingVariable(std::string name, int32_t index) : StateVariable(0, 0, 1000, std::move(name), index) {}
    int32_t evaluate(PublicState& state) override {
        ++evaluations;
        return getValue(state);
    }
    int evaluations = 0;
};

// The flag of the instance whose id the quantifier variable holds.
class InstanceFlag : public TrivialExpression {
public:
    InstanceFlag(int32_t variableIndex, int32_t flags) : variableIndex_(variableIndex), flags_(flags) {}
    void accept(ExpressionVisitor&) override {}
    int32_t evaluate(PublicState& state) override {
        return state.getVariables()[flags_ + state.getVariables()[variableIndex_]];
    }

private:
    int32_t variableIndex_;
    int32_t flags_;
};

struct MitlFixture {
    static constexpr int32_t kP = 0;
    static constexpr int32_t kQ = 1;
    static constexpr int32_t kInstance = 2;
    static constexpr int32_t kFlags = 4;

    FakeState state{16, 2};
    VESK::scope_t scope = VESK::scope_t::makeRoot();
    VESK::type_t boolT = VESK::type_t::makePrimitive(VESK::NK_BOOL);
    base::ObjectRef<CountingVariable> pVar{new CountingVariable("p", kP)};
    base::ObjectRef<CountingVariable> qVar{new CountingVariable("q", kQ)};
    base::ObjectRef<Variable> instanceVar{new StateVariable(0, 0, 1000, "i", kInstance)};

    MitlRef atom(const base::ObjectRef<CountingVariable>& var) {
        const VESK::binding_t b = scope.declare(var->getName(), boolT, nullptr);
        return MitlRef(new smc::MitlAtom(ExpressionRef(var.get()), VESK::expression_t::makeIdentifier(b)));
    }
    MitlRef p() { return atom(pVar); }
    MitlRef q() { return atom(qVar); }
    // The atom "flag" of the current instance.
    MitlRef flag() {
        const VESK::binding_t b = scope.declare("flag", boolT, nullptr);
        return MitlRef(new smc::MitlAtom(ExpressionRef(new InstanceFlag(kInstance, kFlags)),
                                         VESK::expression_t::makeIdentifier(b)));
    }
    void set(bool p, bool q) {
        state.vars[kP] = p;
        state.vars[kQ] = q;
    }
    // Live instances of dynamic template 0 with their flags.
    void live(const std::vector<std::pair<int32_t, bool>>& instances) {
        std::vector<int32_t>& ids = state.live[0];
        ids.clear();
        for (const auto& [id, value] : instances) {
            ids.push_back(id);
            state.vars[kFlags + id] = value;
        }
    }
};

inline MitlRef conj(const MitlRef& l, const MitlRef& r) { return MitlRef(new smc::MitlConj(l, r)); }
inline MitlRef disj(const MitlRef& l, const MitlRef& r) { return MitlRef(new smc::MitlDisj(l, r)); }
inline MitlRef next(const MitlRef& f) { return MitlRef(new smc::MitlNext(f)); }
inline MitlRef until(const MitlRef& l, const MitlRef& r, double a, double b) {
    return MitlRef(new smc::MitlUntil(l, r, a, b, 0));
}
inline MitlRef release(const MitlRef& l, const MitlRef& r, double a, double b) {
    return MitlRef(new smc::MitlRelease(l, r, a, b, 0));
}
inline MitlRef yes() { return MitlRef(new smc::MitlTrue()); }
inline MitlRef no() { return MitlRef(new smc::MitlFalse()); }

inline std::string text(const MitlRef& f) {
    std::ostringstream out;
    f->print(out);
    return out.str();
}

}  // namespace mitltest
