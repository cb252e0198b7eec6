// The cost functions of the optimality criteria of a search.
//
// earliestTime   the smallest lower bound of the "#tau" clock (the clock the
//                model checker adds for fastest traces, SymbolicState::tauClockIndex)
//                over the zones of the state; 0x3fffffff for an empty union
// depth          the value of the "#depth" variable (shortest traces)
// distance       the value of the "#dist" variable (search order by distance)
// depthKey       depth as the key function of symbolic states
//
// Representation: the "#depth" and "#dist" variables of the compiled model,
// process-wide (the functions are plain function pointers, as the pipeline
// passes them), set by the model checker after every full preparation and
// null when the model has none; a function whose variable is null is a Bug.
#pragma once

#include <cstdint>

class SymbolicState;
class Variable;

namespace cost {

inline constexpr int32_t kNoCost = 0x3fffffff;

void setCostVariables(Variable* depth, Variable* distance);

int32_t earliestTime(SymbolicState* state);
int32_t depth(SymbolicState* state);
int32_t distance(SymbolicState* state);
int32_t depthKey(const SymbolicState& state);

}  // namespace cost
