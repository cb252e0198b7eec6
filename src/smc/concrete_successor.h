// The record that the concrete delay stage hands to the stages behind it for
// one simulation step.
//
// Representation: plain pointers, nothing owned by the record. `state` is the
// stepped state itself (changed in place by the delay); `before` is the copy
// taken before the delay, owned by the delay stage and valid only during the
// downstream put. Consumers use the record only inside their own put.
#pragma once

#include <cstdint>

class ConcreteState;

namespace smc {

struct ConcreteSuccessor {
    ConcreteState* state = nullptr;
    int32_t process = -1;    // process slot that acts next; -1: none
    bool immediate = false;  // a zero-delay move (committed, urgent, at a bound)
    ConcreteState* before = nullptr;
};

}  // namespace smc
