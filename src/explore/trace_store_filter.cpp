/*
 * Records each offered successor in the trace store before handing it on. It takes the record back
 * when the next element refuses the state, so that records match kept states.
 */
#include "explore/trace_store_filter.h"

#include "pipeline/property_values.h"
#include "runtime/intern_table.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

void TraceStoreFilter::setProperty(const char* key, void* value) {
    if (key == pipeline::keys::kTraceStore) store_ = pipeline::read<pipeline::keys::kTraceStore>(value);
}

bool TraceStoreFilter::put(Successor* successor) {
    if (sink_ == nullptr) throw Bug("TraceStoreFilter is not connected");
    if (successor == nullptr) return sink_->put(nullptr);
    SymbolicState* state = successor->state;
    if (!store_) {
        state->release();
        throw Bug("TraceStoreFilter has no trace store");
    }
    Transition item = successor->transition != nullptr ? intern(successor->transition) : kEmptyTransition;
    // A state from another search names no record of this store: a root here.
    const int32_t predecessor = state->tag >= -1 && state->tag < store_->size() ? state->tag : -1;
    int32_t index;
    try {
        index = store_->append(item, predecessor);
    } catch (...) {
        state->release();
        throw;
    }
    // The state's tag now names its own record, so successors found from this state later link
    // back to it.
    state->tag = index;
    const bool kept = sink_->put(successor);
    // Dropping the record at once keeps the store to one record per kept state.
    if (!kept) store_->removeLast();
    return kept;
}
