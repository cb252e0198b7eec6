/*
 * Evaluates and negates real-bounded clock comparisons. Evaluation reads the clock indices i and j
 * and the bound's doubleRet, then either compares clock values or asks satisfiesDouble.
 */
#include "runtime/double_clock_expr.h"

#include "runtime/clock_comparison.h"
#include "runtime/expression_visitor.h"
#include "runtime/public_state.h"

DoubleClockExpr::DoubleClockExpr(const ExpressionRef& i, const ExpressionRef& j, const ExpressionRef& bound,
                                 bool strict, bool negateBound, bool valueTest)
    : i_(i), j_(j), bound_(bound), strict_(strict), negateBound_(negateBound), valueTest_(valueTest) {
    // Marked convex because a single difference bound describes one zone.
    convex = true;
}

void DoubleClockExpr::accept(ExpressionVisitor& visitor) { visitor.visitDoubleClockExpr(this); }

ExpressionRef DoubleClockExpr::negate() {
    // negateBound is toggled instead of wrapping the bound, since not (x_i - x_j < d) is x_j - x_i
    // <= -d.
    return ExpressionRef(new DoubleClockExpr(j_, i_, bound_, !strict_, !negateBound_, valueTest_));
}

int32_t DoubleClockExpr::evaluate(PublicState& state) {
    const int32_t i = i_->evaluate(state);
    const int32_t j = j_->evaluate(state);
    // The bound's integer result is ignored and its value is read from doubleRet, so the bound has
    // to leave its value there.
    bound_->evaluate(state);
    const double d = negateBound_ ? -state.doubleRet : state.doubleRet;
    // compareClocks is used only for a valueTest comparison on a symbolic state.
    if (valueTest_ && state.asSymbolic() != nullptr) {
        return state.compareClocks(i, j, d, strict_ ? clock_comparison::kStrict : 0) ? 1 : 0;
    }
    return state.satisfiesDouble(i, j, d, strict_) ? 1 : 0;
}
