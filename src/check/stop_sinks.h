// The sinks at the end of a reachability search.
//
// StopSink       keeps the first state that reaches it (taking over the
//                successor's state), computes its cost when a cost function
//                is given, and stops the search: "verifier:STOP" (true), then
//                "verifier:REACHEDSTATE" with the state, to the stage it
//                watches. A null successor makes it forget the state and
//                answers false.
// MinCostSink    keeps the cheapest state so far and never stops: each
//                improvement is sent to the stage as "verifier:MINCOST", so the
//                search prunes states that cannot do better.
// restart        (both) forgets the kept state before a search starts again
//                (a trace check found it spurious, check/trace_refinement.h).
// MaxCostSink    keeps the dearest state so far; sends nothing.
// CollectSuccessorSink  appends (state, interned transition) to a list.
//
// Representation: the kept state (owned, released with the sink), its cost,
// the stage to stop (borrowed) and the cost function (or null).
// Owner: the checker routine that connects it, for one search.
#pragma once

#include "pipeline/connectable.h"
#include "pipeline/property_values.h"
#include "pipeline/sink.h"
#include "pipeline/successor.h"

#include <cstdint>
#include <vector>

class StopSink : public pipeline::Sink<Successor> {
public:
    StopSink(pipeline::Connectable* stage, pipeline::StateFunction costFunction);
    ~StopSink() override;
    StopSink(const StopSink&) = delete;
    StopSink& operator=(const StopSink&) = delete;

    bool put(Successor* successor) override;
    // Forgets the kept state, for a search that starts again.
    virtual void restart() { keep(nullptr); }

    SymbolicState* getState() const { return state_; }
    int32_t getCost() const { return cost_; }

protected:
    // Releases the state kept before and keeps state.
    void keep(SymbolicState* state);

    SymbolicState* state_ = nullptr;
    int32_t cost_ = 0;
    pipeline::Connectable* stage_;
    pipeline::StateFunction costFunction_;
};

class MinCostSink : public StopSink {
public:
    static constexpr int32_t kNoCost = 0x3fffffff;

    // Sends the starting bound (kNoCost) to the stage. Pre: costFunction is not null.
    MinCostSink(pipeline::Connectable* stage, pipeline::StateFunction costFunction);
    bool put(Successor* successor) override;
    // Forgets the kept state and sends the starting bound again.
    void restart() override;
};

class MaxCostSink : public StopSink {
public:
    static constexpr int32_t kNoCost = static_cast<int32_t>(0xc0000001);

    // Pre: costFunction is not null.
    MaxCostSink(pipeline::Connectable* stage, pipeline::StateFunction costFunction);
    bool put(Successor* successor) override;
};

class CollectSuccessorSink : public pipeline::Sink<Successor> {
public:
    explicit CollectSuccessorSink(std::vector<Successor>& list) : list_(list) {}
    // The list takes the state; the transition is interned.
    bool put(Successor* successor) override;

private:
    std::vector<Successor>& list_;
};
