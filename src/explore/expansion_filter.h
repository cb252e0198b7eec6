// ExpansionFilter: explores, inside a search step, the states that state-space
// reduction would not keep.
//
// With a reduction level above 0, a state S put into the filter is expanded
// through an inner pipeline of its own (transition filter -> copy filter ->
// expand -> successor filter -> trace-store filter -> delay filter -> inner
// passed/waiting list), and the inner list is worked off until it is empty:
// successors that the reduction drops (no committed location, unless the
// level is 2; a process of the transition in a loop-entry location, unless
// the level is 3) are explored here instead of in the outer search. What the
// inner list accepts goes on to the filter's downstream sink, and S itself
// always follows as a successor without transition (a null transition).
//
// Representation: the members, made by name through the filter registry when
// the filter is made ("transition-filter", "copy-filter", "successor-filter",
// "delay-filter", "tracestore-filter", "passed-waiting-list"; each null when
// the registry has no factory for it) and owned as members; the System
// (counted, "verifier:SYSTEM"); the reduction level ("verifier:SPACEOPT", 0
// when unset); the trace-store flag ("verifier:TRACESTORE" non-null). The
// statistics key never reaches the members: the inner list must not register
// counters of its own.
#pragma once

#include "explore/passed_waiting_list.h"
#include "pipeline/compound_filter.h"
#include "pipeline/successor.h"
#include "runtime/system.h"

#include <cstdint>

namespace pipeline {
class StageRegistry;
}

class ExpansionFilter : public pipeline::CompoundFilter<SymbolicState, Successor> {
public:
    // Makes the members through registry. Throws Bug when a stage of one of
    // the names has another type; errors of the factories pass on.
    static ExpansionFilter* create(pipeline::StageRegistry* registry) { return new ExpansionFilter(registry); }

    // Keeps "verifier:STATISTICS" back; forwards every other key, then reads
    // "verifier:SYSTEM", "verifier:TRACESTORE" and "verifier:SPACEOPT".
    void setProperty(const char* key, void* value) override;
    // Pre: initialise was called; with a reduction level above 0 the
    // transition filter, the inner list and the System are present (Bug
    // otherwise). Post: as above; answers the downstream answer for S.
    bool put(SymbolicState* state) override;
    // The copy filter's output: moves the processes of the transition to their
    // targets and passes the successor to the successor filter when the
    // reduction would drop it; releases it otherwise. A null successor (end of
    // batch) answers false.
    bool expand(Successor* successor);

    int32_t getReductionLevel() const { return reduction_; }
    PassedWaitingList* getInnerList() const { return list_; }

protected:
    // Wires the members as above and the inner list's output to sink_.
    void connectMembers() override;

private:
    explicit ExpansionFilter(pipeline::StageRegistry* registry);

    PassedWaitingList* list_ = nullptr;
    SystemRef system_;
    int32_t reduction_ = 0;
    bool traceStore_ = false;
    pipeline::Filter<SymbolicState, Successor>* transitions_ = nullptr;
    pipeline::Filter<Successor, Successor>* successors_ = nullptr;
    pipeline::Filter<Successor, Successor>* delay_ = nullptr;
    pipeline::Filter<Successor, Successor>* copy_ = nullptr;
    pipeline::Filter<Successor, Successor>* traceStoreFilter_ = nullptr;
};
