// ExtrapolationFilter: the global extrapolation. Extrapolates every
// successor's zone by one maximal constant per clock for the whole model and
// query, without widening a zone across a difference constraint of the model
// or query, then frees the inactive clocks (ActiveClockReductionFilter).
// With clock drift ("verifier:BELMO_DRIFT", robust reachability) a
// federation with an unbounded zone also gains the zone of the tightest
// lower bounds.
//
// Representation, besides the active-clock part: the drift flag; M, one
// maximal constant per clock (the larger of its lower and upper constant,
// dbm::kInactiveClock when it has neither); the difference constraints of the
// model and query in their set order. Both arrays are built in initialise.
#pragma once

#include "explore/active_clock_reduction_filter.h"
#include "explore/extrapolator.h"

#include <cstdint>
#include <vector>

class ExtrapolationFilter : public ActiveClockReductionFilter, public Extrapolator {
public:
    static ExtrapolationFilter* create() { return new ExtrapolationFilter(); }

    // Reads "verifier:BELMO_DRIFT"; the active-clock part reads the others.
    void setProperty(const char* key, void* value) override;
    // Active sets, then M and the difference constraints. Throws Bug without a System.
    void initialise() override;
    // Pre: initialise was called. Extrapolates, frees inactive clocks, passes on.
    bool put(Successor* successor) override;
    // Pre: federation has the System's clock dimension (Bug otherwise).
    void extrapolate(SymbolicState& state, dbm::fed_t& federation) override;

    const std::vector<int32_t>& getMaximalConstants() const { return max_; }
    const std::vector<dbm::DiffConstraint>& getDifferenceConstraints() const { return differences_; }

private:
    ExtrapolationFilter() = default;

    bool drift_ = false;
    std::vector<int32_t> max_;
    std::vector<dbm::DiffConstraint> differences_;
};
