// The transition of a concrete successor request: which edges of which
// processes are taken together.
//
// Text: a count n, then n entries, each a process index, an edge key, a count
// k and k integers. An edge is named by its identification list (the
// compiler's records of the edge's template edges with their select values,
// Edge::getRecords); the entries of one process together name one of its
// edges. Entries are grouped by process in the order in which the processes
// first appear; the group's (key, integers) items, sorted, must equal the
// sorted records of an edge of that process, the first such edge in the
// process's edge order.
#pragma once

#include "pipeline/successor.h"

class System;

namespace server {

class ArgumentTokens;

// The transition (interned, null-terminated; the sending edge's process
// first when it was named first). Throws ProtocolError: "Invalid process
// number" for a process index not below the number of processes,
// "$State_inconsistent_with_current_system" for a negative one, "Invalid
// edge!!!" when no entry is given, a count k is negative or a group matches
// no edge; "Bad integer value" for a missing or unreadable number.
Transition readConcreteTransition(ArgumentTokens& tokens, System& system);

}  // namespace server
