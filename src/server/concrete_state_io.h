// The concrete state on the wire: the writer of a state with the largest
// delay it allows, and the reader of a state the client sends back.
//
// State text, every item followed by a blank: the number of processes; the
// location index of each process; the number N of values (every meta
// variable, every ordinary clock with the reference clock, every ordinary
// state variable); each ordinary state variable's value and 0; each value of
// a meta variable whose name does not begin with "#", and 0; "0 0" for the
// reference clock; for each further clock its value in fixed notation and 1
// when it runs in the current locations, 0 when it is stopped; then the bound
// text (concrete_bounds.h) of the largest delay the state allows.
//
// Left out on both sides, though N counts them: the meta variables named
// "#..." and the clock the model checker adds for fastest traces
// (SymbolicState::tauClockIndex); they are the checker's, not the model's.
// The reader takes exactly what the writer writes, so a client can echo a
// state; the final delay bound may be left out, and the flags after the
// values are read and not used.
#pragma once

#include <iosfwd>
#include <memory>

class ConcreteState;
class System;

namespace server {

class ArgumentTokens;

// Writes the state text. Throws Bug when the state's invariants leave no
// delay (the caller has checked them).
void writeConcreteState(std::ostream& out, ConcreteState& state);

// Whether some delay, 0 included, satisfies the state's invariants as the
// state text computes its largest delay.
bool admitsSomeDelay(ConcreteState& state);

// A new concrete state of system read from tokens; what the text leaves out
// (the checker's meta variables and clock, floating-point variables, the
// dynamic processes) keeps its initial value. Throws ProtocolError
// "$State_inconsistent_with_current_system" when the text does not fit the
// system: a process count or N other than the system's, a location index
// outside its process, a variable value outside the variable's range or not
// an integer, a reference clock other than 0, a clock value that is negative
// or not finite; "Bad integer value" or "Bad numeric value" when a token is
// missing or unreadable.
std::unique_ptr<ConcreteState> readConcreteState(ArgumentTokens& tokens, System& system);

}  // namespace server
