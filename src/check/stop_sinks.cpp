// The sinks of a reachability search; see stop_sinks.h.
#include "check/stop_sinks.h"

#include "runtime/intern_table.h"
#include "runtime/symbolic_state.h"

namespace keys = pipeline::keys;

StopSink::StopSink(pipeline::Connectable* stage, pipeline::StateFunction costFunction)
    : stage_(stage), costFunction_(costFunction) {}

StopSink::~StopSink() {
    if (state_ != nullptr) state_->release();
}

void StopSink::keep(SymbolicState* state) {
    // The earlier state is released before the new one is kept, so the sink holds at most one
    // state; keep(nullptr) only drops it.
    if (state_ != nullptr) state_->release();
    state_ = state;
}

bool StopSink::put(Successor* successor) {
    if (successor == nullptr) {
        keep(nullptr);
        return false;
    }
    keep(successor->state);
    if (costFunction_ != nullptr) cost_ = costFunction_(state_);
    const bool stop = true;
    // STOP is sent before REACHEDSTATE, so the stage is already stopping when it learns the state.
    pipeline::send<keys::kStop>(*stage_, &stop);
    pipeline::send<keys::kReachedState>(*stage_, state_);
    return true;
}

MinCostSink::MinCostSink(pipeline::Connectable* stage, pipeline::StateFunction costFunction)
    : StopSink(stage, costFunction) {
    // kNoCost is above any real cost, so the first state put in is always kept, and the stage
    // receives that bound before any state arrives.
    cost_ = kNoCost;
    pipeline::send<keys::kMinCost>(*stage_, &cost_);
}

void MinCostSink::restart() {
    keep(nullptr);
    cost_ = kNoCost;
    pipeline::send<keys::kMinCost>(*stage_, &cost_);
}

bool MinCostSink::put(Successor* successor) {
    const int32_t cost = costFunction_(successor->state);
    // Only a strictly lower cost replaces the kept state; with cost_ at 5, a second state of cost
    // 5 is released and the earlier one stays.
    if (cost < cost_) {
        cost_ = cost;
        pipeline::send<keys::kMinCost>(*stage_, &cost_);
        keep(successor->state);
    } else {
        // The sink takes over every successor's state, so a state that does not improve is
        // released here.
        successor->state->release();
    }
    // Answering true keeps the producer going: this sink never stops the search.
    return true;
}

MaxCostSink::MaxCostSink(pipeline::Connectable* stage, pipeline::StateFunction costFunction)
    : StopSink(stage, costFunction) {
    cost_ = kNoCost;
}

bool MaxCostSink::put(Successor* successor) {
    const int32_t cost = costFunction_(successor->state);
    // Mirrors MinCostSink: starting from the very low kNoCost, only a strictly higher cost
    // replaces the kept state, and ties keep the earlier one.
    if (cost > cost_) {
        cost_ = cost;
        keep(successor->state);
    } else {
        successor->state->release();
    }
    return true;
}

bool CollectSuccessorSink::put(Successor* successor) {
    // Each entry holds the interned transition rather than the producer's own.
    list_.emplace_back(successor->state, intern(successor->transition));
    return true;
}
