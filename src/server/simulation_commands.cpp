// The simulation commands, run on the model checker's compiled model: the
// symbolic ones (getInitialState, getTransitions) and the concrete ones
// (concreteGetInitial, concreteGetSuccessor, concreteModelCheck).
#include <istream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "base/protocol_error.h"
#include "runtime/concrete_state.h"
#include "runtime/real_clock_bounds.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"
#include "server/command_server.h"
#include "server/concrete_arguments.h"
#include "server/concrete_state_io.h"
#include "server/concrete_successor.h"
#include "server/concrete_transition_io.h"
#include "server/state_skipping.h"
#include "server/symbolic_state_io.h"
#include "server/transition_listing.h"
#include "server/wire.h"

// The symbolic commands have their zones take real clock bounds exactly
// (runtime/real_clock_bounds.h); the concrete ones keep zones as they were.
void CommandServer::getInitialState() {
    System& system = *compiledModelChecker().system();
    const RealClockBounds::ExactScope zones;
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
    const RealClockBounds::ExactScope zones;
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
    System& system = *compiledModelChecker().system();
    out_ << "ok\n";
    std::unique_ptr<ConcreteState> state(system.makeInitialConcreteState());
    server::writeConcreteState(out_, *state);
    out_ << "\n.\n";
    out_.flush();
}

// The argument is consumed whole before anything is checked: a number that
// is not used, the concrete state, the transition.
void CommandServer::concreteGetSuccessor() {
    const std::string argument = server::readConcreteArgument(in_);
    ModelChecker& checker = compiledModelChecker();
    System& system = *checker.system();
    server::ArgumentTokens tokens(argument);
    tokens.number();
    std::unique_ptr<ConcreteState> state = server::readConcreteState(tokens, system);
    if (!system.checkInvariants(*state)) throw ProtocolError("$State_violates_invariant");
    const Transition transition = server::readConcreteTransition(tokens, system);
    server::writeConcreteSuccessor(out_, checker, *state, transition);
}

void CommandServer::concreteModelCheck() { out_ << "ok\n.\n"; }
