/*
 * Every state accessor of NoState throws through one helper, so compile-time evaluation stops at
 * the first read or write of state data.
 */
#include "compiler/no_state.h"

#include "runtime/runtime_errors.h"

namespace {
// The error spans the whole text, 0 to kWholeText, because no expression position is known here;
// being noreturn, it lets each accessor end without a return.
[[noreturn]] void noState() { throw CannotEvaluateExpression("The value is not known without a state", 0, kWholeText); }
}  // namespace

int32_t* NoState::getMutableVariables() { noState(); }
const int32_t* NoState::getVariables() const { noState(); }
double* NoState::getMutableFloats() { noState(); }
const double* NoState::getFloats() const { noState(); }
int32_t* NoState::getMetaVariables() { noState(); }
bool NoState::constrain(const dbm::DiffConstraint*, uint32_t) { noState(); }
bool NoState::satisfiesDouble(int32_t, int32_t, double, bool) { noState(); }
bool NoState::satisfies(int32_t, int32_t, int32_t) { noState(); }
void NoState::resetClock(int32_t, int32_t) { noState(); }
void NoState::copyClock(int32_t, int32_t) { noState(); }
Location* NoState::getLocation(int32_t) { noState(); }
void NoState::setClockValue(int32_t, double) { noState(); }
void NoState::getClockValue(int32_t, double&) { noState(); }
