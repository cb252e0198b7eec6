/*
 * Tests each state for a deadlock witness, working on a copy. testCopy delays the copy, sets
 * remaining to the state's zone and puts the copy into the enabled-part stage. The adapter feeds
 * each enabling federation to subtractEnabled, whose false answer stops the stage once remaining
 * is empty. From what is left, the valuations that can leave the zone by delay are removed.
 * Anything still left makes the state a witness, sent as (tag, tag).
 */
#include "check/liveness_deadlock_detector.h"

#include "check/deadlock_helper.h"
#include "check/filter_configuration.h"
#include "check/liveness_time.h"
#include "pipeline/function_to_sink_adapter.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"

namespace {

// The enabled-part stage: the deadlock predicate's helper built on the registry.
EnabledPartStage* makeEnabledPartStage(FilterConfiguration& registry) { return new DeadlockHelper(registry); }

}  // namespace

DeadlockDetector::DeadlockDetector(FilterConfiguration& registry) { wire(makeEnabledPartStage(registry)); }

DeadlockDetector::DeadlockDetector(EnabledPartStage* helper) { wire(helper); }

void DeadlockDetector::wire(EnabledPartStage* helper) {
    // Checked before ownership is taken, so a null helper never joins the members.
    if (helper == nullptr) throw Bug("The deadlock detector needs an enabled-part stage");
    auto* adapter = addMember(
        new pipeline::FunctionToSinkAdapter<DeadlockDetector, dbm::fed_t>(this, &DeadlockDetector::subtractEnabled));
    helper_ = addMember(helper);
    helper_->connect(adapter);
}

bool DeadlockDetector::subtractEnabled(dbm::fed_t* enabled) {
    remaining_.subtractAll(*enabled);
    // false once empty, which stops the helper offering further transitions.
    return !remaining_.isEmpty();
}

bool DeadlockDetector::hasDeadlock(SymbolicState& state) {
    // Delay and invariants change the zone, so the received state stays untouched and only the
    // copy changes.
    SymbolicState* copy = state.copy();
    bool deadlocked = false;
    try {
        deadlocked = testCopy(state, *copy);
    } catch (...) {
        copy->release();
        throw;
    }
    copy->release();
    return deadlocked;
}

bool DeadlockDetector::testCopy(SymbolicState& state, SymbolicState& copy) {
    if (liveness::canDelay(copy)) {
        copy.delay();
        copy.getSystem()->checkInvariants(copy);
    }
    // Must be set before the helper runs, since its output comes back through subtractEnabled into
    // remaining.
    remaining_ = state.zone;
    helper_->put(&copy);
    // Every valuation of the zone enables some transition, so there is no deadlock.
    if (remaining_.isEmpty()) return false;
    // What delaying reaches outside the state's zone, and its past: the
    // valuations that can leave the zone by letting time pass.
    copy.zone.subtractAll(state.zone);
    liveness::toPastIn(copy, copy.zone);
    remaining_.subtractAll(copy.zone);
    return !remaining_.isEmpty();
}

bool DeadlockDetector::put(Successor* successor) {
    SymbolicState* state = successor->state;
    if (hasDeadlock(*state)) {
        std::pair<int, int> witness(state->tag, state->tag);
        sink_->put(&witness);
    }
    return true;
}
