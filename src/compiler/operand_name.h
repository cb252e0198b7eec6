// The name an operand of a model expression designates: the bound name of an
// identifier, empty for anything else (including a null operand).
#pragma once

#include "model/expression.h"

#include <string>

inline std::string operandName(const VESK::expression_t& e) {
    if (e.isNull() || e.nodeKind() != VESK::NK_IDENTIFIER) return std::string();
    return e.binding().name();
}
