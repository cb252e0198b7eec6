// A clock comparison with a real-valued bound: x_i - x_j < d (strict) or <= d,
// d being the doubleRet that the bound expression leaves (negated when
// negateBound). It only tests (PublicState::satisfiesDouble), so it never
// narrows a zone; on a symbolic state it always holds, unless it stands for a
// comparison that compiled code tests on the clock values (valueTest): a zone
// cannot answer that one, so there it compares the values
// (PublicState::compareClocks) as the compiled code would.
#pragma once

#include "runtime/expression.h"

class DoubleClockExpr : public Expression {
public:
    DoubleClockExpr(const ExpressionRef& i, const ExpressionRef& j, const ExpressionRef& bound, bool strict,
                    bool negateBound, bool valueTest = false);
    void accept(ExpressionVisitor& visitor) override;
    // x_j - x_i against the negated bound, strictness flipped.
    ExpressionRef negate() override;
    int32_t evaluate(PublicState& state) override;
    virtual bool normalise() { return true; }

private:
    ExpressionRef i_;
    ExpressionRef j_;
    ExpressionRef bound_;
    bool strict_;
    bool negateBound_;
    bool valueTest_;
};
