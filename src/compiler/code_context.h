// What the bytecode machine needs from the compiled model around it.
//
// A Program addresses variables by id and, on concrete states, dynamic
// process instances by process number; it does not own that data. The
// CodeContext is its view of the run-time system:
//   variables()         the System's two variable lists: id k is statics[k]
//                       below kInstanceIdBase, else
//                       dynamics[k - kInstanceIdBase]
//   memberExpression    the compiled member expression k of process p
//   removeInstance      ends a dynamic instance on a concrete state
//   symbolicIndex       the number of a symbolic state, for error reports
// The lists are re-read at the start of every run and after every call that
// may compile code (a spawn), so the System may append to them between runs.
//
// A ProcessSpawner creates a dynamic process instance on a concrete state; the
// model compiler implements it. Until one is attached, a spawn is refused with
// an error.
#pragma once

#include "base/object.h"
#include "runtime/variable.h"

#include <cstdint>
#include <span>

class Expression;
class PublicState;

struct VariableLists {
    std::span<const base::ObjectRef<Variable>> statics;
    std::span<const base::ObjectRef<Variable>> dynamics;

    // Pre: contains(id). Static ids are below statics.size(), instance ids
    // at least kInstanceIdBase, which no static count reaches; the size test
    // keeps the interpreter's variable access as short as a single list's.
    Variable* operator[](int32_t id) const {
        const auto k = static_cast<size_t>(id);
        return k < statics.size() ? statics[k].get() : dynamics[k - kInstanceIdBase].get();
    }
    bool contains(int32_t id) const {
        if (id < 0) return false;
        return id < kInstanceIdBase ? static_cast<size_t>(id) < statics.size()
                                    : static_cast<size_t>(id - kInstanceIdBase) < dynamics.size();
    }
    // The number of variables.
    size_t size() const { return statics.size() + dynamics.size(); }
};

class CodeContext : public base::Object {
public:
    virtual VariableLists variables() = 0;
    // The compiled member expression `member` of process `process` (static
    // processes first, then dynamic ones); null when there is none.
    virtual Expression* memberExpression(int32_t process, int32_t member) = 0;
    // Ends the dynamic instance with that process number.
    // Pre: state.asConcrete() is not null.
    virtual void removeInstance(PublicState& state, int32_t process) = 0;
    // The number a symbolic state carries for error reports (its trace-store
    // index). Pre: state.asSymbolic() is not null.
    virtual int32_t symbolicIndex(PublicState& state) = 0;
};

class ProcessSpawner {
public:
    virtual ~ProcessSpawner() = default;
    // Number of parameters of dynamic template `dynamicTemplate`.
    virtual int32_t parameterCount(int32_t dynamicTemplate) = 0;
    // Creates or reuses an instance of the template on the concrete state with
    // the arguments in parameter order; answers its process number. May emit
    // code into the Program and run it.
    virtual int32_t spawnProcess(int32_t dynamicTemplate, std::span<const int32_t> arguments, PublicState& state) = 0;
};
