// A run-time expression backed by bytecode: evaluating it runs the Program
// from its start address on the state and answers the integer the code left
// on top (0 when it left none); a double result reaches the caller through
// the state's doubleRet. It is trivial and convex (code only tests clocks,
// it never constrains a zone) and opaque to expression visitors.
//
// Program::makeExpression hands out the shared Constant, DoubleConstant or
// Variable instead when the code is only a constant or a single variable read.
#pragma once

#include "compiler/program.h"
#include "runtime/expression.h"

class ProgramExpression : public TrivialExpression {
public:
    ProgramExpression(ProgramRef program, int32_t start, const VariableSet& reads, const VariableSet& writes);
    void accept(ExpressionVisitor&) override {}
    // Re-throws a CannotEvaluateExpression of the run as a copy whose index is
    // the state's symbolic index (-1 on other states).
    int32_t evaluate(PublicState& state) override;
    int32_t getStart() const { return start_; }
    Program* getProgram() const { return program_.get(); }

private:
    ProgramRef program_;
    int32_t start_;
};

// Releases the shared constants of the dropped model (objects still referenced
// elsewhere live on, but later code gets new ones).
void clearConstantCaches();
// Number of shared constants cached now.
size_t constantCacheSize();
