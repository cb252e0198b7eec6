// SpecialLivenessTransitionFilter: the "transition-filter-liveness" of
// liveness and leads-to searches on systems with channel priorities and/or
// clock guards on broadcast-receiving edges. It reports which transitions of
// a state survive priorities and guarded-broadcast evaluation, each paired
// with the unchanged source state object itself (and the condition the
// priority filter attached); the liveness successor filter applies them later.
//
// Members, in chain order: CopySource (remembers the source, passes a copy
// on), the registry's "transition-filter", the PriorityFilter (priority
// flag), the SuccessorFilterBroadcast (broadcast flag), and RestoreSource
// (puts the remembered source back into every successor).
//
// The broadcast filter needs every successor of a batch to own its state and
// the batch to end with a null successor. The priority filter does both; a
// LazyCopyFilter does it in the broadcast-only variant, between the
// transition filter and the broadcast filter. The broadcast filter ends its
// batch itself, so only the priority-only variant passes the null end of a
// batch downstream.
//
// Ownership: the members belong to the compound filter. The source state
// stays the caller's; the copy travels through the inner chain.
#pragma once

#include "pipeline/compound_filter.h"
#include "pipeline/successor.h"

namespace pipeline {
class StageRegistry;
}
class SymbolicState;

// Remembers the last state it saw (not owned) and passes a copy downstream.
class CopySource : public pipeline::AbstractFilter<SymbolicState, SymbolicState> {
public:
    bool put(SymbolicState* state) override;
    SymbolicState* getSource() const { return source_; }

private:
    SymbolicState* source_ = nullptr;
};

// Releases each successor's state and passes the successor on with the state
// its CopySource remembers instead; a null successor (end of a batch) passes
// on as it is.
class RestoreSource : public pipeline::AbstractFilter<Successor, Successor> {
public:
    explicit RestoreSource(const CopySource* source) : source_(source) {}
    bool put(Successor* successor) override;

private:
    const CopySource* source_;
};

class SpecialLivenessTransitionFilter : public pipeline::CompoundFilter<SymbolicState, Successor> {
public:
    // The three registry factories: with priority and broadcast filter, with
    // priority filter only, with broadcast filter only.
    static pipeline::Connectable* createWithPriorityAndBroadcast(pipeline::StageRegistry* registry, const char* name);
    static pipeline::Connectable* createWithPriority(pipeline::StageRegistry* registry, const char* name);
    static pipeline::Connectable* createWithBroadcast(pipeline::StageRegistry* registry, const char* name);

    bool put(SymbolicState* state) override;

protected:
    void connectMembers() override;

private:
    // Throws Bug when the registry has no transition filter from states to
    // successors.
    SpecialLivenessTransitionFilter(pipeline::StageRegistry& registry, bool priority, bool broadcast);

    CopySource* copySource_ = nullptr;
    pipeline::Filter<SymbolicState, Successor>* transitions_ = nullptr;
    pipeline::Filter<Successor, Successor>* copies_ = nullptr;  // broadcast without priority only
    pipeline::Filter<Successor, Successor>* priorities_ = nullptr;
    pipeline::Filter<Successor, Successor>* broadcasts_ = nullptr;
    RestoreSource* restore_ = nullptr;
};
