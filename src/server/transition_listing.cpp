// The getTransitions records; see transition_listing.h.
#include "server/transition_listing.h"

#include <ostream>

#include "check/deadlock_expr.h"
#include "check/model_checker.h"
#include "model/system.h"
#include "pipeline/collected_stage.h"
#include "pipeline/connectable_collection.h"
#include "pipeline/property_keys.h"
#include "pipeline/stage_names.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"
#include "server/model_replies.h"
#include "server/symbolic_state_io.h"
#include "server/transition_printing.h"

namespace server {

namespace {

// Puts a copy of the state through the chain of the reply; "0" and "2" records.
void listTransitions(std::ostream& out, SymbolicState& state, ModelChecker& checker, int32_t zoneFormat) {
    // Each stage below is looked up by name in this registry; a stage the registry lacks comes
    // back null.
    FilterConfiguration& registry = checker.getFilterConfiguration();
    System& system = *checker.system();
    pipeline::ConnectableCollection stages;
    auto* transitions = pipeline::collectStage<SymbolicState, Successor>(stages, registry, stage::kTransitionFilter);
    auto* successors = pipeline::collectStage<Successor, Successor>(stages, registry, stage::kSuccessorFilter);
    auto* copies = pipeline::collectStage<Successor, Successor>(stages, registry, stage::kCopyFilter);
    auto* delays = pipeline::collectStage<Successor, Successor>(stages, registry, stage::kDelayFilter);
    // The transition filter is where the state enters, so the chain cannot be built without it.
    if (transitions == nullptr) throw Bug("The filter registry has no transition filter");
    auto* source = new SourceFilter(system, out, zoneFormat);
    stages.add(source);
    auto* sink = new PrintTransitionSink(*source, out, zoneFormat);
    stages.add(sink);

    // The chain is linked from the sink backwards; with every stage present it runs transitions,
    // copies, source, successors, delays, sink, and without copy and delay filters it is
    // transitions, source, successors, sink.
    pipeline::Sink<Successor>* next = sink;
    if (delays != nullptr) delays->connect(next), next = delays;
    if (successors != nullptr) successors->connect(next), next = successors;
    source->connect(next);
    next = source;
    if (copies != nullptr) copies->connect(next), next = copies;
    transitions->connect(next);

    // The successor filter writes source zones into the source filter's scratch state, which the
    // "2" and "0" records print.
    stages.setProperty(pipeline::keys::kRecordSource, source->scratch());
    stages.setProperty(pipeline::keys::kTurnAction, system.findVariable("#action"));
    stages.setProperty(pipeline::keys::kSystem, &system);
    stages.initialise();
    // A copy goes in, so the pipeline's releases leave the caller's state for listDeadlocks.
    transitions->put(state.copy());
    stages.clear();
}

// The zones of the state's deadlocked part, one "1" record each.
void listDeadlocks(std::ostream& out, SymbolicState& state, ModelChecker& checker, int32_t zoneFormat) {
    ExpressionRef deadlock(new DeadlockExpr(checker.getFilterConfiguration(), checker.getSystem()));
    // Zero means the state has no deadlocked part, so no "1" record is written.
    if (deadlock->evaluate(state) == 0) return;
    // The federation is copied because state.zone is replaced by one zone at a time; the state is
    // left holding the last one.
    const dbm::fed_t zones = state.zone;
    for (const dbm::zoneref_t& zone : zones) {
        state.zone = dbm::fed_t(zone);
        out << "1\n";
        writeZone(out, state, zoneFormat);
    }
}

}  // namespace

void writeTransitions(std::ostream& out, SymbolicState& state, ModelChecker& checker, int32_t zoneFormat,
                      const std::string& documentText) {
    try {
        listTransitions(out, state, checker, zoneFormat);
        listDeadlocks(out, state, checker, zoneFormat);
    } catch (const CannotEvaluateExpression& e) {
        VESK::TimedAutomataSystem& parsed = checker.getParsedSystem();
        // The exception's start and end positions become the diagnostic's; line and column are
        // located only when the parsed system has a position index.
        const auto [start, end] = e.getPosition();
        VESK::diagnostic_t diagnostic;
        diagnostic.startPosition = static_cast<uint32_t>(start);
        diagnostic.endPosition = static_cast<uint32_t>(end);
        if (!parsed.positionIndex().isEmpty()) {
            diagnostic.start = parsed.positionIndex().locate(diagnostic.startPosition);
            diagnostic.end = parsed.positionIndex().locate(diagnostic.endPosition);
        }
        diagnostic.message = e.what();
        diagnostic.context = e.getContext();
        out << "3\n";
        DiagnosticWriter(out, documentText).write(diagnostic);
    }
}

}  // namespace server
