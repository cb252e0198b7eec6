/*
 * Builds an inner pipeline from registry stages: transitions, optional copy, then expand, which
 * moves the state to the edges' targets, then successors, optional trace store, delay and the
 * passed/waiting list, whose output reaches the outer sink. In reduction mode put seeds that
 * pipeline with a copy of the state and drains the inner list, feeding every listed state back
 * into transitions, then forwards the original state with no transition. connectMembers reads
 * traceStore_, so it must run after the trace store property was set, or the trace store filter is
 * left out.
 */
#include "explore/expansion_filter.h"

#include "pipeline/property_values.h"
#include "pipeline/stage_names.h"
#include "pipeline/stage_registry.h"
#include "runtime/edge.h"
#include "runtime/location.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

#include <memory>
#include <string>

namespace {

// A new stage of the registry under name as a Stage, or null when the name
// has no factory.
template <typename Stage>
Stage* makeMember(pipeline::StageRegistry& registry, const char* name) {
    // The unique_ptr deletes the new stage if the type check throws; ownership is released only
    // after the cast succeeded.
    std::unique_ptr<pipeline::Connectable> made(registry.create(name));
    if (!made) return nullptr;
    auto* stage = dynamic_cast<Stage*>(made.get());
    if (stage == nullptr) throw Bug("ExpansionFilter: stage \"" + std::string(name) + "\" has an unexpected type");
    made.release();
    return stage;
}

}  // namespace

ExpansionFilter::ExpansionFilter(pipeline::StageRegistry* registry) {
    if (registry == nullptr) throw Bug("ExpansionFilter: made without a filter registry");
    using Step = pipeline::Filter<Successor, Successor>;
    using Start = pipeline::Filter<SymbolicState, Successor>;
    // A name without a factory yields a null member; connectMembers, expand and put test each
    // pointer before use.
    transitions_ = addMember(makeMember<Start>(*registry, stage::kTransitionFilter));
    copy_ = addMember(makeMember<Step>(*registry, stage::kCopyFilter));
    successors_ = addMember(makeMember<Step>(*registry, stage::kSuccessorFilter));
    delay_ = addMember(makeMember<Step>(*registry, stage::kDelayFilter));
    traceStoreFilter_ = addMember(makeMember<Step>(*registry, stage::kTraceStoreFilter));
    list_ = addMember(makeMember<PassedWaitingList>(*registry, stage::kPassedWaitingList));
}

void ExpansionFilter::setProperty(const char* key, void* value) {
    namespace keys = pipeline::keys;
    // The statistics key is swallowed: neither this filter nor its members see it.
    if (key == keys::kStatistics) return;
    CompoundFilter::setProperty(key, value);
    if (key == keys::kSystem) {
        system_ = pipeline::read<keys::kSystem>(value);
    } else if (key == keys::kTraceStore) {
        // Only whether a trace store was given counts; null leaves the trace store filter out at
        // connect time.
        traceStore_ = value != nullptr;
    } else if (key == keys::kSpaceOpt) {
        reduction_ = pipeline::read<keys::kSpaceOpt>(value);
    }
}

void ExpansionFilter::connectMembers() {
    if (transitions_ != nullptr) {
        if (copy_ != nullptr) {
            transitions_->connect(copy_);
            // With a copy stage, transitions feed copy and copy feeds expand; otherwise
            // transitions feed expand directly.
            copy_->connectTo(this, &ExpansionFilter::expand);
        } else {
            transitions_->connectTo(this, &ExpansionFilter::expand);
        }
    }
    if (successors_ != nullptr) {
        // The chain grows from successors through whichever optional stages exist, so absent
        // stages are skipped rather than leaving a gap.
        pipeline::Generator<Successor>* end = successors_;
        if (traceStore_ && traceStoreFilter_ != nullptr) {
            end->connect(traceStoreFilter_);
            end = traceStoreFilter_;
        }
        if (delay_ != nullptr) {
            end->connect(delay_);
            end = delay_;
        }
        if (list_ != nullptr) end->connect(list_);
    }
    if (list_ != nullptr) list_->connect(sink_);
}

bool ExpansionFilter::expand(Successor* successor) {
    // A successor without a transition returns false here without its state being released.
    if (successor == nullptr || successor->transition == nullptr) return false;
    SymbolicState* state = successor->state;
    Edge* const* edges = const_cast<Edge* const*>(successor->transition);
    // The transition is a null-terminated edge array; each target location replaces the location
    // of its process.
    for (Edge* const* e = edges; *e != nullptr; ++e) {
        Location* target = (*e)->getTarget();
        state->setLocation(target->getProcessIndex(), target);
    }
    // The state continues inside only when reduction is 2 or it has a committed location, and no
    // process entered a marked location or reduction is 3. Example: reduction 1 and no committed
    // location release the state and end that branch.
    const bool reducible = reduction_ == 2 || state->hasCommittedLocation();
    const bool noLoopEntry = state->noneInMarkedLocation(edges) || reduction_ == 3;
    if (reducible && noLoopEntry && successors_ != nullptr) return successors_->put(successor);
    state->release();
    return false;
}

bool ExpansionFilter::put(SymbolicState* state) {
    if (reduction_ != 0) {
        if (transitions_ == nullptr || list_ == nullptr || !system_) {
            throw Bug("ExpansionFilter: state-space reduction without an inner search");
        }
        // The inner search starts from a copy, so the original state stays here and is forwarded
        // at the end.
        transitions_->put(state->copy());
        SymbolicStateReference* reference = nullptr;
        while (list_->get(reference)) {
            SymbolicState* fresh = system_->takeState();
            // On a throw the fresh state is released before rethrowing so it is not lost; the
            // reference is released right after reading, before the copy re-enters transitions.
            try {
                reference->readState(*fresh);
                reference->release(false);
            } catch (...) {
                fresh->release();
                throw;
            }
            transitions_->put(fresh);
        }
    }
    // The successor lives on the stack, so downstream may use the pointer only during this call.
    Successor successor(state, nullptr);
    return sink_->put(&successor);
}
