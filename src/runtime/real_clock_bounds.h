// How zones take clock constraints with a real bound (x_i - x_j < d or <= d,
// a DoubleClockExpr).
//
// A zone's bounds are integers, so it takes such a constraint exactly only
// when d is a whole number: the constraint is then the integer one, which the
// compiler hands to the DoubleClockExpr as its integer form when d is a
// compile-time constant (compiler/clock_constraints.cpp). Symbolic checks and
// the symbolic simulation commands run inside an ExactScope, in which a
// DoubleClockExpr evaluated on any state but a concrete one (a symbolic state,
// a decorator that replays a step for a zone) answers as its integer form and
// refuses with CannotEvaluateExpression when it has none (refuse below); real
// values are not even computed on those states. Outside a scope a zone lets
// every real bound hold (SymbolicState::satisfiesDouble), as it always has:
// the load of a model and the concrete simulation commands use zones that way
// and test real bounds on clock values where they need them.
//
// Process-wide (single-threaded, listed in server/process_tables.h): one
// flag, false at start, set only through ExactScope, which restores the
// previous value on every way out; reset() clears it.
#pragma once

#include <cstdint>
#include <optional>

class System;

class RealClockBounds {
public:
    // Whether zones take real bounds exactly (inside an ExactScope).
    static bool exact() { return exact_; }

    // Makes zones take real bounds exactly while it lives (or leaves the
    // setting as it is when on is false).
    class ExactScope {
    public:
        explicit ExactScope(bool on = true) : saved_(exact_) { exact_ = exact_ || on; }
        ~ExactScope() { exact_ = saved_; }
        ExactScope(const ExactScope&) = delete;
        ExactScope& operator=(const ExactScope&) = delete;

    private:
        bool saved_;
    };

    // Zones let real bounds hold again (no scope may be alive).
    static void reset() { exact_ = false; }

    // Whether bound is a whole number that a zone takes as a constant
    // (within [dbm::kMinConstant, dbm::kMaxConstant]).
    static bool isWhole(double bound);
    // Throws CannotEvaluateExpression for x_i - x_j < bound (strict) or <=
    // bound on a zone, naming the clocks (of system, which may be null) and
    // the bound when it is known.
    [[noreturn]] static void refuse(const System* system, int32_t i, int32_t j, std::optional<double> bound,
                                    bool strict);

private:
    static bool exact_;
};
