// ProgressExpression: a guarded progress measure.
//
// Holds the guard and the measure (counted). On a state it answers
// kLeastProgress (-1073741823) when the guard evaluates to 0, else the
// measure's value; accept visits the guard, then the measure. A measure
// without a guard needs no wrapper: the sweep-line list uses the measure
// itself (progressExpressionOf).
#pragma once

#include "runtime/expression.h"

#include <cstdint>

struct ProgressMeasure;

class ProgressExpression : public TrivialExpression {
public:
    static constexpr int32_t kLeastProgress = -0x3fffffff;

    ProgressExpression(ExpressionRef guard, ExpressionRef measure);
    void accept(ExpressionVisitor& visitor) override;
    int32_t evaluate(PublicState& state) override;

private:
    ExpressionRef guard_;
    ExpressionRef measure_;
};

// The expression whose value is the progress of one measure on a state.
ExpressionRef progressExpressionOf(const ProgressMeasure& measure);
