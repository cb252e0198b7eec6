// The guard at the end of a non-void function whose body can run past its
// last statement without a return.
//
// A variable that no state holds: reading it raises CannotEvaluateExpression
// "Function '<name>' ended without returning a value" at the function's
// span. The function's code ends with a read of it, so a call that reaches
// the end fails there instead of running on into whatever code follows the
// function. It is not constant, so the constant folder never reads it.
#pragma once

#include "runtime/variable.h"

#include <cstdint>
#include <string>

class MissingReturn : public Variable {
public:
    MissingReturn(const std::string& function, int32_t start, int32_t end);
    int32_t getValue(PublicState& state) override;

private:
    int32_t start_;
    int32_t end_;
};
