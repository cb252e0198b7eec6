/*
 * Maps each clock position to the index its clock variable evaluates to on the construction state,
 * and names a clock by the variable at that index.
 */
#include "runtime/system_clock_accessor.h"

#include "runtime/system.h"

SystemClockAccessor::SystemClockAccessor(System* system, PublicState& state) : system_(system) {
    const int32_t count = system->getClockCount() + system->getExtraClockCount();
    positions_.assign(static_cast<size_t>(count), -1);
    for (int32_t p = 0; p < count; ++p) {
        const int32_t index = system->getClockVariable(p)->evaluate(state);
        if (index >= 0) positions_[p] = index;
    }
}

std::string SystemClockAccessor::nameOfClock(int32_t clock) const {
    // A clock outside the table, unresolved (-1) or at or beyond the total clock count is shown as
    // "#" and its number, for example clock 7 as "#7".
    if (clock < 0 || static_cast<size_t>(clock) >= positions_.size() || positions_[clock] < 0 ||
        positions_[clock] >= system_->getClockCount() + system_->getExtraClockCount()) {
        return "#" + std::to_string(clock);
    }
    return system_->getClockVariable(positions_[clock])->getName();
}
