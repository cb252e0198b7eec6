/*
 * Negates a trivial operand. The constructor rejects a non-trivial operand, marks itself trivial
 * and convex, and takes over the operand's variables. accept visits the operand before this node.
 */
#include "runtime/not_expression.h"

#include "runtime/expression_visitor.h"
#include "runtime/runtime_errors.h"

NotExpression::NotExpression(const ExpressionRef& operand)
    : operand_(requireTrivial(operand, "NotExpression used with non-trivial expression.")) {
    trivial = true;
    convex = true;
    addVariablesOf(*operand_);
}

void NotExpression::accept(ExpressionVisitor& visitor) {
    operand_->accept(visitor);
    visitor.visitNotExpression(this);
}

// Any nonzero operand gives 0: 5 gives 0 and 0 gives 1.
int32_t NotExpression::evaluate(PublicState& state) { return operand_->evaluate(state) == 0 ? 1 : 0; }
