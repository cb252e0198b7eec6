/*
 * Keeps the function's span so that every read of the guard throws CannotEvaluateExpression naming
 * the function at that span.
 */
#include "compiler/missing_return.h"

#include "runtime/runtime_errors.h"

MissingReturn::MissingReturn(const std::string& function, int32_t start, int32_t end)
    : Variable(false, 0, 0, 0, function), start_(start), end_(end) {}

int32_t MissingReturn::getValue(PublicState&) {
    throw CannotEvaluateExpression("Function '" + getName() + "' ended without returning a value", start_, end_);
}
