// A clock comparison with a real-valued bound: x_i - x_j < d (strict) or <= d,
// d being the doubleRet that the bound expression leaves (negated when
// negateBound). On a concrete state it tests the clock values
// (PublicState::satisfiesDouble); a zone lets it hold, except inside
// RealClockBounds::ExactScope (symbolic checks and simulation), where on any
// state but a concrete one it is its integer form, or refused when it has
// none (runtime/real_clock_bounds.h). A comparison that compiled code tests on
// the clock values (valueTest) is no constraint for a zone: on a symbolic
// state it compares the values (PublicState::compareClocks) as the compiled
// code would.
//
// Integer form: a ClockExpr over the same constraint with an integer bound,
// which the compiler hands over when the bound is a compile-time constant of
// whole value; null otherwise. The extrapolation constants collect it, and a
// symbolic check accepts only real bounds that have one (or test values).
// Negation negates it along.
#pragma once

#include "runtime/expression.h"

class DoubleClockExpr : public Expression {
public:
    DoubleClockExpr(const ExpressionRef& i, const ExpressionRef& j, const ExpressionRef& bound, bool strict,
                    bool negateBound, bool valueTest = false, const ExpressionRef& integerForm = ExpressionRef());
    void accept(ExpressionVisitor& visitor) override;
    // x_j - x_i against the negated bound, strictness flipped.
    ExpressionRef negate() override;
    int32_t evaluate(PublicState& state) override;
    virtual bool normalise() { return true; }

    // The ClockExpr with the whole constant bound as an integer, or null.
    Expression* getIntegerForm() const { return integerForm_.get(); }
    // Whether it stands for a test of clock values in compiled code.
    bool testsValues() const { return valueTest_; }

private:
    // Inside RealClockBounds::ExactScope, on a state that is not concrete.
    int32_t evaluateOnZone(PublicState& state);

    ExpressionRef i_;
    ExpressionRef j_;
    ExpressionRef bound_;
    bool strict_;
    bool negateBound_;
    bool valueTest_;
    ExpressionRef integerForm_;
};
