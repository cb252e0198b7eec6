// The concreteGetSuccessor computation; see concrete_successor.h.
#include "server/concrete_successor.h"

#include <ostream>
#include <utility>

#include "base/protocol_error.h"
#include "check/model_checker.h"
#include "explore/successor_filter.h"
#include "pipeline/collected_stage.h"
#include "pipeline/connectable_collection.h"
#include "pipeline/property_keys.h"
#include "pipeline/stage_names.h"
#include "runtime/concrete_state.h"
#include "runtime/edge.h"
#include "runtime/process.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"
#include "server/concrete_gantt.h"
#include "server/concrete_held_state.h"
#include "server/concrete_state_io.h"
#include "server/concrete_transition_printing.h"

namespace server {

namespace {

// Reply code shared by both invariant failures, before and after the state text.
constexpr const char* kViolatesInvariant = "$State_violates_invariant";

// Every edge leaves its process's current location and its guard holds; the
// guards are all evaluated before any process moves.
void takeTransition(ConcreteState& state, Transition transition) {
    // Every edge is checked before any process moves, so all guards see the unchanged source
    // state.
    for (Transition e = transition; *e != nullptr; ++e) {
        const Edge& edge = **e;
        // Each edge needs its process at the edge's source, its data guard true and its clock
        // guard true.
        if (state.getLocation(edge.getProcess()->getNumber()) != edge.getSource() || !edge.isDataEnabled(state) ||
            !edge.isEnabled(state)) {
            throw ProtocolError("$State_does_not_satisfy_guards_of_transition");
        }
    }
    // All locations change first, then the updates run on the state with its new locations.
    for (Transition e = transition; *e != nullptr; ++e)
        state.setLocation((*e)->getProcess()->getNumber(), (*e)->getTarget());
    System& system = *state.getSystem();
    system.applyUpdates(state, edgesOf(transition));
    // The state has already become the successor when this throws. Both the delay-0 invariants and
    // the collector's delay interval must hold.
    if (!system.checkInvariants(state) || !admitsSomeDelay(state)) throw ProtocolError(kViolatesInvariant);
}

// The state's discrete part with its invariant zone, which must hold the
// state's clock values.
HeldState invariantZone(ConcreteState& state) {
    // The pooled state goes back to its pool if the check below throws.
    HeldState symbolic(state.getSystem()->takeState());
    symbolic->assignDiscrete(state);
    // Evaluating the invariants on the symbolic state restricts its zone. The concrete clock
    // values must then lie inside that zone.
    if (!state.getSystem()->checkInvariants(*symbolic) ||
        !symbolic->zone.containsRealPoint(state.getClockValues().values, symbolic->zone.getDimension())) {
        throw ProtocolError(kViolatesInvariant);
    }
    return symbolic;
}

// Puts the symbolic state (handed over) through transition filter, copy
// filter, PrintConcreteTransitionFilter, successor filter and SuccessorSink.
void listTransitions(std::ostream& out, ModelChecker& checker, ConcreteState& state, HeldState symbolic) {
    FilterConfiguration& registry = checker.getFilterConfiguration();
    System& system = *checker.system();
    pipeline::ConnectableCollection stages;
    // The transition filter is required; the copy filter and the successor filter are optional and
    // may be missing from the registry.
    auto* transitions = pipeline::collectStage<SymbolicState, Successor>(stages, registry, stage::kTransitionFilter);
    auto* copies = pipeline::collectStage<Successor, Successor>(stages, registry, stage::kCopyFilter);
    auto* successors = pipeline::collectStage<Successor, Successor>(stages, registry, stage::kSuccessorFilter);
    if (transitions == nullptr) throw Bug("The filter registry has no transition filter");
    auto* end = new SuccessorSink();
    stages.add(end);
    // Without a copy filter, the successors of one batch share a single state, so the printer must
    // copy it.
    auto* printer = new PrintConcreteTransitionFilter(state, *end, out, copies == nullptr);
    stages.add(printer);

    // The chain is wired from the end backwards: transitions, copies, printer, successors, end.
    pipeline::Sink<Successor>* next = end;
    if (successors != nullptr) successors->connect(next), next = successors;
    printer->connect(next);
    next = printer;
    if (copies != nullptr) copies->connect(next), next = copies;
    transitions->connect(next);

    stages.setProperty(pipeline::keys::kSystem, &system);
    stages.initialise();
    // Ownership of the symbolic state passes into the pipeline.
    transitions->put(symbolic.release());
    stages.clear();
}

}  // namespace

void writeConcreteSuccessor(std::ostream& out, ModelChecker& checker, ConcreteState& state, Transition transition) {
    takeTransition(state, transition);
    // The first "ok" is written only after the transition succeeded, so a guard error leaves the
    // reply empty.
    out << "ok\n";
    writeConcreteState(out, state);
    // This can still throw, after the state text has been written.
    HeldState symbolic = invariantZone(state);
    out << "ok\n";
    listTransitions(out, checker, state, std::move(symbolic));
    out << "\n.\n";
    // The transition records are flushed before the gantt records are computed.
    out.flush();
    writeGanttRecords(out, state);
    out.flush();
}

}  // namespace server
