#include "runtime/comma_expression.h"

#include "runtime/expression_visitor.h"
#include "runtime/runtime_errors.h"

namespace {
const ExpressionRef& checked(const ExpressionRef& operand) {
    if (!operand->trivial) throw Bug("CommaExpression used with non-trivial expressions.");
    return operand;
}
}  // namespace

CommaExpression::CommaExpression(const ExpressionRef& left, const ExpressionRef& right)
    : left_(checked(left)), right_(checked(right)) {
    trivial = true;
    convex = true;
    addVariablesOf(*left_);
    addVariablesOf(*right_);
}

void CommaExpression::accept(ExpressionVisitor& visitor) {
    left_->accept(visitor);
    right_->accept(visitor);
    visitor.visitCommaExpression(this);
}

int32_t CommaExpression::evaluate(PublicState& state) {
    left_->evaluate(state);
    return right_->evaluate(state);
}
