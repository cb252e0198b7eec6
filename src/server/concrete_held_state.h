// HeldState: owns a pooled SymbolicState for the concrete simulation code and
// gives it back to its System's pool (SymbolicState::release) when it goes
// out of scope, unless release() handed it on first.
#pragma once

#include <memory>

#include "runtime/symbolic_state.h"

namespace server {

struct ReleaseToPool {
    void operator()(SymbolicState* state) const { state->release(); }
};

using HeldState = std::unique_ptr<SymbolicState, ReleaseToPool>;

}  // namespace server
