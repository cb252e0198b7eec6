// Fixtures of the concrete-semantics tests: hand-built Systems with clocks,
// invariants, clock guards, rates, channels and branch weights (the compiled
// form a model would have), and recording sinks at the end of a stage.
//
// A clock guard is set the way the compiler sets it: the data guard is a
// program that tests clocks through PublicState::satisfies (so a decorator
// that answers true ignores them) and the full guard is a constraint
// expression that reaches PublicState::constrain. ClockTest and
// ClockComparison are the two clock tests of compiled code. Random streams are seeded
// through RandomStream::setSeedBase before the stages are made.
#pragma once

#include "runtime/test_model.h"

#include "base/random_stream.h"
#include "pipeline/filter.h"
#include "runtime/concrete_state.h"
#include "runtime/constant.h"
#include "smc/concrete_successor.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace smctest {

inline constexpr double kInf = std::numeric_limits<double>::infinity();

// Records the verdicts of the runs a checking stage hands on.
class VerdictSink : public pipeline::Sink<bool> {
public:
    bool put(bool* verdict) override {
        verdicts.push_back(*verdict);
        return true;
    }
    std::vector<bool> verdicts;
};

// Tests x_i - x_j against a raw bound through satisfies, like a compiled
// guard program.
class ClockTest : public Expression {
public:
    explicit ClockTest(dbm::DiffConstraint c) : c_(c) {}
    void accept(ExpressionVisitor&) override {}
    ExpressionRef negate() override { return ExpressionRef(); }
    int32_t evaluate(PublicState& state) override {
        return state.satisfies(static_cast<int32_t>(c_.i), static_cast<int32_t>(c_.j), c_.bound) ? 1 : 0;
    }

private:
    dbm::DiffConstraint c_;
};

// Compares x_i - x_j with a real bound through compareClocks (relation as in
// runtime/clock_comparison.h), like compiled code comparing a clock with a
// double.
class ClockComparison : public Expression {
public:
    ClockComparison(int32_t i, int32_t j, double bound, int32_t relation)
        : i_(i), j_(j), bound_(bound), relation_(relation) {}
    void accept(ExpressionVisitor&) override {}
    ExpressionRef negate() override { return ExpressionRef(); }
    int32_t evaluate(PublicState& state) override { return state.compareClocks(i_, j_, bound_, relation_) ? 1 : 0; }

private:
    int32_t i_, j_;
    double bound_;
    int32_t relation_;
};

// Whether process p is in the location.
class AtLocation : public TrivialExpression {
public:
    AtLocation(int32_t p, Location* location) : p_(p), location_(location) { trivial = true; }
    void accept(ExpressionVisitor&) override {}
    int32_t evaluate(PublicState& state) override { return state.getLocation(p_) == location_ ? 1 : 0; }

private:
    int32_t p_;
    Location* location_;
};

// An observed predicate: brackets the evaluation of its operand and leaves
// its truth value as the real result.
class ObservedPredicate : public Expression {
public:
    explicit ObservedPredicate(ExpressionRef operand, bool observe = true) : operand_(std::move(operand)) {
        observeAcrossDelays = observe;
        doubleResult = true;
    }
    void accept(ExpressionVisitor&) override {}
    ExpressionRef negate() override { return ExpressionRef(); }
    int32_t evaluate(PublicState& state) override {
        state.beginEvaluation();
        const int32_t result = operand_->evaluate(state) != 0 ? 1 : 0;
        state.endEvaluation();
        state.doubleRet = result;
        return result;
    }

private:
    ExpressionRef operand_;
};

struct SemanticsModel : TestModel {
    // A new ordinary clock; answers its index.
    int32_t clock(const std::string& name) {
        system->addClock(name, 0.0, false);
        return system->getClockCount() - 1;
    }
    int32_t channel(const std::string& name, bool urgent = false, bool broadcast = false) {
        return addChannel(urgent, broadcast, name);
    }

    static dbm::DiffConstraint constraint(int32_t i, int32_t j, int32_t c, bool strict) {
        return {static_cast<uint32_t>(i), static_cast<uint32_t>(j), strict ? dbm::boundLt(c) : dbm::boundLe(c)};
    }
    // Clock c <= bound (< when strict).
    static dbm::DiffConstraint upTo(int32_t c, int32_t bound, bool strict = false) {
        return constraint(c, 0, bound, strict);
    }
    // Clock c >= bound (> when strict).
    static dbm::DiffConstraint from(int32_t c, int32_t bound, bool strict = false) {
        return constraint(0, c, -bound, strict);
    }

    void invariant(const std::string& location, dbm::DiffConstraint c) {
        at(location)->setInvariant(ExpressionRef(new SimpleConstraintExpr(c)), "inv");
    }
    void rate(const std::string& location, double r) {
        at(location)->setExponentialRate(ExpressionRef(new DoubleConstant(r)), "rate");
    }
    static Edge* guard(Edge* e, dbm::DiffConstraint c, const std::string& text = "g") {
        e->setGuard(ExpressionRef(new ClockTest(c)), ExpressionRef(new SimpleConstraintExpr(c)), text);
        return e;
    }
    static Edge* sync(Edge* e, int32_t value, const std::string& text = "s") {
        e->setSync(ExpressionRef(new SyncValue(value)), {value}, text);
        return e;
    }
    // A guard on data only: v == value.
    static Edge* when(Edge* e, Variable* v, int32_t value) {
        const ExpressionRef test(new VarEquals(v, value));
        e->setGuard(test, test, v->getName() + " == " + std::to_string(value));
        return e;
    }
    // The update v := value.
    static Edge* assign(Edge* e, Variable* v, int32_t value) {
        e->setUpdate(ExpressionRef(new SetVar(v, value)), v->getName() + " = " + std::to_string(value));
        return e;
    }
    static Edge* weight(Edge* e, int32_t group, int32_t w) {
        e->branchGroup = group;
        e->setWeight(ExpressionRef(new Constant(w)), std::to_string(w));
        return e;
    }
    ExpressionRef atLocation(const std::string& location) {
        Location* l = at(location);
        return ExpressionRef(new AtLocation(l->getProcessIndex(), l));
    }

    // The initial concrete state with clock values set (index 1 up).
    ConcreteState* initial(const std::vector<double>& clocks = {}) {
        ConcreteState* s = system->makeInitialConcreteState();
        for (size_t c = 0; c < clocks.size(); ++c) s->getClockValues().values[c + 1] = clocks[c];
        return s;
    }
};

// A finished model of one process P in location L0 over the named clocks,
// and its state with the given clock values (index 1 up), for the
// decorators that solve clock tests on a state.
struct ClockState {
    ClockState(const std::vector<const char*>& clocks, const std::vector<double>& values) {
        for (const char* name : clocks) model.clock(name);
        model.addProcess("P", {"L0"});
        model.finish();
        state.reset(model.initial(values));
    }
    SemanticsModel model;
    std::unique_ptr<ConcreteState> state;
};

// Makes m (fresh) the one-process branching model: P leaves L0 (x <= 5) once
// x >= 3, for L1 (weight 1) or L2 (weight 3), so a run reaches L1 with
// probability 1/4. The model is finished.
inline void branchingModel(SemanticsModel& m) {
    const int32_t x = m.clock("x");
    Process* p = m.addProcess("P", {"L0", "L1", "L2"});
    m.invariant("P.L0", SemanticsModel::upTo(x, 5));
    SemanticsModel::weight(SemanticsModel::guard(m.edge(p, "L0", "L1"), SemanticsModel::from(x, 3)), 1, 1);
    SemanticsModel::weight(SemanticsModel::guard(m.edge(p, "L0", "L2"), SemanticsModel::from(x, 3)), 1, 3);
    m.finish();
}

// Records what a delay stage hands on: the acting process, the immediate
// flag and the clock values after the delay.
class SuccessorRecorder : public pipeline::Sink<smc::ConcreteSuccessor> {
public:
    struct Entry {
        int32_t process;
        bool immediate;
        std::vector<double> clocks;
        std::vector<double> before;
    };
    bool put(smc::ConcreteSuccessor* s) override {
        entries.push_back({s->process, s->immediate, clocksOf(*s->state), clocksOf(*s->before)});
        return answer;
    }
    static std::vector<double> clocksOf(ConcreteState& state) {
        const ClockValues& c = state.getClockValues();
        return std::vector<double>(c.values, c.values + c.totalCount);
    }
    std::vector<Entry> entries;
    bool answer = true;
};

// Records the locations of the states it receives.
class StateRecorder : public pipeline::Sink<ConcreteState> {
public:
    bool put(ConcreteState* s) override {
        std::vector<Location*> l;
        for (int32_t p = 0; p < s->getSlotCount(); ++p) l.push_back(s->getLocation(p));
        locations.push_back(l);
        clocks.push_back(SuccessorRecorder::clocksOf(*s));
        return answer;
    }
    std::vector<std::vector<Location*>> locations;
    std::vector<std::vector<double>> clocks;
    bool answer = true;
};

// Half-width of a band of k standard deviations around n p for a count of
// successes among n draws with probability p.
inline double binomialBand(int n, double p, double k = 5.0) { return k * std::sqrt(n * p * (1.0 - p)); }

}  // namespace smctest
