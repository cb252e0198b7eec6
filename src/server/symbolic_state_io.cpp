// Reading and writing symbolic states on the wire; see symbolic_state_io.h.
#include "server/symbolic_state_io.h"

#include <istream>
#include <string>

#include "base/protocol_error.h"
#include "dbm/bound.h"
#include "runtime/process.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"
#include "runtime/variable.h"
#include "server/state_skipping.h"
#include "server/wire.h"

namespace server {

namespace {


// Where a faulty state argument was left, to consume the rest of it.
enum class Section { Locations, Constraints, Variables };

// Consumes what remains of the argument after a failure in the given section; Locations skips the
// whole frame because that section's terminator has not been read yet.
void skipRest(std::istream& in, Section section) {
    switch (section) {
    case Section::Locations: skipSymbolicState(in); return;
    // The location section is already consumed: finish the current entry, skip further entries up
    // to the lone ".", then the variable section.
    case Section::Constraints: {
        skipToTerminator(in);
        std::string line;
        while (readLine(in, line, kArgumentLineLimit) && line != ".") skipToTerminator(in);
        skipToTerminator(in);
        return;
    }
    // Only the variable section's tail up to its terminator remains.
    case Section::Variables: skipToTerminator(in); return;
    }
}

void readLocations(std::istream& in, SymbolicState& state, System& system) {
    for (const ProcessRef& process : system.getProcesses()) {
        const int32_t l = readInteger(in);
        const auto& locations = process->getLocations();
        // The index must name one of this process's locations, e.g. 0 to 2 for a process with
        // three.
        if (l < 0 || static_cast<size_t>(l) >= locations.size()) throw ProtocolError(kStateInconsistent);
        state.setLocation(process->getNumber(), locations[static_cast<size_t>(l)]);
    }
}

// A client bound the zone library can take: no bound, or a constant within
// the library's range (the internal encoding is the client's with its
// lowest bit inverted).
bool isClientBound(int32_t b) {
    // Client 11 (constant 5, strict) becomes internal 10; client 10 (constant 5, non-strict)
    // becomes 11.
    const dbm::EncodedBound internal = b ^ 1;
    if (internal == dbm::kInfinity) return true;
    const int32_t c = dbm::constantOf(internal);
    return c >= dbm::kMinConstant && c <= dbm::kMaxConstant;
}

void readConstraints(std::istream& in, SymbolicState& state, System& system) {
    const int32_t clocks = system.getClockCount();
    std::string line;
    readArgumentLine(in, line);
    // Each entry's clock i is on its own line, while j and b follow in the stream, then the
    // entry's tail up to its terminator; running out of input also stops the loop.
    while (line != ".") {
        const int32_t i = parseInteger(line.c_str());
        const int32_t j = readInteger(in);
        const int32_t b = readInteger(in);
        if (i < 0 || i >= clocks || j < 0 || j >= clocks || !isClientBound(b)) throw ProtocolError(kStateInconsistent);
        // The zone started unconstrained, so it ends up as the intersection of all the entries'
        // bounds.
        state.zone.restrictBound(static_cast<uint32_t>(i), static_cast<uint32_t>(j),
                                 static_cast<dbm::EncodedBound>(b ^ 1));
        skipToTerminator(in);
        if (!readArgumentLine(in, line)) break;
    }
}

void readValue(std::istream& in, SymbolicState& state, Variable& variable) {
    if (!variable.setValue(state, readInteger(in))) throw ProtocolError(kStateInconsistent);
}

void readVariables(std::istream& in, SymbolicState& state, System& system) {
    for (int32_t id : system.getStateVariableIds()) readValue(in, state, *system.getVariable(id));
    for (int32_t id : system.getStateMetaIds()) {
        Variable& variable = *system.getVariable(id);
        // Meta variables whose name begins with "#" are not on the wire; a meta variable with an
        // empty name still takes a value.
        if (variable.getName().empty() || variable.getName()[0] != '#') readValue(in, state, variable);
    }
}

}  // namespace

SymbolicState* readSymbolicState(std::istream& in, System& system) {
    SymbolicState* state = system.takeState();
    // section advances only after the previous section's terminator is consumed, so skipRest knows
    // exactly what remains.
    Section section = Section::Locations;
    try {
        // The constraint entries only restrict, so the zone has to start unconstrained.
        state->zone.resetToUnconstrained();
        readLocations(in, *state, system);
        skipToTerminator(in);
        section = Section::Constraints;
        readConstraints(in, *state, system);
        section = Section::Variables;
        readVariables(in, *state, system);
        skipToTerminator(in);
    } catch (const ProtocolError&) {
        state->release();
        skipRest(in, section);
        throw;
    } catch (...) {
        state->release();
        throw;
    }
    return state;
}

void writeZone(std::ostream& out, SymbolicState& state, int32_t zoneFormat) {
    if (zoneFormat != 0 && zoneFormat != 1) throw Bug("Invalid zone format");
    state.writeForClient(out, zoneFormat == 1);
}

}  // namespace server
