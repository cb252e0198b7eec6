// Giving a pooled SymbolicState back to its pool on every path out of a filter:
// PooledState releases at scope end; releasingOnThrow and keptOrReleased release
// when a step on the state throws (and, for keptOrReleased, when a test fails),
// so a filter that drops or fails a successor never leaks its state.
//
// All are inline templates over the caller's lambda: no call through a pointer,
// no allocation; they cost what the hand-written try/catch they replace cost.
#pragma once

#include "runtime/symbolic_state.h"

#include <utility>

// Owns a scratch or clone state for one scope and releases it at the end.
struct PooledState {
    SymbolicState* state;
    ~PooledState() { state->release(); }
};

// Runs step(); if it throws, releases state and rethrows.
// Post: on normal return state is untouched by this helper.
template <class Step>
decltype(auto) releasingOnThrow(SymbolicState& state, Step&& step) {
    try {
        return std::forward<Step>(step)();
    } catch (...) {
        state.release();
        throw;
    }
}

// Evaluates test() (which may change state); releases state when the test
// throws (and rethrows) or yields false. Returns whether the state is kept.
template <class Test>
bool keptOrReleased(SymbolicState& state, Test&& test) {
    const bool holds = releasingOnThrow(state, std::forward<Test>(test));
    if (!holds) state.release();
    return holds;
}
