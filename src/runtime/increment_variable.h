// The step counter update: adds 1 to a variable (the System's "#depth") and
// evaluates to 0. A variable already at the top of its range stays unchanged.
#pragma once

#include "runtime/expression.h"

class IncrementVariable : public TrivialExpression {
public:
    // The variable belongs to the System and outlives this expression.
    explicit IncrementVariable(Variable* variable);
    void accept(ExpressionVisitor&) override {}
    int32_t evaluate(PublicState& state) override;

private:
    Variable* variable_;
};
