// A small hand-built System for the tests of processes, states and system
// services, and the expressions such a model needs (the compiler's bytecode
// is not used here).
//
// TestModel starts with an empty channel table, the reference clock "t(0)"
// and no processes; addProcess builds a process over named locations (the
// first one initial) and registers it; edge() adds an edge between two of its
// locations. finish() hands the edges to their processes.
#pragma once

#include "runtime/channel_table.h"
#include "runtime/edge.h"
#include "runtime/intern_table.h"
#include "runtime/location.h"
#include "runtime/process.h"
#include "runtime/public_state.h"
#include "runtime/simple_constraint_expr.h"
#include "runtime/system.h"
#include "runtime/variable.h"

#include <map>
#include <string>
#include <vector>

// v := value (or v := w when from is set); reads from, writes v.
class SetVar : public TrivialExpression {
public:
    SetVar(Variable* v, int32_t value, Variable* from = nullptr) : v_(v), value_(value), from_(from) {
        trivial = true;
        writes.insert(v->getId());
        if (from != nullptr) reads.insert(from->getId());
    }
    void accept(ExpressionVisitor&) override {}
    int32_t evaluate(PublicState& state) override {
        v_->setValue(state, from_ != nullptr ? from_->getValue(state) : value_);
        return 1;
    }

private:
    Variable* v_;
    int32_t value_;
    Variable* from_;
};

// v == value
class VarEquals : public TrivialExpression {
public:
    VarEquals(Variable* v, int32_t value) : v_(v), value_(value) {
        trivial = true;
        reads.insert(v->getId());
    }
    void accept(ExpressionVisitor&) override {}
    int32_t evaluate(PublicState& state) override { return v_->getValue(state) == value_ ? 1 : 0; }

private:
    Variable* v_;
    int32_t value_;
};

// Clock x := value, or x := clock y when copy is set; writes x (reads y).
class ClockAssign : public Expression {
public:
    ClockAssign(Variable* x, int32_t value, Variable* y = nullptr) : x_(x), value_(value), y_(y) {
        writes.insert(x->getId());
        if (y != nullptr) reads.insert(y->getId());
    }
    void accept(ExpressionVisitor&) override {}
    ExpressionRef negate() override { return ExpressionRef(); }
    int32_t evaluate(PublicState& state) override {
        if (y_ != nullptr) {
            state.copyClock(x_->evaluate(state), y_->evaluate(state));
        } else {
            state.resetClock(x_->evaluate(state), value_);
        }
        return 1;
    }

private:
    Variable* x_;
    int32_t value_;
    Variable* y_;
};

// The synchronisation value of an edge: a constant signed channel number.
class SyncValue : public TrivialExpression {
public:
    explicit SyncValue(int32_t value) : value_(value) { trivial = true; }
    void accept(ExpressionVisitor&) override {}
    int32_t evaluate(PublicState&) override { return value_; }

private:
    int32_t value_;
};

inline ExpressionRef clockBound(int32_t i, int32_t j, int32_t bound) {
    return ExpressionRef(new SimpleConstraintExpr({static_cast<uint32_t>(i), static_cast<uint32_t>(j), bound}));
}

struct TestModel {
    TestModel() {
        clearChannels();
        clearInternTable();
        system = SystemRef(new System());
        system->addClock("t(0)", 0.0, false);
    }
    ~TestModel() {
        clearChannels();
        clearInternTable();
    }

    // A process over the named locations (the first initial); flags per name:
    // "committed" and "urgent" sets.
    Process* addProcess(const std::string& name, const std::vector<std::string>& locations,
                        const std::vector<std::string>& committed = {}, const std::vector<std::string>& urgent = {}) {
        const int32_t number = system->getProcessCount();
        ProcessRef process(new Process(static_cast<int32_t>(locations.size()), name));
        for (size_t i = 0; i < locations.size(); ++i) {
            const bool isCommitted = contains(committed, locations[i]);
            const bool isUrgent = contains(urgent, locations[i]);
            Location& l = system->getLocationTable().addLocation(number, static_cast<int32_t>(i), locations[i],
                                                                 isCommitted, isUrgent, false);
            process->setLocation(static_cast<int32_t>(i), &l);
            this->locations[name + "." + locations[i]] = &l;
        }
        process->setInitialLocation(process->getLocations()[0]);
        system->addProcess(process, false);
        edges.emplace_back();
        return process.get();
    }

    Location* at(const std::string& name) { return locations.at(name); }

    Edge* edge(Process* process, const std::string& from, const std::string& to) {
        EdgeRef e(new Edge());
        e->setSource(at(process->getName() + "." + from));
        e->setTarget(at(process->getName() + "." + to));
        edges[process->getNumber()].push_back(e);
        return e.get();
    }

    void finish(bool finalise = true) {
        for (int32_t p = 0; p < system->getProcessCount(); ++p) system->getProcess(p)->setEdges(edges[p]);
        if (finalise) system->finaliseProcesses();
    }

    static bool contains(const std::vector<std::string>& names, const std::string& name) {
        for (const std::string& n : names) {
            if (n == name) return true;
        }
        return false;
    }

    SystemRef system;
    std::map<std::string, Location*> locations;
    std::vector<std::vector<EdgeRef>> edges;
};
