/*
 * Checks that both operands are trivial, merges their variables, visits both before itself, and
 * multiplies their values with 32-bit wraparound.
 */
#include "runtime/product.h"

#include "runtime/expression_visitor.h"
#include "runtime/int_arithmetic.h"
#include "runtime/runtime_errors.h"

Product::Product(const ExpressionRef& left, const ExpressionRef& right)
    : left_(requireTrivial(left, "Product used with non-trivial expressions.")),
      right_(requireTrivial(right, "Product used with non-trivial expressions.")) {
    trivial = true;
    convex = true;
    addVariablesOf(*left_);
    addVariablesOf(*right_);
}

void Product::accept(ExpressionVisitor& visitor) {
    left_->accept(visitor);
    right_->accept(visitor);
    visitor.visitProduct(this);
}

int32_t Product::evaluate(PublicState& state) {
    // Held in a local so the left operand is evaluated first; the order in which call arguments
    // are evaluated is unspecified.
    const int32_t left = left_->evaluate(state);
    return wrappingMultiply(left, right_->evaluate(state));
}
