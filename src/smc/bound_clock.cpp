/*
 * Finds the clock that bounds a run and reads its value on a state.
 */
#include "smc/bound_clock.h"

#include "runtime/concrete_state.h"
#include "runtime/runtime_errors.h"
#include "runtime/system.h"

namespace smc {

int32_t timeClockIndex(ConcreteState& state) {
    const System* system = state.getSystem();
    // When the System has no "#time" clock, the state's last clock is used.
    if (system != nullptr && system->hasTimeClock()) return system->getTimeClockPosition();
    return state.getClockValues().totalCount - 1;
}

double boundClockValue(Expression* clock, ConcreteState& state) {
    const ClockValues& clocks = state.getClockValues();
    const int32_t k = clock != nullptr ? clock->evaluate(state) : timeClockIndex(state);
    // The index comes from evaluating the expression and is checked against the state's clock
    // count.
    if (k < 0 || k >= clocks.totalCount) throw Bug("Bound clock names no clock of the state");
    return clocks.values[k];
}

}  // namespace smc
