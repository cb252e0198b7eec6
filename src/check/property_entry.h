// PropertyEntry: one property of a query text, as the property builder
// classified it; the job that checks it copies all four fields.
#pragma once

#include "model/expression.h"

#include <cstdint>

struct PropertyEntry {
    int32_t line = 0;               // line of the last token marked when the property was finished
    int32_t index = 0;              // position in the builder's list, from 0
    int32_t type = 0;               // PropertyType; 0 until typeProperty classifies it
    VESK::expression_t expression;  // the whole property as parsed
};
