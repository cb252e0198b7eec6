// Axis labels that name how the runs of a statistical check were bounded.
//
// The bound-kind operand of a probability query (operand 0 of its property
// expression) is the constant 0 for a bound in steps, 1 for a bound in global
// time, or a clock expression. Distributions over the runs are labelled
// "run length in steps" or "run duration in time", and by the operand's
// printed text otherwise (a clock, or any other constant).
#pragma once

#include <string>

#include "model/expression.h"

namespace smc {

std::string runBoundLabel(const VESK::expression_t& boundKind);

}  // namespace smc
