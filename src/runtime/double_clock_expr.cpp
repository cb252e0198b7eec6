#include "runtime/double_clock_expr.h"

#include "runtime/clock_comparison.h"
#include "runtime/constant.h"
#include "runtime/expression_visitor.h"
#include "runtime/public_state.h"
#include "runtime/real_clock_bounds.h"

#include <optional>

DoubleClockExpr::DoubleClockExpr(const ExpressionRef& i, const ExpressionRef& j, const ExpressionRef& bound,
                                 bool strict, bool negateBound, bool valueTest, const ExpressionRef& integerForm)
    : i_(i),
      j_(j),
      bound_(bound),
      strict_(strict),
      negateBound_(negateBound),
      valueTest_(valueTest),
      integerForm_(integerForm) {
    convex = true;
}

void DoubleClockExpr::accept(ExpressionVisitor& visitor) { visitor.visitDoubleClockExpr(this); }

ExpressionRef DoubleClockExpr::negate() {
    const ExpressionRef negatedForm = integerForm_ ? integerForm_->negate() : ExpressionRef();
    return ExpressionRef(new DoubleClockExpr(j_, i_, bound_, !strict_, !negateBound_, valueTest_, negatedForm));
}

// Statistical runs evaluate this on every delay: outside a symbolic search
// the test of the process-wide flag is all they pay.
int32_t DoubleClockExpr::evaluate(PublicState& state) {
    if (RealClockBounds::exact() && !valueTest_ && state.asConcrete() == nullptr) return evaluateOnZone(state);
    const int32_t i = i_->evaluate(state);
    const int32_t j = j_->evaluate(state);
    bound_->evaluate(state);
    const double d = negateBound_ ? -state.doubleRet : state.doubleRet;
    if (valueTest_ && state.asSymbolic() != nullptr) {
        return state.compareClocks(i, j, d, strict_ ? clock_comparison::kStrict : 0) ? 1 : 0;
    }
    return state.satisfiesDouble(i, j, d, strict_) ? 1 : 0;
}

// Only a constant bound is known here: compiled code computes no real values
// on these states. Out of line and cold, so that evaluate stays small.
__attribute__((noinline, cold)) int32_t DoubleClockExpr::evaluateOnZone(PublicState& state) {
    if (integerForm_) return integerForm_->evaluate(state);
    std::optional<double> bound;
    if (const auto* constant = dynamic_cast<const DoubleConstant*>(bound_.get())) {
        bound = negateBound_ ? -constant->getValue() : constant->getValue();
    }
    RealClockBounds::refuse(state.getSystem(), i_->evaluate(state), j_->evaluate(state), bound, strict_);
}
