// Product of two trivial integer expressions, left evaluated first; the result
// wraps around in 32 bits.
#pragma once

#include "runtime/expression.h"

class Product : public TrivialExpression {
public:
    // Throws Bug when an operand is not trivial.
    Product(const ExpressionRef& left, const ExpressionRef& right);
    void accept(ExpressionVisitor& visitor) override;
    int32_t evaluate(PublicState& state) override;
    Expression* getLeft() const { return left_.get(); }
    Expression* getRight() const { return right_.get(); }

private:
    ExpressionRef left_;
    ExpressionRef right_;
};
