/*
 * Builds and evaluates a sequence of two trivial expressions. The constructor checks both operands
 * and takes over their variable sets; evaluation runs left, then right.
 */
#include "runtime/comma_expression.h"

#include "runtime/expression_visitor.h"
#include "runtime/runtime_errors.h"

CommaExpression::CommaExpression(const ExpressionRef& left, const ExpressionRef& right)
    : left_(requireTrivial(left, "CommaExpression used with non-trivial expressions.")),
      right_(requireTrivial(right, "CommaExpression used with non-trivial expressions.")) {
    trivial = true;
    convex = true;
    addVariablesOf(*left_);
    addVariablesOf(*right_);
}

void CommaExpression::accept(ExpressionVisitor& visitor) {
    // Operands are visited before the node itself, left first.
    left_->accept(visitor);
    right_->accept(visitor);
    visitor.visitCommaExpression(this);
}

int32_t CommaExpression::evaluate(PublicState& state) {
    left_->evaluate(state);
    return right_->evaluate(state);
}
