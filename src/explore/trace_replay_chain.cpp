/*
 * Builds the replay pipeline from registry stages and turns what comes out of it into candidate
 * steps. ReplayChain makes the stages and wires them in one of two orders. It ends the chain in a
 * sink adapter that calls CandidateAppender::append. start and feed set the appender's predecessor
 * before they push a state in and reset it afterwards, so the steps made during one call link to
 * that call's path. CandidateAppender makes one path step per zone of each successor's state.
 */
#include "explore/trace_replay_chain.h"

#include "explore/successor_filter_by_transition.h"
#include "pipeline/property_values.h"
#include "pipeline/stage_names.h"
#include "pipeline/stage_registry.h"
#include "runtime/intern_table.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"

#include <boost/format.hpp>

bool CandidateAppender::append(Successor* successor) {
    // A null successor is accepted and ignored; feed sends one after each item on the chain that
    // has only the successor filter.
    if (successor == nullptr) return true;
    SymbolicState* state = successor->state;
    // The appender owns the state, so a state with an empty zone is released and no step is made
    // for it.
    if (state->zone.isEmpty()) {
        state->release();
        return true;
    }
    Transition transition = kEmptyTransition;
    try {
        if (successor->transition != nullptr && !hasNoEdge(successor->transition)) {
            transition = intern(successor->transition);
        }
        auto zone = state->zone.begin();
        // The first zone is skipped here. Each later zone gets its own clone of the discrete part
        // and becomes a step of its own.
        for (++zone; zone != state->zone.end(); ++zone) {
            SymbolicState* part = state->cloneDiscrete();
            try {
                part->zone = dbm::fed_t(*zone);
            } catch (...) {
                part->release();
                throw;
            }
            addStep(transition, part);
        }
        // The original state keeps only its first zone and becomes the last step. For example, a
        // union z0, z1, z2 gives steps z1, z2, z0 in that order.
        if (state->zone.size() > 1) {
            const dbm::zoneref_t first = state->zone.firstZone();
            state->zone = dbm::fed_t(first);
        }
    } catch (...) {
        state->release();
        throw;
    }
    addStep(transition, state);
    return true;
}

void CandidateAppender::addStep(Transition transition, SymbolicState* state) {
    PathRef step;
    try {
        step = PathRef(new Path(predecessor_, transition, state));
    } catch (...) {
        state->release();
        throw;
    }
    list_.push_back(std::move(step));
}

template <typename T>
T* ReplayChain::make(const char* name) {
    pipeline::Connectable* stage = registry_->create(name);
    if (stage == nullptr) return nullptr;
    // The stage is added to stages_ before the cast, so a stage of the wrong type is still owned
    // and freed by the collection.
    stages_.add(stage);
    return dynamic_cast<T*>(stage);
}

template <typename T>
T* ReplayChain::require(const char* name) {
    T* stage = make<T>(name);
    if (stage == nullptr) throw Bug(boost::format("Trace regeneration needs the stage \"%1%\"") % name);
    return stage;
}

ReplayChain::ReplayChain(pipeline::StageRegistry& registry, System& system, PathList& candidates)
    : registry_(&registry), appender_(candidates), sink_(&appender_, &CandidateAppender::append) {
    using SuccessorStage = pipeline::Filter<Successor, Successor>;
    // Either flag selects the longer chain, in which FilterSuccessorByTransition keeps only the
    // successors of the given item.
    const bool withTransitions = system.flags.prioritiesDeclared || system.flags.broadcastClockGuard;
    delay_ = require<SuccessorStage>(stage::kDelayFilter);
    successors_ = require<SuccessorStage>(stage::kSuccessorFilter);
    if (withTransitions) {
        copies_ = require<SuccessorStage>(stage::kCopyFilter);
        transitions_ = require<pipeline::Filter<SymbolicState, Successor>>(stage::kTransitionFilter);
        byTransition_ = FilterSuccessorByTransition::create();
        stages_.add(byTransition_);
        transitions_->connect(copies_);
        copies_->connect(successors_);
        successors_->connect(byTransition_);
        byTransition_->connect(delay_);
    } else {
        successors_->connect(delay_);
    }
    delay_->connect(&sink_);
    // The stages get only the System property, so none of them is given extrapolation or reduction
    // settings.
    stages_.setProperty(pipeline::keys::kSystem, pipeline::KeyValue<pipeline::keys::kSystem>::pack(&system));
    stages_.initialise();
}

void ReplayChain::start(SymbolicState* state) {
    appender_.setPredecessor(PathRef());
    Successor first(state, kEmptyTransition);
    delay_->put(&first);
}

void ReplayChain::feed(const PathRef& from, SymbolicState* state, Transition item) {
    appender_.setPredecessor(from);
    if (transitions_ != nullptr) {
        try {
            // If setting the transition fails, state has not reached the chain yet, so it is
            // released here.
            byTransition_->setTransition(item);
        } catch (...) {
            state->release();
            throw;
        }
        transitions_->put(state);
    } else {
        Successor successor(state, item);
        successors_->put(&successor);
        successors_->put(nullptr);
    }
    // Resetting the predecessor drops the appender's reference to from, so the appender keeps no
    // path alive between calls.
    appender_.setPredecessor(PathRef());
}
