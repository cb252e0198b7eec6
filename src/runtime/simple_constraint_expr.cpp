/*
 * Wraps one fixed clock constraint, evaluated as 1 or 0 by the state's constrain.
 */
#include "runtime/simple_constraint_expr.h"

#include "runtime/expression_visitor.h"
#include "runtime/public_state.h"

SimpleConstraintExpr::SimpleConstraintExpr(const dbm::DiffConstraint& constraint) : constraint_(constraint) {
    convex = true;
}

void SimpleConstraintExpr::accept(ExpressionVisitor& visitor) { visitor.visitSimpleConstraintExpr(this); }

ExpressionRef SimpleConstraintExpr::negate() {
    const dbm::DiffConstraint& c = constraint_;
    // Swaps the clocks and complements the bound: x_i - x_j <= 3 (encoded 7) becomes x_j - x_i <
    // -3 (encoded -6).
    return ExpressionRef(new SimpleConstraintExpr(dbm::DiffConstraint{c.j, c.i, dbm::complementBound(c.bound)}));
}

int32_t SimpleConstraintExpr::evaluate(PublicState& state) { return state.constrain(&constraint_, 1) ? 1 : 0; }
