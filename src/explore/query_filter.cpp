#include "explore/query_filter.h"

#include "pipeline/property_values.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

void QueryFilter::setProperty(const char* key, void* value) {
    if (key == pipeline::keys::kExpression) expression_ = pipeline::read<pipeline::keys::kExpression>(value);
}

bool QueryFilter::put(Successor* successor) {
    SymbolicState* state = successor->state;
    bool holds = false;
    try {
        if (!expression_) throw Bug("QueryFilter: no query expression");
        holds = expression_->evaluate(*state) != 0;
    } catch (...) {
        state->release();
        throw;
    }
    if (!holds) {
        state->release();
        return false;
    }
    return sink_->put(successor);
}
