// SuccessorToSymbolicStateFilter: hands the state of each successor on by
// itself, for the robust-reachability and liveness checkers. The state goes
// downstream with the successor's ownership; the answer is downstream's.
#pragma once

#include "pipeline/filter.h"
#include "pipeline/successor.h"

class SymbolicState;

class SuccessorToSymbolicStateFilter : public pipeline::AbstractFilter<Successor, SymbolicState> {
public:
    static SuccessorToSymbolicStateFilter* create() { return new SuccessorToSymbolicStateFilter(); }
    bool put(Successor* successor) override { return sink_->put(successor->state); }

private:
    SuccessorToSymbolicStateFilter() = default;
};
