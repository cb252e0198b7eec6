/*
 * Sums a real-valued body over the live dynamic instances and gives the sum both as a double and
 * as an integer.
 */
#include "runtime/dynamic_sum_expression.h"

#include "runtime/int_arithmetic.h"
#include "runtime/public_state.h"
#include "runtime/runtime_errors.h"
#include "runtime/variable.h"

DynamicSumExpression::DynamicSumExpression(int32_t dynamicTemplate, const ExpressionRef& body, Variable* iterator)
    : dynamicTemplate_(dynamicTemplate), body_(body), iterator_(iterator) {
    // doubleResult marks that the real sum is left in doubleRet.
    doubleResult = true;
}

ExpressionRef DynamicSumExpression::negate() { throw Bug("Cannot negate a dynamic sum expression"); }

int32_t DynamicSumExpression::evaluate(PublicState& state) {
    double sum = 0.0;
    for (int32_t instance : state.getLiveInstances(dynamicTemplate_)) {
        iterator_->setValue(state, instance);
        // doubleRet is cleared first, so a body that sets no real result adds 0 rather than the
        // previous instance's value.
        state.doubleRet = 0.0;
        state.beginEvaluation();
        body_->evaluate(state);
        state.endEvaluation();
        sum += state.doubleRet;
    }
    state.doubleRet = sum;
    // With no live instances the sum stays 0.0, so the result is 0.
    return truncateOrMin(sum);
}
