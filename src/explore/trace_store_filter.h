// TraceStoreFilter: records every successor offered to the passed/waiting
// list in the trace store, so that a trace to any kept state can be rebuilt.
//
// put appends (successor's transition, the state's trace-store index) to the
// store, writes the new record's index into the state's trace-store index
// (SymbolicState::tag) and passes the successor on; when the next element does
// not keep the state (answers false) the record is removed again at once, so
// the store holds one record per kept state. A state whose index names no
// record of the store (it was recorded by an earlier search with another
// store) is recorded as a root. The transition is interned
// before it is stored (the producer's array lives only during put); a null
// transition is recorded as kEmptyTransition. A null successor (end of a
// batch) is passed on unrecorded.
//
// Representation: the store (counted; set by "verifier:TRACESTORE", none at
// creation) and the next element (AbstractFilter::sink_, not owned).
#pragma once

#include "explore/trace_store.h"
#include "pipeline/filter.h"
#include "pipeline/successor.h"

class TraceStoreFilter : public pipeline::AbstractFilter<Successor, Successor> {
public:
    static TraceStoreFilter* create() { return new TraceStoreFilter(); }

    // Reads "verifier:TRACESTORE" (a TraceStore, or null to drop the held one).
    void setProperty(const char* key, void* value) override;
    // Pre: a store was set and the filter is connected (Bug otherwise).
    // Post: the successor went on; the store grew by one record exactly when
    // the answer is true. Answers the next element's answer.
    bool put(Successor* successor) override;

    TraceStore* getStore() const { return store_.get(); }

private:
    TraceStoreFilter() = default;

    TraceStoreRef store_;
};
