/*
 * Wraps a guard and a measure in one expression whose value is the measure where the guard holds
 * and the least progress elsewhere.
 */
#include "explore/progress_expression.h"

#include "runtime/system.h"

#include <utility>

ProgressExpression::ProgressExpression(ExpressionRef guard, ExpressionRef measure)
    : guard_(std::move(guard)), measure_(std::move(measure)) {
    // The expression is marked trivial and takes the variables of both parts as its own.
    trivial = true;
    addVariablesOf(*guard_);
    addVariablesOf(*measure_);
}

void ProgressExpression::accept(ExpressionVisitor& visitor) {
    guard_->accept(visitor);
    measure_->accept(visitor);
}

int32_t ProgressExpression::evaluate(PublicState& state) {
    if (guard_->evaluate(state) == 0) return kLeastProgress;
    return measure_->evaluate(state);
}

ExpressionRef progressExpressionOf(const ProgressMeasure& measure) {
    // Without a guard the measure is returned as it stands, with no wrapper.
    if (!measure.guard) return measure.measure;
    return ExpressionRef(new ProgressExpression(measure.guard, measure.measure));
}
