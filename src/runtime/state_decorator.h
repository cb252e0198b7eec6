// State decorators: PublicStates that wrap another state and forward, ignore,
// redirect or record what is done to it, so that the same compiled guards,
// invariants and updates can run for other purposes than changing the state.
//
//   StateDecorator            forwards every operation (read-only accessors
//                             go to the wrapped state's writable ones)
//   ConstStateDecorator       answers no arrays, accepts every constraint,
//                             ignores every clock write
//   SimulatingStateDecorator  a ConstStateDecorator whose state and meta
//                             variables are caller-owned scratch copies
//
// Representation: a plain pointer to the wrapped state (not owned; it must
// outlive the decorator) and, for the simulating decorator, pointers to the
// caller's scratch buffers. Decorators are short-lived stack objects.
// beginEvaluation/endEvaluation are never passed on.
#pragma once

#include "runtime/public_state.h"

#include <cstring>

class StateDecorator : public PublicState {
public:
    explicit StateDecorator(PublicState* wrapped) : wrapped_(wrapped) {}

    int32_t* getMutableVariables() override { return wrapped_->getMutableVariables(); }
    const int32_t* getVariables() const override { return wrapped_->getMutableVariables(); }
    double* getMutableFloats() override { return wrapped_->getMutableFloats(); }
    const double* getFloats() const override { return wrapped_->getMutableFloats(); }
    int32_t* getMetaVariables() override { return wrapped_->getMetaVariables(); }
    bool constrain(const dbm::DiffConstraint* c, uint32_t n) override { return wrapped_->constrain(c, n); }
    bool satisfiesDouble(int32_t i, int32_t j, double bound, bool strict) override {
        return wrapped_->satisfiesDouble(i, j, bound, strict);
    }
    bool satisfies(int32_t i, int32_t j, int32_t bound) override { return wrapped_->satisfies(i, j, bound); }
    void resetClock(int32_t i, int32_t value) override { wrapped_->resetClock(i, value); }
    void copyClock(int32_t i, int32_t j) override { wrapped_->copyClock(i, j); }
    Location* getLocation(int32_t p) override { return wrapped_->getLocation(p); }
    System* getSystem() override { return wrapped_->getSystem(); }
    void setClockValue(int32_t i, double value) override { wrapped_->setClockValue(i, value); }
    void getClockValue(int32_t i, double& value) override { wrapped_->getClockValue(i, value); }
    SymbolicState* asSymbolic() override { return wrapped_->asSymbolic(); }
    ConcreteState* asConcrete() override { return wrapped_->asConcrete(); }
    int32_t getSpawnedCount() override { return wrapped_->getSpawnedCount(); }
    dbm::fed_t* getFederation() override { return wrapped_->getFederation(); }
    std::span<const int32_t> getLiveInstances(int32_t t) override { return wrapped_->getLiveInstances(t); }

    PublicState* getWrapped() const { return wrapped_; }

protected:
    PublicState* wrapped_;
};

class ConstStateDecorator : public PublicState {
public:
    explicit ConstStateDecorator(PublicState* wrapped) : wrapped_(wrapped) {}

    int32_t* getMutableVariables() override { return nullptr; }
    const int32_t* getVariables() const override { return nullptr; }
    double* getMutableFloats() override { return nullptr; }
    const double* getFloats() const override { return nullptr; }
    int32_t* getMetaVariables() override { return nullptr; }
    bool constrain(const dbm::DiffConstraint*, uint32_t) override { return true; }
    bool satisfiesDouble(int32_t, int32_t, double, bool) override { return true; }
    bool satisfies(int32_t, int32_t, int32_t) override { return true; }
    void resetClock(int32_t, int32_t) override {}
    void copyClock(int32_t, int32_t) override {}
    Location* getLocation(int32_t p) override { return wrapped_->getLocation(p); }
    System* getSystem() override { return wrapped_->getSystem(); }
    void setClockValue(int32_t, double) override {}
    void getClockValue(int32_t i, double& value) override { wrapped_->getClockValue(i, value); }
    int32_t getSpawnedCount() override { return wrapped_->getSpawnedCount(); }

    PublicState* getWrapped() const { return wrapped_; }

protected:
    PublicState* wrapped_;
};

// Copies count words; the scratch copies of the decorators happen on every
// evaluated step.
inline void copyWords(int32_t* to, const int32_t* from, int32_t count) {
    if (count > 0) std::memcpy(to, from, sizeof(int32_t) * static_cast<size_t>(count));
}

class SimulatingStateDecorator : public ConstStateDecorator {
public:
    // Pre: wrapped is a DiscreteState (or a decorator over one); the buffers
    // hold its fixed numbers of state-variable and meta-variable words, which
    // are copied into them.
    SimulatingStateDecorator(PublicState* wrapped, int32_t* variableBuffer, int32_t* metaBuffer);

    int32_t* getMutableVariables() override { return variableBuffer_; }
    const int32_t* getVariables() const override { return variableBuffer_; }
    int32_t* getMetaVariables() override { return metaBuffer_; }

    // Fixed word counts of a state's state-variable and meta-variable arrays,
    // to size the buffers with.
    static int32_t variableWords(PublicState& state);
    static int32_t metaWords(PublicState& state);

protected:
    int32_t* variableBuffer_;
    int32_t* metaBuffer_;
};
