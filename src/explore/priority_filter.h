// PriorityFilter: follows the transition filter in systems with priority
// declarations and removes the transitions that channel and process
// priorities overrule (PriorityRanking says which transition outranks which).
// It also does the copy filter's job: every surviving successor gets a state
// of its own, and the batch ends with a null Successor pointer.
//
// It collects the transitions of one source state until the end-of-state
// marker, then emits in one of four ways, by whether the priority order is
// total and whether the system has clocks:
//   total, no clocks     sort (outranking first); emit the first and every
//                        transition the first does not outrank
//   total, clocks        sort; cut into groups (a group runs while its first
//                        does not outrank the next); emit group by group,
//                        each later group restricted to where every earlier
//                        group is disabled (that condition attached), until
//                        nothing of the zone is left
//   partial, no clocks   emit every transition nothing outranks, the last
//                        one with the source state itself
//   partial, clocks      emit each transition where every transition that
//                        outranks it is disabled (condition attached)
//
// Representation: the ranking (System, channel ranks, cached negated
// guards), the partial-order flag, and the batch: a flat buffer of the
// collected edges (each transition null-terminated) with one RankedTransition
// per transition, plus scratch flags; all recycled between states, so a batch
// allocates only the disabled conditions of the clock variants.
//
// Ownership: the source state (the state of the marker) belongs to the filter
// at the marker; it is copied for the emitted successors and released (or
// handed on as the last successor); an exception releases it and the copy at
// hand. Successors before the marker only lend the source state.
#pragma once

#include "explore/priority_filter_ranking.h"
#include "pipeline/filter.h"
#include "pipeline/successor.h"

#include <cstdint>
#include <vector>

class PriorityFilter : public pipeline::AbstractFilter<Successor, Successor> {
public:
    static PriorityFilter* create() { return new PriorityFilter(); }

    // Reads "verifier:SYSTEM": partial order := the order is not total.
    void setProperty(const char* key, void* value) override;
    // A successor with a transition is collected (answers true); the marker
    // emits the batch, then a null successor, and answers true.
    bool put(Successor* successor) override;

    bool isPartialOrder() const { return partial_; }
    size_t getBatchSize() const { return batch_.size(); }

private:
    PriorityFilter() = default;

    void collect(const Successor& successor);
    void emitTotal(SymbolicState& source);
    void emitTotalWithClocks(SymbolicState& source);
    void emitPartial(SymbolicState* source);
    void emitPartialWithClocks(SymbolicState& source);
    // Emits one transition of the batch with a state and an attachment.
    void emit(const RankedTransition& t, SymbolicState* state, const ExpressionRef& attachment);
    void sortBatch();
    const Edge* const* edges() const { return edges_.data(); }

    PriorityRanking ranking_;
    bool partial_ = false;
    std::vector<const Edge*> edges_;
    std::vector<RankedTransition> batch_;
    std::vector<uint8_t> keep_;
};
