// Sequencing of two trivial expressions: evaluates the left one (for its
// effect), then answers the right one's result.
#pragma once

#include "runtime/expression.h"

class CommaExpression : public TrivialExpression {
public:
    // Throws Bug when an operand is not trivial.
    CommaExpression(const ExpressionRef& left, const ExpressionRef& right);
    void accept(ExpressionVisitor& visitor) override;
    int32_t evaluate(PublicState& state) override;

private:
    ExpressionRef left_;
    ExpressionRef right_;
};
