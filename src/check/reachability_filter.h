// ReachabilityFilter: the forward exploration behind E<>, A[], sup and inf
// queries, packaged as one pipeline stage ("reachability-filter").
//
// The constructor takes about fourteen stages from the filter registry by
// name; initialise wires them into a loop around the passed/waiting list:
//   entry (observable | progress | transition) -> transition -> copy ->
//   successor -> [distance] -> [sorting] -> [trace store] -> delay ->
//   canonize -> [symmetry] -> extrapolation -> passed/waiting list -> Q -> out
// where Q is the sup or inf stage of a bound query, else the "query-filter"
// stage. put(start) runs the whole search: states that are new to the list
// and satisfy the query reach the compound's own output, whose sink stops the
// search by sending "verifier:STOP" back to this stage.
//
// Representation: typed pointers to the members (null when the registry made
// no stage of that name or a stage of another kind); every stage made is a
// member of the collection and dies with the compound. The system and the
// query expression are counted; the job is borrowed.
// With a dump stream (the model checker gives std::cerr when the
// ORVELT_DUMP_STATE switch is on) every reached state the sink reports is
// written as "Reached:", its locations and variables, and its zone, and every
// cost bound of a MinCostSink as "cost=N".
// Owner: the model checker (its top stage), made per search preparation.
//
// ReachabilitySup / ReachabilityInf: the query stages of bound queries. They
// raise (lower) the model checker's bound entries with the value of every
// observed expression in each state that satisfies the condition, and pass a
// state on only when every entry has reached the limit the search cannot pass.
#pragma once

#include "check/job_verdict.h"
#include "explore/passed_waiting_list.h"
#include "explore/sorting_filter.h"
#include "pipeline/compound_filter.h"
#include "pipeline/observable_filter.h"
#include "pipeline/successor.h"
#include "runtime/expression.h"
#include "runtime/system.h"

#include <iosfwd>
#include <vector>

class AbstractJob;
class SymbolicState;
namespace pipeline {
class StageRegistry;
}

class ReachabilitySup : public pipeline::AbstractFilter<Successor, Successor> {
public:
    // "verifier:SUP_FEEDBACK" (a std::vector<BoundEntry>*) and "verifier:JOB".
    void setProperty(const char* key, void* value) override;
    // Pre: a job and, with observed expressions, the bounds were given.
    // Post: false when the state was released here.
    bool put(Successor* successor) override;

protected:
    // Folds value into entry: a value at or beyond the entry's bound becomes
    // the bound and marks the entry seen. clock: the entry holds encoded
    // clock bounds.
    virtual void fold(BoundEntry& entry, int32_t value, bool clock) const;
    bool putChecked(Successor* successor);

    std::vector<BoundEntry>* bounds_ = nullptr;
    AbstractJob* job_ = nullptr;
    // Per observed expression (position - 1): it is a clock bound expression.
    std::vector<bool> clockEntries_;
};

// Clock entries of an inf query hold lower bounds as ClockInfExpr encodes
// them (">= c" as 2c + 1, "> c" as 2c), which are ordered with the low bit
// flipped: ">= c" lies below "> c".
class ReachabilityInf : public ReachabilitySup {
protected:
    void fold(BoundEntry& entry, int32_t value, bool clock) const override;
};

class ReachabilityFilter : public pipeline::CompoundFilter<Successor, Successor> {
public:
    explicit ReachabilityFilter(pipeline::StageRegistry* registry);
    static ReachabilityFilter* create(pipeline::StageRegistry* registry) { return new ReachabilityFilter(registry); }
    ~ReachabilityFilter() override;

    // Acts on the keys of the search (stop, expression, reached state, cost,
    // silent, system, trace store, target order, job), then forwards every
    // key to every member. A reached state is the routine's to prove: under
    // the convex hull with a trace, check/trace_refinement.h.
    void setProperty(const char* key, void* value) override;
    // Wires the chain, then initialises every member.
    void initialise() override;
    // Runs the search from start (its state goes into the pipeline). Always true.
    // Exceptions of the stages pass on; the re-check source is freed first.
    bool put(Successor* start) override;

    // Where the reached states and cost improvements are dumped (null: nowhere).
    void setDumpStream(std::ostream* out) { dump_ = out; }

    // What the chain looks like (for tests): the entry stage and the query stage.
    pipeline::Sink<SymbolicState>* getEntry() const { return entry_; }
    pipeline::Filter<Successor, Successor>* getQueryStage() const { return queryStage_; }
    PassedWaitingList* getPassedWaitingList() const { return passedWaiting_; }

private:
    template <typename Stage>
    Stage* take(pipeline::StageRegistry* registry, const char* name);
    void wire();
    bool recheckStored(pipeline::Source<SymbolicStateReference*>* stored, Successor* start);
    void expandWaiting();
    SymbolicState* readReference(SymbolicStateReference* reference, bool forgetUnkept);
    void dumpReached(SymbolicState* state);

    PassedWaitingList* passedWaiting_ = nullptr;
    SystemRef system_;
    bool silent_ = true;
    bool supJob_ = false;
    bool infJob_ = false;
    pipeline::Sink<SymbolicState>* entry_ = nullptr;
    bool stop_ = false;
    pipeline::Filter<SymbolicState, SymbolicState>* progress_ = nullptr;
    pipeline::Filter<Successor, Successor>* successor_ = nullptr;
    pipeline::Filter<Successor, Successor>* traceStoreStage_ = nullptr;
    pipeline::Filter<Successor, Successor>* delay_ = nullptr;
    pipeline::Filter<Successor, Successor>* query_ = nullptr;
    pipeline::Filter<Successor, Successor>* extrapolation_ = nullptr;
    pipeline::Filter<Successor, Successor>* copy_ = nullptr;
    pipeline::Filter<Successor, Successor>* canonize_ = nullptr;
    ReachabilitySup* sup_ = nullptr;
    ReachabilityInf* inf_ = nullptr;
    pipeline::Filter<SymbolicState, Successor>* expansion_ = nullptr;
    pipeline::Filter<SymbolicState, Successor>* transition_ = nullptr;
    pipeline::ObservableFilter<SymbolicState>* observable_ = nullptr;
    pipeline::Filter<Successor, Successor>* symmetry_ = nullptr;
    pipeline::Filter<Successor, Successor>* distance_ = nullptr;
    bool traceStoreGiven_ = false;
    bool targetOrder_ = false;
    AbstractJob* job_ = nullptr;
    SortingFilter* sorting_ = nullptr;
    ExpressionRef expression_;
    pipeline::Filter<Successor, Successor>* queryStage_ = nullptr;
    std::ostream* dump_ = nullptr;
};
