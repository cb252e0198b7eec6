// The simulation commands. The symbolic ones (getInitialState,
// getTransitions) run on the model checker's compiled model; the concrete
// ones consume their arguments and answer that they are not available yet.
#include <istream>
#include <ostream>
#include <stdexcept>

#include "base/protocol_error.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"
#include "server/command_server.h"
#include "server/state_skipping.h"
#include "server/symbolic_state_io.h"
#include "server/transition_listing.h"
#include "server/wire.h"

void CommandServer::getInitialState() {
    System& system = *compiledModelChecker().system();
    SymbolicState* state = system.makeInitialSymbolicState();
    try {
        if (!state->hasUrgentOrCommitted(-1) && !state->isUrgentSyncEnabled(-1, nullptr)) state->delay();
        if (!system.checkInvariants(*state)) throw std::runtime_error("$The_initial_state_is_not_defined");
        out_ << "ok\n";
        server::writeZone(out_, *state, options_.zoneFormat);
    } catch (...) {
        state->release();
        throw;
    }
    state->release();
}

void CommandServer::getTransitions() {
    ModelCheckerRef checker;
    try {
        checker = &compiledModelChecker();
    } catch (...) {
        server::skipSymbolicState(in_);  // the state argument still belongs to this command
        throw;
    }
    System& system = *checker->system();
    SymbolicState* state = server::readSymbolicState(in_, system);
    out_ << "ok\n";
    try {
        server::writeTransitions(out_, *state, *checker, options_.zoneFormat, parsedSystemText_);
    } catch (...) {
        state->release();
        throw;
    }
    state->release();
    out_ << "\n.\n";
}

void CommandServer::concreteGetInitial() {
    ensureModelChecker();
    throw ProtocolError("Concrete simulation is not available yet");
}

void CommandServer::concreteGetSuccessor() {
    server::skipToTerminator(in_);
    ensureModelChecker();
    throw ProtocolError("Concrete simulation is not available yet");
}

void CommandServer::concreteModelCheck() { out_ << "ok\n.\n"; }
