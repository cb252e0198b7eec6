// The bytecode machine's view of a run-time System: its variable lists, the
// member expressions of its processes, the end of a dynamic instance and the
// number a symbolic state carries for error reports.
//
// Representation: a plain pointer to the System, not a counted reference. The
// System owns the compiled expressions, a program-backed expression owns the
// Program and the Program owns this context, so a counted reference back to
// the System would make a cycle that is never freed. Whoever holds the
// Program for compiling (the model compiler) holds the System as well, and
// no code runs on the states of a System that is gone.
#pragma once

#include "compiler/code_context.h"

class System;

class SystemCodeContext final : public CodeContext {
public:
    // Pre: the System outlives every run and every compilation of the Program.
    explicit SystemCodeContext(System& system) : system_(&system) {}

    // The System's static and dynamic lists, as they are now.
    VariableLists variables() override;
    // Null when process or member names nothing: a process number outside the
    // static and dynamic processes, or a member index outside the process's
    // member expressions.
    Expression* memberExpression(int32_t process, int32_t member) override;
    // ConcreteState::removeInstance of the concrete state behind `state`.
    // Throws CannotEvaluateExpression when the number names no process or the
    // process's slot lies outside the state's location slots.
    void removeInstance(PublicState& state, int32_t process) override;
    // The symbolic state's tag.
    int32_t symbolicIndex(PublicState& state) override;

    System& system() const { return *system_; }

private:
    System* system_;
};
