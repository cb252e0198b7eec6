// The simulation commands. Those that need the compiled model consume their
// arguments and then require the model checker; the symbolic and concrete
// simulators of the run-time model take over from there once they are wired in.
#include <istream>
#include <ostream>

#include "server/command_server.h"
#include "base/protocol_error.h"
#include "server/state_skipping.h"
#include "server/wire.h"

void CommandServer::getInitialState() {
    ensureModelChecker();
    throw ProtocolError("Symbolic simulation is not available yet");
}

void CommandServer::getTransitions() {
    server::skipSymbolicState(in_);
    ensureModelChecker();
    throw ProtocolError("Symbolic simulation is not available yet");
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

void CommandServer::concreteModelCheck() {
    out_ << "ok\n.\n";
}
