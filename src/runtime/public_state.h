// The abstract state that expressions, variables, the bytecode machine and the
// engines work on.
//
// A guard, invariant or update never knows what kind of state it runs on: it
// reads and writes integer, float and meta variables through the arrays the
// state hands out, asks the state to test or impose clock constraints, and
// resets or copies clocks. Discrete, concrete and symbolic states and the state
// decorators implement this interface.
//
// Representation: the only data member is the double result register
// `doubleRet`, in which an expression with a real-valued result leaves it
// (Expression::evaluate itself answers an integer). Callers set it to 0,
// evaluate between beginEvaluation() and endEvaluation(), and read it.
//
// Clocks are addressed by index: 0 is the reference clock (the constant zero),
// ordinary clocks follow from 1, then the System's extra clocks. A raw bound is
// a dbm::EncodedBound (2c + 1 for <= c, 2c for < c); a clock constraint is a
// dbm::DiffConstraint {i, j, bound}: x_i - x_j bounded by bound. The arrays
// handed out belong to the state and may move when the state changes shape
// (a spawned process), so callers never keep them across such a change.
#pragma once

#include "dbm/bound.h"
#include "runtime/clock_comparison.h"

#include <cstdint>
#include <span>

class Location;
class System;
class SymbolicState;
class ConcreteState;
namespace dbm {
class fed_t;
}

class PublicState {
public:
    virtual ~PublicState() = default;

    virtual int32_t* getMutableVariables() = 0;
    virtual const int32_t* getVariables() const = 0;
    virtual double* getMutableFloats() = 0;
    virtual const double* getFloats() const = 0;
    // Read and written through the same accessor.
    virtual int32_t* getMetaVariables() = 0;

    // Concrete: whether every constraint holds; symbolic: restricts the zone
    // by all constraints and answers whether it is still non-empty. A count of
    // zero always succeeds.
    virtual bool constrain(const dbm::DiffConstraint* constraints, uint32_t count) = 0;
    // Whether x_i - x_j is below bound (strictly when strict).
    virtual bool satisfiesDouble(int32_t i, int32_t j, double bound, bool strict) = 0;
    // Whether x_i - x_j can satisfy the raw bound; the state is not changed.
    virtual bool satisfies(int32_t i, int32_t j, int32_t bound) = 0;
    // Compiled code's comparison of x_i - x_j (clock 0: no clock) with a real
    // bound, the relation as in clock_comparison.h: by default on the values
    // getClockValue gives, exactly as the double comparison it stands for.
    virtual bool compareClocks(int32_t i, int32_t j, double bound, int32_t relation) {
        double x = 0.0, y = 0.0;
        if (i != 0) getClockValue(i, x);
        if (j != 0) getClockValue(j, y);
        const double v = j == 0 ? x : i == 0 ? -y : x - y;
        return clock_comparison::holds(v, bound, relation);
    }
    virtual void resetClock(int32_t i, int32_t value) = 0;  // x_i := value
    virtual void copyClock(int32_t i, int32_t j) = 0;       // x_i := x_j
    // Current location of a process slot; null for an empty slot.
    virtual Location* getLocation(int32_t process) = 0;
    virtual System* getSystem() = 0;
    virtual void setClockValue(int32_t i, double value) = 0;
    virtual void getClockValue(int32_t i, double& value) = 0;
    virtual SymbolicState* asSymbolic() { return nullptr; }
    virtual ConcreteState* asConcrete() { return nullptr; }
    // Number of process slots beyond the static processes.
    virtual int32_t getSpawnedCount() { return 0; }
    // Bracket one evaluation whose real result is read from doubleRet.
    virtual void beginEvaluation() {}
    virtual void endEvaluation() {}

    // Access for the expressions that need more of a symbolic or concrete state
    // than the operations above. getFederation answers the federation of the
    // state that asSymbolic answers (null exactly when asSymbolic is null);
    // getLiveInstances answers the process slots of the live instances of a
    // dynamic template on the state that asConcrete answers (empty otherwise).
    // A decorator that forwards asSymbolic or asConcrete forwards these too.
    virtual dbm::fed_t* getFederation() { return nullptr; }
    virtual std::span<const int32_t> getLiveInstances(int32_t /*dynamicTemplate*/) { return {}; }

    double doubleRet = 0.0;
};
