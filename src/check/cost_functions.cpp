// The cost functions of the optimality criteria; see cost_functions.h.
#include "check/cost_functions.h"

#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"
#include "runtime/variable.h"

namespace cost {

namespace {

// Both variables are process-wide and shared by every call; setCostVariables replaces both at
// once, so passing null for one makes its cost function throw Bug.
Variable* depthVariable = nullptr;
Variable* distanceVariable = nullptr;

int32_t valueOf(Variable* variable, SymbolicState& state, const char* name) {
    if (variable == nullptr) throw Bug(std::string("The model has no ") + name + " variable");
    return variable->getValue(state);
}

}  // namespace

void setCostVariables(Variable* depth, Variable* distance) {
    depthVariable = depth;
    distanceVariable = distance;
}

int32_t earliestTime(SymbolicState* state) {
    const int32_t tau = SymbolicState::tauClockIndex;
    if (tau < 0) throw Bug("The earliest-time cost needs the #tau clock");
    // Starting at kNoCost makes an empty zone union return kNoCost.
    int32_t best = kNoCost;
    for (const dbm::zoneref_t& zone : state->zone) {
        // Entry (0, tau) bounds 0 - tau, so its bound is minus the lower bound of tau; the right
        // shift drops the strictness bit, e.g. a bound of -3 gives a lower bound of 3.
        const int32_t lower = -(zone.at(0, static_cast<uint32_t>(tau)) >> 1);
        if (lower < best) best = lower;
    }
    return best;
}

int32_t depth(SymbolicState* state) { return valueOf(depthVariable, *state, "#depth"); }

int32_t distance(SymbolicState* state) { return valueOf(distanceVariable, *state, "#dist"); }

int32_t depthKey(const SymbolicState& state) {
    // The const_cast is needed only because valueOf and getValue take a non-const state.
    return valueOf(depthVariable, const_cast<SymbolicState&>(state), "#depth");
}

}  // namespace cost
