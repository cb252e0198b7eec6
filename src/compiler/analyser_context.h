// What the range analysis and the scalarset record need of the compiler
// around them: constant evaluation, constant substitution for unrolling
// quantifiers, and the run-time variable with a given id. The Compiler
// implements it; tests give a small table of their own.
#pragma once

#include <cstdint>

#include "model/expression.h"

class Variable;

class AnalyserContext {
public:
    virtual ~AnalyserContext() = default;
    // Value of an integer expression that depends on no state.
    virtual int32_t evaluateConstant(const VESK::expression_t& e) = 0;
    // A copy of e with every identifier bound to binding replaced by the
    // integer constant value (e itself when nothing is replaced).
    virtual VESK::expression_t substituteConstant(const VESK::expression_t& e, const VESK::binding_t& binding,
                                                  int32_t value) = 0;
    // The run-time variable with that id; null when there is none.
    virtual Variable* getVariable(int32_t id) = 0;
};
