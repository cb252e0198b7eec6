// WaitingStack: the last-in-first-out buffer of successors that the
// depth-first liveness checker keeps next to its passed list.
//
// Representation: a double-ended queue of three-word entries used as a
// stack: the successor's state (not owned by the stack: the checker owns the
// states it takes out, and entries left at destruction are not released),
// its transition as the interned copy (equal arrays are stored once, and the
// interned copy outlives the producer's array), and an attachment that is
// always empty when stored. No inclusion checking, no states of its own.
// A pipeline clear leaves the stack as it is; clearStack empties it.
// Owner: the liveness checker, which builds it as part of itself.
#pragma once

#include "explore/statistics_collector.h"
#include "pipeline/buffer.h"
#include "pipeline/successor.h"

#include <cstdint>
#include <deque>

class WaitingStack : public pipeline::Buffer<Successor, Successor>, public AbstractStatisticsProvider {
public:
    WaitingStack() = default;
    ~WaitingStack() override = default;

    // Reads "verifier:STATISTICS" only: id 2 ("Waiting stack", "Load", "states").
    void setProperty(const char* key, void* value) override;

    // Pre: successor->transition is not null. An end-of-state marker, and a
    // null successor (the end of a batch), is ignored; otherwise the
    // successor goes on top without its attachment. Always true.
    bool put(Successor* successor) override;
    // Pops the top entry into successor (state, transition, and the empty
    // attachment, which replaces the record's); false when empty.
    bool get(Successor& successor) override;
    uint32_t size() override { return static_cast<uint32_t>(entries_.size()); }

    int32_t statistic(int32_t id) override;

    // Forgets every entry (their states stay with the caller) and gives back
    // the storage blocks but one.
    void clearStack();

private:
    struct Entry {
        SymbolicState* state;
        Transition transition;  // interned
        ExpressionRef attachment;
    };

    std::deque<Entry> entries_;
};
