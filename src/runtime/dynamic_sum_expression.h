// The sum of a real-valued body over the live instances of a dynamic template.
//
// Evaluation walks the process slots of the live instances that the state
// reports (PublicState::getLiveInstances; none on a state that is not
// concrete), binds the iterator variable to each, evaluates the body between
// beginEvaluation and endEvaluation with doubleRet cleared, and adds up the
// doubleRet values. The sum is left in doubleRet; the answer is the sum
// truncated toward zero, or the least 32-bit integer when it does not fit.
#pragma once

#include "runtime/expression.h"

class DynamicSumExpression : public Expression {
public:
    // dynamicTemplate: position of the template among the dynamic templates.
    DynamicSumExpression(int32_t dynamicTemplate, const ExpressionRef& body, Variable* iterator);
    void accept(ExpressionVisitor&) override {}
    // Throws Bug: a dynamic sum cannot be negated.
    ExpressionRef negate() override;
    int32_t evaluate(PublicState& state) override;
    int32_t getDynamicTemplate() const { return dynamicTemplate_; }

private:
    int32_t dynamicTemplate_;
    ExpressionRef body_;
    Variable* iterator_;  // belongs to the System
};
