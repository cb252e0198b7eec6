// Sorting filters: reorder the successors of one explored state before they
// reach the waiting list.
//
// A sorting filter is the observer of an ObservableFilter<SymbolicState>
// placed in front of the expansion of a state: during the observed put every
// successor that arrives is buffered; after it (after) the buffer is released
// downstream, reordered, and emptied. The waiting orders that use these
// filters are stacks, so the successor passed on last is explored first.
//   CostSortingFilter    entries {cost, random tie-breaker (lrand48), state,
//                        transition, attachment}; released by descending
//                        (cost, tie-breaker): the cheapest goes last
//   RandomSortingFilter  copies of the successors, shuffled with lrand48
//                        (i = 1 .. n-1 swaps i with lrand48() mod (i + 1))
// Representation: one growable buffer per filter, kept between expansions so
// that after the first growth nothing is allocated. Buffered states belong to
// the filter until they are passed on; transitions are interned when kept,
// since the producer's array is only valid during put.
// Owner: the checker that made it (registry name "sorting-filter").
#pragma once

#include "pipeline/filter.h"
#include "pipeline/observable_filter.h"
#include "pipeline/property_values.h"
#include "pipeline/successor.h"

#include <cstdint>
#include <vector>

class SymbolicState;

class SortingFilter : public pipeline::AbstractFilter<Successor, Successor>,
                      public pipeline::ObservableFilter<SymbolicState>::Observer {
public:
    // Lets the expansion through (inherited before).
};

class CostSortingFilter : public SortingFilter {
public:
    struct Entry {
        int32_t cost;
        int32_t tieBreaker;
        SymbolicState* state;
        Transition transition;  // interned
        ExpressionRef attachment;
    };

    static CostSortingFilter* create() { return new CostSortingFilter(); }
    ~CostSortingFilter() override;

    // "verifier:PRUNING": the cost function; other keys are ignored.
    void setProperty(const char* key, void* value) override;
    // Pre: a cost function is set (Bug otherwise). Buffers the successor;
    // true.
    bool put(Successor* successor) override;
    // Releases the buffer, largest (cost, tie-breaker) first; answers result.
    bool after(bool result) override;

    size_t buffered() const { return buffer_.size(); }

private:
    CostSortingFilter() = default;

    std::vector<Entry> buffer_;
    pipeline::StateFunction cost_ = nullptr;
};

class RandomSortingFilter : public SortingFilter {
public:
    static RandomSortingFilter* create() { return new RandomSortingFilter(); }
    ~RandomSortingFilter() override;

    // Buffers a copy of the successor; true.
    bool put(Successor* successor) override;
    // Shuffles and releases the buffer; answers true.
    bool after(bool result) override;

    size_t buffered() const { return buffer_.size(); }

private:
    RandomSortingFilter() = default;

    std::vector<Successor> buffer_;
};
