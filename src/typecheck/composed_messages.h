// Composed diagnostic texts: "$Expression_of_type ", the text of the
// offending expression's type, then a fixed tail such as
// " $cannot_be_used_as_a_guard".
#pragma once

#include <string>

#include "model/expression.h"

namespace VESK {

inline std::string expressionOfTypeMessage(const expression_t& e, const char* tail) {
    return "$Expression_of_type " + (e.isNull() ? type_t() : e.typeOf()).render() + tail;
}

}  // namespace VESK
