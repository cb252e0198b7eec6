// WatchDecorator: finds, from a concrete state, how long time can pass before
// a watched expression (a query predicate, a stop condition, an observed
// value) may become true, so that the delay stage stops the delay there.
//
// Clock constraints (constrain, satisfiesDouble) narrow the window of the
// CSDecorator it is. Clock tests of compiled code (satisfies against an
// encoded bound, compareClocks against a real one) answer their truth now and
// lower firstChange to the earliest delay at which that truth changes; in
// eachConstraint mode the constraints do the same (besides the window).
//
// firstChange bounds the instant at which the expression's value can first
// change: up to then every test it asked keeps its answer, so its evaluation
// takes the same course. The window's lower end bounds that instant only for
// a conjunction of constraints and of parts without any (windowBounds); for
// any other expression (a disjunction, a sum over constraints) the watch needs
// eachConstraint.
//
// Representation: the CSDecorator (wrapped state and rates, not owned, and the
// window), the mode and firstChange (+infinity: no change found). A stack
// object of one evaluation.
#pragma once

#include "smc/cs_decorator.h"

#include <limits>

class Expression;

namespace smc {

class WatchDecorator : public CSDecorator {
public:
    // Pre: state is a ConcreteState; rates has one entry per clock of it.
    WatchDecorator(PublicState* state, const double* rates, bool eachConstraint)
        : CSDecorator(state, rates), eachConstraint_(eachConstraint) {}

    bool satisfiesDouble(int32_t i, int32_t j, double bound, bool strict) override;
    bool satisfies(int32_t i, int32_t j, int32_t raw) override { return solveEncoded(i, j, raw, firstChange); }
    bool compareClocks(int32_t i, int32_t j, double bound, int32_t relation) override {
        return solveComparison(i, j, bound, relation, firstChange);
    }

    // The earliest delay, after an evaluation, at which the expression may
    // become true; +infinity when it cannot.
    double firstTrue() const;

    // Whether the window bounds the first instant at which e becomes true.
    static bool windowBounds(Expression& e);

    double firstChange = std::numeric_limits<double>::infinity();

private:
    bool eachConstraint_;
};

}  // namespace smc
