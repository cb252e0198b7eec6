// Constant run-time expressions: an integer constant (visited, evaluates to its
// value) and a real constant (not visited; leaves its value in the state's
// doubleRet and evaluates to 0).
#pragma once

#include "runtime/expression.h"

class Constant : public TrivialExpression {
public:
    explicit Constant(int32_t value);
    void accept(ExpressionVisitor& visitor) override;
    int32_t evaluate(PublicState&) override { return value_; }
    bool isConstant() const override { return true; }
    int32_t getValue() const { return value_; }

private:
    int32_t value_;
};

class DoubleConstant : public TrivialExpression {
public:
    explicit DoubleConstant(double value);
    void accept(ExpressionVisitor&) override {}
    int32_t evaluate(PublicState& state) override;
    bool isConstant() const override { return true; }
    double getValue() const { return value_; }

private:
    double value_;
};
