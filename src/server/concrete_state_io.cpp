// Writing and reading concrete states on the wire; see concrete_state_io.h.
#include "server/concrete_state_io.h"

#include <cmath>
#include <ostream>
#include <vector>

#include "base/protocol_error.h"
#include "runtime/concrete_state.h"
#include "runtime/location.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"
#include "runtime/variable.h"
#include "server/concrete_arguments.h"
#include "server/concrete_bounds.h"
#include "server/concrete_guard_collector.h"
#include "server/wire.h"

namespace server {

namespace {


// Meta variables whose names begin with '#' belong to the checker. A variable with an empty name
// is kept.
bool isCheckersMeta(const Variable& variable) {
    const std::string name = variable.getName();
    return !name.empty() && name[0] == '#';
}

// The checker's clock for fastest traces is skipped on both the writing side and the reading side.
bool isCheckersClock(int32_t clock) { return clock == SymbolicState::tauClockIndex; }

// N counts every meta variable, every state variable and every clock, including the reference
// clock and the checker's clock, although not all of these are written.
int32_t valueCount(const System& system) {
    return static_cast<int32_t>(system.getStateMetaIds().size() + system.getStateVariableIds().size()) +
           system.getClockCount();
}

// The collector after the invariants and the delay rule of the state.
bool collectDelays(ConcreteState& state, GuardCollector& collector) {
    // Evaluating the invariants on the collector narrows its interval. False means that no delay
    // satisfies them.
    if (!state.getSystem()->checkInvariants(collector)) return false;
    // A state that cannot delay allows only the delay 0.
    if (!state.canDelay(nullptr)) collector.forbidDelay();
    return true;
}

void writeValues(std::ostream& out, ConcreteState& state) {
    System& system = *state.getSystem();
    // Each value is followed by the flag 0.
    for (int32_t id : system.getStateVariableIds()) out << system.getVariable(id)->getValue(state) << " 0 ";
    for (int32_t id : system.getStateMetaIds()) {
        Variable& variable = *system.getVariable(id);
        if (!isCheckersMeta(variable)) out << variable.getValue(state) << " 0 ";
    }
}

// The clocks stopped in the state's locations (bit c of word c / 32).
std::vector<uint32_t> stoppedClocks(ConcreteState& state) {
    System& system = *state.getSystem();
    // The buffer is zeroed so that every clock that getStoppedClocks leaves unmarked reads as
    // running.
    std::vector<uint32_t> stopped(2 * static_cast<size_t>(system.getClockWords()), 0u);
    system.getStoppedClocks(state, stopped.data());
    return stopped;
}

void writeClocks(std::ostream& out, ConcreteState& state, const std::vector<uint32_t>& stopped) {
    System& system = *state.getSystem();
    // The reference clock is written as the fixed text "0 0 ", and the loop starts at clock 1.
    out << "0 0 ";
    const double* values = state.getClockValues().values;
    for (int32_t c = 1; c < system.getClockCount(); ++c) {
        if (isCheckersClock(c)) continue;
        // Example: clock 33 is bit 1 of word 1. A clear bit means the clock runs, and its flag is
        // written as 1.
        const bool running = ((stopped[static_cast<size_t>(c) / 32] >> (c % 32)) & 1u) == 0;
        writeFixed(out, values[c]);
        out << (running ? " 1 " : " 0 ");
    }
}

void readLocations(ArgumentTokens& tokens, ConcreteState& state, System& system) {
    // The first token must equal the process count before any location is read.
    if (tokens.integer() != system.getProcessCount()) throw ProtocolError(kStateInconsistent);
    for (const ProcessRef& process : system.getProcesses()) {
        const int32_t l = tokens.integer();
        const std::vector<Location*>& locations = process->getLocations();
        // A location index outside the process's location list makes the text inconsistent with
        // the system.
        if (l < 0 || static_cast<size_t>(l) >= locations.size()) throw ProtocolError(kStateInconsistent);
        state.setLocation(process->getNumber(), locations[static_cast<size_t>(l)]);
    }
}

// A value and its flag (not used).
double readValue(ArgumentTokens& tokens) {
    const double value = tokens.number();
    // The flag after the value is consumed and discarded.
    tokens.number();
    // NaN and infinities are rejected here, before any range check.
    if (!std::isfinite(value)) throw ProtocolError(kStateInconsistent);
    return value;
}

void readVariable(ArgumentTokens& tokens, ConcreteState& state, Variable& variable) {
    // A false result from setDoubleValue is reported as the inconsistent-state error.
    if (!variable.setDoubleValue(state, readValue(tokens))) throw ProtocolError(kStateInconsistent);
}

void readValues(ArgumentTokens& tokens, ConcreteState& state, System& system) {
    // N must match the full count even though fewer values follow.
    if (tokens.integer() != valueCount(system)) throw ProtocolError(kStateInconsistent);
    // Values are read in the writer's order: state variables first, then the meta variables not
    // named "#...".
    for (int32_t id : system.getStateVariableIds()) readVariable(tokens, state, *system.getVariable(id));
    for (int32_t id : system.getStateMetaIds()) {
        Variable& variable = *system.getVariable(id);
        if (!isCheckersMeta(variable)) readVariable(tokens, state, variable);
    }
}

void readClocks(ArgumentTokens& tokens, ConcreteState& state, System& system) {
    // The reference clock must read exactly 0.
    if (readValue(tokens) != 0.0) throw ProtocolError(kStateInconsistent);
    for (int32_t c = 1; c < system.getClockCount(); ++c) {
        if (isCheckersClock(c)) continue;
        const double value = readValue(tokens);
        // NaN has already been rejected by readValue, so only negative values remain to check.
        if (value < 0.0) throw ProtocolError(kStateInconsistent);
        state.setClockValue(c, value);
    }
}

// The largest delay as the writer puts it after the values, when present.
void skipDelayBound(ArgumentTokens& tokens) {
    // The bound is optional. When the next token is not a bound, it is left for the caller.
    if (tokens.atEnd() || !tokens.nextIsBound()) return;
    tokens.number();
    tokens.number();
}

}  // namespace

// A fresh collector runs the same computation the writer uses for the largest delay.
bool admitsSomeDelay(ConcreteState& state) {
    GuardCollector collector(&state);
    return collectDelays(state, collector);
}

void writeConcreteState(std::ostream& out, ConcreteState& state) {
    GuardCollector collector(&state);
    // Callers check the invariants first, so this is an internal error and not a protocol error.
    if (!collectDelays(state, collector)) throw Bug("writeConcreteState: State does not satisfy the invariant");
    const std::vector<uint32_t> stopped = stoppedClocks(state);  // may refuse the model's rates: before any text
    System& system = *state.getSystem();
    out << system.getProcessCount() << ' ';
    for (int32_t p = 0; p < system.getProcessCount(); ++p) out << state.getLocation(p)->getLocalIndex() << ' ';
    out << valueCount(system) << ' ';
    writeValues(out, state);
    writeClocks(out, state, stopped);
    // Only the upper end of the interval, the largest delay, goes on the wire.
    writeBound(out, collector.upperStrict, collector.upper);
}

std::unique_ptr<ConcreteState> readConcreteState(ArgumentTokens& tokens, System& system) {
    // Reading starts from the initial concrete state, so whatever the text leaves out keeps its
    // initial value.
    std::unique_ptr<ConcreteState> state(system.makeInitialConcreteState());
    readLocations(tokens, *state, system);
    readValues(tokens, *state, system);
    readClocks(tokens, *state, system);
    // The parts are read in the order the writer emits them.
    skipDelayBound(tokens);
    return state;
}

}  // namespace server
