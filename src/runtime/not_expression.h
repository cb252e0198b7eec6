// Logical negation of a trivial expression: 1 when the operand evaluates to 0,
// else 0. Its own negation is the operand itself.
#pragma once

#include "runtime/expression.h"

class NotExpression : public TrivialExpression {
public:
    // Throws Bug when the operand is not trivial.
    explicit NotExpression(const ExpressionRef& operand);
    void accept(ExpressionVisitor& visitor) override;
    ExpressionRef negate() override { return operand_; }
    int32_t evaluate(PublicState& state) override;
    Expression* getOperand() const { return operand_.get(); }

private:
    ExpressionRef operand_;
};
