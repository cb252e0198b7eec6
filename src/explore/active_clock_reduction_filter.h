// ActiveClockReductionFilter: frees, in every successor's zone, the clocks
// that no current location can still test, so that states differing only in
// such clocks coincide in the passed list.
//
// A clock is active in a location when the location's bounds (its invariant
// and edges, as the System collected them, propagated along the edges that
// do not reset it) or the query's bounds give it a lower or upper constant,
// or it occurs in a difference constraint of either. Clock 0 and the "#tau"
// clock (SymbolicState::tauClockIndex) are never freed.
//
// Representation: the System (counted, "verifier:SYSTEM"); the clock count;
// one bit set of active clocks per location (words_ words each, flattened,
// indexed by location index), built once in initialise by visiting the
// model; the query's bounds ("verifier:EXPRESSION_INFO", copied); a scratch
// bit set for put (sized in initialise: put allocates nothing).
#pragma once

#include "pipeline/filter.h"
#include "pipeline/successor.h"
#include "runtime/extrapolation_info.h"
#include "runtime/model_visitor.h"
#include "runtime/system.h"

#include <cstdint>
#include <vector>

class ActiveClockReductionFilter : public pipeline::AbstractFilter<Successor, Successor>, public ModelVisitor {
public:
    static ActiveClockReductionFilter* create() { return new ActiveClockReductionFilter(); }

    // Reads "verifier:SYSTEM" and "verifier:EXPRESSION_INFO".
    void setProperty(const char* key, void* value) override;
    // Builds the active sets. Throws Bug without a System.
    void initialise() override;
    // Pre: initialise was called. Post: the inactive clocks are free in the
    // successor's zone, which went downstream; answers downstream's answer.
    bool put(Successor* successor) override;
    void visitLocation(Location* location) override;

    bool isActive(int32_t location, int32_t clock) const;
    int32_t getClockCount() const { return clockCount_; }

protected:
    ActiveClockReductionFilter() = default;

    void setSystem(System* system);
    void setQueryInfo(const ExtrapolationInfo* info);
    // Frees the inactive clocks in state's zone.
    void reduce(SymbolicState& state);

    SystemRef system_;
    int32_t clockCount_ = 0;
    ExtrapolationInfo query_;

private:
    void markActive(int32_t location, int32_t clock);

    uint32_t words_ = 0;
    std::vector<uint32_t> active_;
    std::vector<uint32_t> marks_;
};
