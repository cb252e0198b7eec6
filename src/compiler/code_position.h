// The code position of a parsed node: the start and end of its source span.
#pragma once

#include "compiler/program.h"
#include "model/expression.h"

inline CodePosition positionOf(const VESK::expression_t& e) {
    return {static_cast<int32_t>(e.span().start), static_cast<int32_t>(e.span().end)};
}

inline CodePosition positionOf(const VESK::textspan_t& span) {
    return {static_cast<int32_t>(span.start), static_cast<int32_t>(span.end)};
}
