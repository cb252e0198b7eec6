// Time in the liveness search: whether a state may let time pass, and the
// past of a federation in a state.
//
// A state can delay when no current location is urgent or committed and no
// urgent synchronisation is enabled (all processes count). The past of a
// federation in a state t is the federation itself when t cannot delay;
// otherwise every valuation from which time leads into it, with the clocks
// that t's locations stop held still when the model uses clock rates. The
// future of a federation in t is what time reaches from it, the same way
// (SymbolicState::delay moves a state's own zone so).
// Shared by the delay stages, the deadlock detector and the cycle test of the
// liveness search; no state of their own.
#pragma once

#include "dbm/fed.h"

class SymbolicState;

namespace liveness {

// True when time may pass in state.
bool canDelay(SymbolicState& state);

// Pre: zone has state's clock dimension. Post: zone is its past in state.
void toPastIn(SymbolicState& state, dbm::fed_t& zone);

// Pre: zone has state's clock dimension and state can delay. Post: zone is
// its future in state.
void toFutureIn(SymbolicState& state, dbm::fed_t& zone);

}  // namespace liveness
