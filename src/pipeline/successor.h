// Successor: the record that the symbolic successor filters pass by pointer.
//
//   state       the state the transition leads to (before a successor filter
//               has run: still the source state or a copy of it); it belongs to
//               the element that receives the record, which passes it on,
//               keeps it or gives it back with SymbolicState::release
//   transition  null-terminated array of the edges taken together: one edge for
//               an internal move, the sending edge first and then the receivers
//               for a synchronisation. An array whose first entry is null means
//               no transition: the start of a search, or, inside the batch of a
//               transition filter, the end-of-state marker. The array belongs to
//               the producer and is valid only during put; an element that keeps
//               it keeps intern(transition). The expansion filter passes null.
//   attachment  extra condition attached by the producer, usually null; the
//               producer drops its reference after put returns.
// Elements hand on the very record they were given, so a producer may pass a
// longer record that begins with a Successor (derive from it).
//
// A batch of one state's successors that a copy or priority filter has given
// states of their own ends with a null Successor pointer; the successor filter
// that follows takes the null and passes nothing on.
#pragma once

#include "runtime/expression.h"

#include <utility>

class Edge;
class SymbolicState;

using Transition = const Edge* const*;

// The process-wide empty transition: a single null entry, never freed.
extern const Edge* const kEmptyTransition[1];

// True for an array without edges (start of a search, end-of-state marker).
// Pre: transition is not null.
inline bool hasNoEdge(Transition transition) { return transition[0] == nullptr; }

struct Successor {
    Successor() = default;
    Successor(SymbolicState* s, Transition t) : state(s), transition(t) {}
    Successor(SymbolicState* s, Transition t, ExpressionRef a) : state(s), transition(t), attachment(std::move(a)) {}

    SymbolicState* state = nullptr;
    Transition transition = kEmptyTransition;
    ExpressionRef attachment;
};
