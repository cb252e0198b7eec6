// A clock constraint in normal form: x_i - x_j < c (strict) or x_i - x_j <= c.
//
// A value record, copied into and out of ClockExpr; copying shares the three
// expressions (i and j evaluate to clock indices, bound to c) and copies the
// sets. clocksI and clocksJ are the clock indices that i and j can denote (more
// than one for an indexed clock array), [boundMin, boundMax] the values the
// bound can take, reads the variables that i, j and bound read. The compiler
// keeps the bounds within [-1073741822, 1073741822], so 2c + 1 fits in 32 bits.
#pragma once

#include "runtime/expression.h"

#include <set>

using ClockSet = std::set<int32_t>;

class Constraint {
public:
    Constraint(const ExpressionRef& i, const ExpressionRef& j, const ExpressionRef& bound, bool strict,
               ClockSet clocksI, ClockSet clocksJ, int32_t boundMin, int32_t boundMax, VariableSet reads);
    virtual ~Constraint() = default;
    Constraint(const Constraint&) = default;
    Constraint& operator=(const Constraint&) = default;

    // Always true: the record is already in normal form.
    virtual bool normalise() const { return true; }
    // x_j - x_i with the negated bound (a Product of -1 and bound), the
    // strictness flipped, the clock sets swapped and the bound range negated.
    Constraint negate() const;

    Expression* getI() const { return i_.get(); }
    Expression* getJ() const { return j_.get(); }
    Expression* getBound() const { return bound_.get(); }
    bool isStrict() const { return strict_; }
    const ClockSet& getClocksI() const { return clocksI_; }
    const ClockSet& getClocksJ() const { return clocksJ_; }
    int32_t getBoundMin() const { return boundMin_; }
    int32_t getBoundMax() const { return boundMax_; }
    const VariableSet& getReads() const { return reads_; }

private:
    ExpressionRef i_;
    ExpressionRef j_;
    ExpressionRef bound_;
    bool strict_;
    ClockSet clocksI_;
    ClockSet clocksJ_;
    int32_t boundMin_;
    int32_t boundMax_;
    VariableSet reads_;
};
