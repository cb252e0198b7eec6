#include "smc/bound_clock.h"

#include "runtime/concrete_state.h"
#include "runtime/runtime_errors.h"

namespace smc {

double boundClockValue(Expression* clock, ConcreteState& state) {
    const ClockValues& clocks = state.getClockValues();
    const int32_t k = clock != nullptr ? clock->evaluate(state) : clocks.totalCount - 1;
    if (k < 0 || k >= clocks.totalCount) throw Bug("Bound clock names no clock of the state");
    return clocks.values[k];
}

}  // namespace smc
