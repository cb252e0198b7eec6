// A small PublicState for tests: integer, meta and float arrays, concrete
// clock values, current locations per process slot and live dynamic
// instances, with every clock constraint it is asked about recorded. It tests
// constraints on its clock values the way a concrete state does (tolerance
// 1e-14 on non-strict bounds). With `concrete` set it presents itself as a
// concrete state; the pointer it then answers is only ever compared with null.
// Probe is a trivial expression with a fixed value that counts its evaluations.
#pragma once

#include "runtime/constant.h"
#include "runtime/expression.h"
#include "runtime/public_state.h"

#include <map>
#include <vector>

class FakeState : public PublicState {
public:
    explicit FakeState(size_t variables = 8, size_t clocks = 4)
        : vars(variables, 0), meta(variables, 0), floats(variables, 0.0), clocks(clocks, 0.0), locations(4, nullptr) {}

    int32_t* getMutableVariables() override { return vars.data(); }
    const int32_t* getVariables() const override { return vars.data(); }
    double* getMutableFloats() override { return floats.data(); }
    const double* getFloats() const override { return floats.data(); }
    int32_t* getMetaVariables() override { return meta.data(); }

    bool constrain(const dbm::DiffConstraint* constraints, uint32_t count) override {
        ++constrainCalls;
        lastConstraints.assign(constraints, constraints + count);
        for (uint32_t k = 0; k < count; ++k) {
            const dbm::DiffConstraint& c = constraints[k];
            if (!holds(clocks[c.i] - clocks[c.j], c.bound)) return false;
        }
        return true;
    }
    bool satisfiesDouble(int32_t i, int32_t j, double bound, bool strict) override {
        const double d = clocks[i] - clocks[j];
        return strict ? d < bound : d <= bound + 1e-14;
    }
    bool satisfies(int32_t i, int32_t j, int32_t bound) override { return holds(clocks[i] - clocks[j], bound); }
    void resetClock(int32_t i, int32_t value) override { clocks[i] = value; }
    void copyClock(int32_t i, int32_t j) override { clocks[i] = clocks[j]; }
    Location* getLocation(int32_t p) override { return locations[p]; }
    System* getSystem() override { return nullptr; }
    void setClockValue(int32_t i, double value) override { clocks[i] = value; }
    void getClockValue(int32_t i, double& value) override { value = clocks[i]; }
    ConcreteState* asConcrete() override { return concrete ? reinterpret_cast<ConcreteState*>(this) : nullptr; }
    void beginEvaluation() override { ++evaluations; }
    void endEvaluation() override { --evaluations; }
    std::span<const int32_t> getLiveInstances(int32_t dynamicTemplate) override {
        auto it = live.find(dynamicTemplate);
        if (it == live.end()) return {};
        return it->second;
    }

    static bool holds(double d, int32_t bound) {
        const double c = bound >> 1;
        return (bound & 1) != 0 ? d <= c + 1e-14 : d < c;
    }

    std::vector<int32_t> vars;
    std::vector<int32_t> meta;
    std::vector<double> floats;
    std::vector<double> clocks;
    std::vector<Location*> locations;
    std::map<int32_t, std::vector<int32_t>> live;
    std::vector<dbm::DiffConstraint> lastConstraints;
    int constrainCalls = 0;
    int evaluations = 0;
    bool concrete = true;
};

// A constant operand.
inline ExpressionRef constant(int32_t value) { return ExpressionRef(new Constant(value)); }

// A trivial expression with a fixed value that counts its evaluations and
// reads the variable readId when one is given.
class Probe : public TrivialExpression {
public:
    explicit Probe(int32_t value) : value_(value) { trivial = true; }
    Probe(int32_t value, int32_t readId) : Probe(value) { reads.insert(readId); }
    void accept(ExpressionVisitor&) override {}
    int32_t evaluate(PublicState&) override {
        ++evaluations;
        return value_;
    }
    int evaluations = 0;

private:
    int32_t value_;
};
