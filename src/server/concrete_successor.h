// The computation and reply of concreteGetSuccessor once its arguments are
// read: the transition is taken from the concrete state, and the reply
// lists the successor, the transitions enabled from it with their windows of
// delays (concrete_transition_printing.h), and its gantt records
// (concrete_gantt.h).
//
// Reply: "ok\n", the successor's state text (concrete_state_io.h), "ok\n",
// the transition records, "\n.\n", the gantt records ("\n.\n" included).
#pragma once

#include <iosfwd>

#include "pipeline/successor.h"

class ConcreteState;
class ModelChecker;

namespace server {

// Pre: state and transition belong to the checker's compiled system; state
// satisfies its invariants. The state becomes the successor. Throws
// ProtocolError "$State_does_not_satisfy_guards_of_transition" when an edge
// does not leave its process's current location or its guard does not hold
// (nothing written yet), and "$State_violates_invariant" when the successor
// violates its invariants (before the first "ok", or, when its clock values
// lie outside the invariant zone, after the state text).
void writeConcreteSuccessor(std::ostream& out, ModelChecker& checker, ConcreteState& state, Transition transition);

}  // namespace server
