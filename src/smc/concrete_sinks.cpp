/*
 * Implements the query and value end sinks. Each must get its expression through setProperty
 * before the first put, or put throws. Each writes its result only through the owner's pointers
 * and skips any that are left null.
 */
#include "smc/concrete_sinks.h"

#include "pipeline/property_values.h"
#include "runtime/concrete_state.h"
#include "runtime/runtime_errors.h"

namespace smc {

void ConcreteQuery::setProperty(const char* key, void* value) {
    if (key == pipeline::keys::kExpression) predicate_ = pipeline::read<pipeline::keys::kExpression>(value);
}

bool ConcreteQuery::put(ConcreteState* state) {
    if (!predicate_) throw Bug("Query sink has no predicate");
    // Any nonzero result counts as true. On false the flags are left as they were, so a raise from
    // an earlier state persists.
    if (predicate_->evaluate(*state) == 0) return false;
    if (satisfiedOut_ != nullptr) *satisfiedOut_ = true;
    if (hitOut_ != nullptr) *hitOut_ = true;
    return true;
}

void ConcreteValue::setProperty(const char* key, void* value) {
    if (key == pipeline::keys::kExpression) expression_ = pipeline::read<pipeline::keys::kExpression>(value);
}

bool ConcreteValue::put(ConcreteState* state) {
    if (!expression_) throw Bug("Value sink has no expression");
    // Cleared first so the value reads as 0 when evaluation leaves doubleRet untouched; the
    // integer result is used only as a clock index.
    state->doubleRet = 0.0;
    const int32_t result = expression_->evaluate(*state);
    double value = state->doubleRet;
    if (isClock_) {
        const ClockValues& clocks = state->getClockValues();
        if (result < 0 || result >= clocks.totalCount) throw Bug("Value sink's clock names no clock of the state");
        value = clocks.values[result];
    }
    if (valueOut_ != nullptr) *valueOut_ = value;
    return true;
}

}  // namespace smc
