/*
 * Each evaluation adds 1 through addValue and answers 0; trivial and convex are set at
 * construction.
 */
#include "runtime/increment_variable.h"

#include "runtime/variable.h"

IncrementVariable::IncrementVariable(Variable* variable) : variable_(variable) {
    trivial = true;
    convex = true;
}

int32_t IncrementVariable::evaluate(PublicState& state) {
    variable_->addValue(state, 1);
    return 0;
}
