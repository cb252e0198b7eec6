// The symbolic state on the wire: the reader of a state the client sends back
// and the writer of a state's zone text.
//
// Input, in order: one location index per process, then up to ".\n";
// constraint entries (a line whose first integer is clock i, then j and the
// client bound b, then up to ".\n") ended by a line that is exactly ".";
// one value per ordinary state variable and per meta variable whose name does
// not begin with "#", then up to ".\n". The client bound is twice the
// constant plus 1 when strict (the internal encoding with its lowest bit
// inverted).
#pragma once

#include <cstdint>
#include <iosfwd>

class SymbolicState;
class System;

namespace server {

// A new state of system (the caller releases it to the pool). A location or
// clock index, a bound whose constant lies outside the zone library's range
// (2147483647, no bound, is taken) or a value that does not fit the system
// throws ProtocolError
// "$State_inconsistent_with_current_system"; on any ProtocolError the rest of
// the state argument is consumed first, so the client stays in step.
SymbolicState* readSymbolicState(std::istream& in, System& system);

// The zone text of the state in zone format 0 (every finite bound) or 1
// (minimal constraints); any other format throws Bug "Invalid zone format".
void writeZone(std::ostream& out, SymbolicState& state, int32_t zoneFormat);

}  // namespace server
