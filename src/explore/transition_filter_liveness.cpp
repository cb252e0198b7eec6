/*
 * Assembles a composite transition filter from registry parts. CopySource hands a copy of the
 * incoming state to the registry's transition filter, and optional priority, copy and broadcast
 * filters follow. RestoreSource then puts the original state back into every successor before it
 * leaves. The constructor builds the members, and connectMembers chains them, linking the last one
 * to whatever sink_ holds at that moment.
 */
#include "explore/transition_filter_liveness.h"

#include "explore/broadcast_successor_filter.h"
#include "explore/lazy_copy_filter.h"
#include "explore/priority_filter.h"
#include "pipeline/stage_names.h"
#include "pipeline/stage_registry.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

namespace {

pipeline::StageRegistry& registryOf(pipeline::StageRegistry* registry) {
    if (registry == nullptr) throw Bug("The liveness transition filter needs the filter registry");
    return *registry;
}

}  // namespace

bool CopySource::put(SymbolicState* state) {
    source_ = state;
    // The original is kept so RestoreSource can put it back, while the chain works on the copy.
    return sink_->put(state->copy());
}

bool RestoreSource::put(Successor* successor) {
    if (successor != nullptr) {
        // The state this successor carries is released and replaced by the state first given to
        // CopySource; a null end-of-batch successor passes unchanged.
        successor->state->release();
        successor->state = source_->getSource();
    }
    return sink_->put(successor);
}

pipeline::Connectable* SpecialLivenessTransitionFilter::createWithPriorityAndBroadcast(
    pipeline::StageRegistry* registry, const char*) {
    return new SpecialLivenessTransitionFilter(registryOf(registry), true, true);
}

pipeline::Connectable* SpecialLivenessTransitionFilter::createWithPriority(pipeline::StageRegistry* registry,
                                                                           const char*) {
    return new SpecialLivenessTransitionFilter(registryOf(registry), true, false);
}

pipeline::Connectable* SpecialLivenessTransitionFilter::createWithBroadcast(pipeline::StageRegistry* registry,
                                                                            const char*) {
    return new SpecialLivenessTransitionFilter(registryOf(registry), false, true);
}

// Members join the collection as soon as they exist, so a throw below
// deletes the ones made before.
SpecialLivenessTransitionFilter::SpecialLivenessTransitionFilter(pipeline::StageRegistry& registry, bool priority,
                                                                 bool broadcast) {
    copySource_ = addMember(new CopySource());
    pipeline::Connectable* made = registry.create(stage::kTransitionFilter);
    // The cast checks the made stage's type; the stage joins the members before the check, so a
    // mismatch still gets deleted.
    transitions_ = dynamic_cast<pipeline::Filter<SymbolicState, Successor>*>(made);
    addMember(made);
    if (transitions_ == nullptr) throw Bug("The registry's transition filter is not a filter of states to successors");
    if (priority) priorities_ = addMember(PriorityFilter::create());
    // The priority filter already gives each survivor a state of its own and
    // ends the batch with a null successor; a copy filter behind it would
    // take those states for one shared source.
    if (broadcast && !priority) copies_ = addMember(LazyCopyFilter::create());
    if (broadcast) broadcasts_ = addMember(SuccessorFilterBroadcast::create());
    restore_ = addMember(new RestoreSource(copySource_));
}

void SpecialLivenessTransitionFilter::connectMembers() {
    copySource_->connect(transitions_);
    // end tracks the last element connected so far, and each optional stage joins only when it was
    // made.
    pipeline::Generator<Successor>* end = transitions_;
    if (priorities_ != nullptr) {
        end->connect(priorities_);
        end = priorities_;
    }
    if (copies_ != nullptr) {
        end->connect(copies_);
        end = copies_;
    }
    if (broadcasts_ != nullptr) {
        end->connect(broadcasts_);
        end = broadcasts_;
    }
    end->connect(restore_);
    restore_->connect(sink_);
}

bool SpecialLivenessTransitionFilter::put(SymbolicState* state) { return copySource_->put(state); }
