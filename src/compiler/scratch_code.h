// Code emitted only to be run once at compile time (constants, initial
// values, priority entries): the Program is marked on construction and cut
// back to the mark on destruction, also when the evaluation throws, and the
// variables that emitting added (hidden variables of calls and quantifiers)
// are removed again unless keepVariables was called. Only variables of the
// list that the dynamic flag selects are removed, and only when that list
// grew: the variables of dynamic instances compiled earlier stay whatever a
// static evaluation does.
//
// Owner: a local of the Compiler function that evaluates. Nested scratch
// code is allowed; each restores what its own construction saw.
#pragma once

#include "compiler/compiler.h"

class ScratchCode {
public:
    ScratchCode(Compiler& compiler, bool dynamic)
        : compiler_(compiler),
          start_(compiler.getProgram()->mark()),
          dynamic_(dynamic),
          firstVariable_(compiler.getSystem().nextVariableId(dynamic)) {}
    ~ScratchCode() {
        compiler_.getProgram()->truncate(start_);
        if (keep_) return;
        const System& system = compiler_.getSystem();
        if (system.nextVariableId(dynamic_) > firstVariable_) compiler_.removeVariablesFrom(firstVariable_);
    }
    ScratchCode(const ScratchCode&) = delete;
    ScratchCode& operator=(const ScratchCode&) = delete;

    int32_t start() const { return start_; }
    void keepVariables() { keep_ = true; }

private:
    Compiler& compiler_;
    int32_t start_;
    bool dynamic_;
    int32_t firstVariable_;
    bool keep_ = false;
};
