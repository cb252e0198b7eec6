/*
 * Passes on only the successors whose state satisfies the query expression set through
 * setProperty.
 */
#include "explore/query_filter.h"

#include "explore/state_release.h"
#include "pipeline/property_values.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

void QueryFilter::setProperty(const char* key, void* value) {
    if (key == pipeline::keys::kExpression) expression_ = pipeline::read<pipeline::keys::kExpression>(value);
}

bool QueryFilter::put(Successor* successor) {
    SymbolicState* state = successor->state;
    // The missing-query check runs inside the lambda given to keptOrReleased, together with the
    // evaluation.
    const bool holds = keptOrReleased(*state, [&] {
        if (!expression_) throw Bug("QueryFilter: no query expression");
        return expression_->evaluate(*state) != 0;
    });
    // A failed query answers false without calling downstream.
    if (!holds) return false;
    return sink_->put(successor);
}
