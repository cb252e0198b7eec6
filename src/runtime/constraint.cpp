/*
 * Builds Constraint records and their negations; negate makes the negated bound a new Product of a
 * Constant -1 and the shared bound expression.
 */
#include "runtime/constraint.h"

#include "runtime/constant.h"
#include "runtime/product.h"

Constraint::Constraint(const ExpressionRef& i, const ExpressionRef& j, const ExpressionRef& bound, bool strict,
                       ClockSet clocksI, ClockSet clocksJ, int32_t boundMin, int32_t boundMax, VariableSet reads)
    : i_(i),
      j_(j),
      bound_(bound),
      strict_(strict),
      clocksI_(std::move(clocksI)),
      clocksJ_(std::move(clocksJ)),
      boundMin_(boundMin),
      boundMax_(boundMax),
      reads_(std::move(reads)) {}

Constraint Constraint::negate() const {
    ExpressionRef negated(new Product(ExpressionRef(new Constant(-1)), bound_));
    // Not (x_i - x_j < c) is x_j - x_i <= -c, so the strictness flips, and the bound range [2, 5]
    // becomes [-5, -2], with min and max swapped.
    return Constraint(j_, i_, negated, !strict_, clocksJ_, clocksI_, -boundMax_, -boundMin_, reads_);
}
