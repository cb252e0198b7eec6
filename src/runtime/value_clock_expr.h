// A predicate used as a value: the body of a foreach or dynamic sum over a
// formula, and an observed predicate of a simulation.
//
// Holds one counted inner expression. Evaluation brackets the inner
// evaluation with the state's beginEvaluation and endEvaluation, writes the
// result (0 or 1 for a predicate) as a double into the state's doubleRet and
// answers it. Reads, writes and the clock flags are the inner expression's;
// the dynamic-instance operations forward to it.
#pragma once

#include "runtime/expression.h"

class ValueClockExpr : public Expression {
public:
    // Pre: inner is not null.
    explicit ValueClockExpr(const ExpressionRef& inner);

    void accept(ExpressionVisitor& visitor) override;
    // A new wrapper around the inner expression's negation.
    ExpressionRef negate() override;
    int32_t evaluate(PublicState& state) override;
    bool isForeach() const override;
    void setVal(int32_t value) override;
    Variable* getVariable() override;
    int32_t getRange() override;
    std::string getName() const override;

    Expression* getInner() const { return inner_.get(); }

private:
    ExpressionRef inner_;
};
