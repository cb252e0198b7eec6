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
// per transition, plus scratch flags; all recycled between states. The
// conjunctions of disabled conditions are kept across states
// (OutrankerConditions, keyed by the edges of the transitions they cover),
// so a steady search allocates nothing here.
//
// Ownership: the source state (the state of the marker) belongs to the filter
// at the marker; it is copied for the emitted successors and released (or
// handed on as the last successor); an exception releases it and the copy at
// hand. Successors before the marker only lend the source state.
#pragma once

#include "explore/priority_filter_conditions.h"
#include "explore/priority_filter_ranking.h"
#include "pipeline/filter.h"
#include "pipeline/successor.h"

#include "dbm/fed.h"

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
    // The conjunction of the disabled conditions of batch_[first, end), from
    // the kept conditions or made by build() and kept.
    template <typename Build>
    ExpressionRef keptConjunction(size_t first, size_t end, Build build);
    struct KeyedCondition;
    // The entry of the transition's channel and process priority in this
    // batch, with the conjunction of the disabled conditions of the
    // transitions that outrank it (null when none).
    KeyedCondition& conditionFor(const RankedTransition& t);
    const Edge* const* edges() const { return edges_.data(); }

    PriorityRanking ranking_;
    bool partial_ = false;
    std::vector<const Edge*> edges_;
    std::vector<RankedTransition> batch_;
    std::vector<uint8_t> keep_;
    // For the partial order with clocks: the condition per key of the
    // current batch, the conditions kept across states, and the edges of one
    // set of outranking transitions.
    struct KeyedCondition {
        enum Outcome { Unknown, Enabled, Disabled };
        int32_t channel;
        uint32_t priority;
        ExpressionRef condition;
        Outcome outcome;
        dbm::fed_t zone;  // where the condition holds, once Enabled
    };
    std::vector<KeyedCondition> conditions_;
    OutrankerConditions cache_;
    std::vector<const Edge*> scratch_;
};
