// LeadsToChecker: checks p --> q by chaining two searches. The premise search
// (the model checker's reachability stage, borrowed) finds every reachable
// state that satisfies p; each goes into the liveness search (owned), which
// looks from it for a maximal run on which q never holds. The first such run
// leaves as a pair of trace-store indices; none means the property holds.
//
// Representation: the members hold only the liveness search; premise_ is not
// owned (it outlives the checker). The job's compiled expression 0 (p) goes to
// the premise search, expression 1 (the negated q) to the liveness search,
// when "verifier:JOB" arrives; every key then goes to both searches.
// Owner: ModelChecker's leads-to routine, for one query.
#pragma once

#include "pipeline/compound_filter.h"
#include "pipeline/successor.h"

#include <utility>

class FilterConfiguration;
class LivenessChecker;

class LeadsToChecker : public pipeline::CompoundFilter<Successor, std::pair<int, int>> {
public:
    using Premise = pipeline::Filter<Successor, Successor>;

    // Pre: premise is not null.
    static LeadsToChecker* create(Premise* premise, FilterConfiguration& registry);

    void setProperty(const char* key, void* value) override;
    // Premise output into the liveness search, its output to the next sink;
    // then initialises the premise search and the members.
    void initialise() override;
    void clear() override;
    // Runs the premise search from the start successor; its answer.
    bool put(Successor* start) override;

    LivenessChecker& getLiveness() const { return *liveness_; }

private:
    LeadsToChecker(Premise* premise, FilterConfiguration& registry);

    Premise* premise_;
    LivenessChecker* liveness_ = nullptr;
};
