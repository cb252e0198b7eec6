// The enabled federations of a symbolic state; see deadlock_helper.h.
#include "check/deadlock_helper.h"

#include <vector>

#include "pipeline/function_to_sink_adapter.h"
#include "pipeline/property_keys.h"
#include "pipeline/property_values.h"
#include "pipeline/stage_names.h"
#include "runtime/edge.h"
#include "runtime/intern_table.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

namespace {

// Casts a stage made by the registry to the wanted filter type; a stage of another type is deleted
// and null returned, leaving the caller to check.
template <typename In, typename Out>
pipeline::Filter<In, Out>* filterOf(pipeline::Connectable* stage) {
    auto* filter = dynamic_cast<pipeline::Filter<In, Out>*>(stage);
    if (filter == nullptr) delete stage;
    return filter;
}

// Walks the null-terminated edge array of the transition and answers true when no edge has a
// guard, or only trivial ones.
bool hasClockFreeGuards(Transition transition) {
    for (Transition e = transition; *e != nullptr; ++e) {
        const Expression* guard = (*e)->getGuard();
        if (guard != nullptr && !guard->trivial) return false;
    }
    return true;
}

}  // namespace

DeadlockHelper::DeadlockHelper(FilterConfiguration& registry) : registry_(registry) {
    using Adapter = pipeline::FunctionToSinkAdapter<DeadlockHelper, Successor>;
    transitionStage_ = addMember(filterOf<SymbolicState, Successor>(registry_.create(stage::kTransitionFilter)));
    auto* successorStage = addMember(filterOf<Successor, Successor>(registry_.create(stage::kSuccessorFilter)));
    copyStage_ = addMember(filterOf<Successor, Successor>(registry_.create(stage::kCopyFilter)));
    auto* enabled = addMember(new Adapter(this, &DeadlockHelper::enabledPart));
    auto* collector = addMember(new Adapter(this, &DeadlockHelper::collectTransition));
    // The check comes after both adapters are added to the members.
    if (transitionStage_ == nullptr || copyStage_ == nullptr) {
        throw Bug("DeadlockHelper needs a transition filter and a copy filter");
    }
    transitionStage_->connect(collector);
    // The successor filter is optional; without it the copy filter feeds enabledPart directly.
    if (successorStage != nullptr) {
        copyStage_->connect(successorStage);
        successorStage->connect(enabled);
    } else {
        copyStage_->connect(enabled);
    }
}

void DeadlockHelper::setProperty(const char* key, void* value) {
    CompoundFilter::setProperty(key, value);
    // The key is compared by address, so only the kSystem constant itself sets system_.
    if (key == pipeline::keys::kSystem) system_ = pipeline::read<pipeline::keys::kSystem>(value);
}

bool DeadlockHelper::collectTransition(Successor* successor) {
    if (hasNoEdge(successor->transition)) {
        // The end-of-state marker hands back the copy the transition stage owned.
        successor->state->release();
        return true;
    }
    Transition interned = intern(successor->transition);
    if (hasClockFreeGuards(interned)) {
        // Transitions whose guards are all trivial go to the front, so their federations are
        // emitted before the others.
        transitions_.push_front(interned);
    } else {
        transitions_.push_back(interned);
    }
    return true;
}

bool DeadlockHelper::put(SymbolicState* state) {
    // Clears transitions left from the previous state, which collectTransition fills while the
    // transition stage runs.
    transitions_.clear();
    // The transition stage owns what it is given (and releases it when a guard
    // fails to evaluate), so it gets a copy: the caller's state stays intact.
    transitionStage_->put(state->copy());
    stopped_ = false;
    // A state with no transitions emits nothing and reports success, so DeadlockExpr keeps its
    // whole zone.
    if (transitions_.empty()) return true;
    // enabledPart needs the original state to compute resets and to decide whether time may pass.
    source_ = state;
    for (Transition transition : transitions_) {
        Successor successor(state, transition);
        copyStage_->put(&successor);
        successor.attachment.reset();
        // Once the sink refuses a federation, the remaining transitions are skipped.
        if (stopped_) break;
    }
    // The end marker carries its own copy of the state and an empty transition.
    Successor marker(state->copy(), kEmptyTransition);
    copyStage_->put(&marker);
    source_ = nullptr;
    return !stopped_;
}

bool DeadlockHelper::enabledPart(Successor* successor) {
    SymbolicState* state = successor->state;
    // The guard releases the successor state on every path out, exceptions included.
    struct Release {
        SymbolicState* state;
        ~Release() { state->release(); }
    } release{state};
    // A successor that breaks an invariant contributes no federation, and the loop in put
    // continues.
    if (!state->getSystem()->checkInvariants(*state)) return true;
    Edge* const* edges = const_cast<Edge* const*>(successor->transition);
    system_->computeResets(*source_, edges, state->zone, successor->attachment.get());
    // The zone is opened to the past only when time may pass in the source, that is with no urgent
    // or committed location and no enabled urgent synchronisation.
    if (!source_->hasUrgentOrCommitted(-1) && !source_->isUrgentSyncEnabled(-1, nullptr)) {
        std::vector<uint32_t> bits(2 * static_cast<size_t>(system_->getClockWords()), 0u);
        // With clock rates, the clocks stopped in the source are held fixed while the others move
        // back in time.
        if (system_->flags.clockRates && system_->getStoppedClocks(*source_, bits.data())) {
            state->zone.toPastExcept(bits.data());
        } else {
            state->zone.toPast();
        }
    }
    // A refusal sets stopped_, which ends the loop in put and makes put answer false.
    if (!sink_->put(&state->zone)) stopped_ = true;
    return true;
}
