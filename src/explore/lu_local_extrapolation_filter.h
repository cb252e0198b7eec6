// LULocalExtrapolationFilter: extrapolation by separate lower and upper
// constants per location. Each successor's zone is extrapolated with, per
// clock, the largest lower and the largest upper constant that a current
// location or the query gives it (the "plus" rule). With the lower/upper
// flag off ("verifier:EXTRAPOLATE_LU" false) every clock but "#tau" uses the
// larger of its two constants for both. Clocks are not freed; difference
// constraints are refused as by LocalExtrapolationFilter.
//
// Representation: the drift flag; the System (counted); clock and process
// counts; per location index the (clock, lower, upper) triples recorded for
// it (a missing constant stays dbm::kInactiveClock), built once in
// initialise; the query's bounds (copied); the lower/upper flag (true);
// scratch arrays L and U of one constant per clock (sized in initialise).
#pragma once

#include "explore/extrapolator.h"
#include "pipeline/filter.h"
#include "pipeline/successor.h"
#include "runtime/model_visitor.h"
#include "runtime/system.h"

#include <cstdint>
#include <vector>

class LULocalExtrapolationFilter : public pipeline::AbstractFilter<Successor, Successor>,
                                   public ModelVisitor,
                                   public Extrapolator {
public:
    struct Bounds {
        int32_t clock;
        int32_t lower;
        int32_t upper;
    };

    static LULocalExtrapolationFilter* create() { return new LULocalExtrapolationFilter(); }

    // Reads "verifier:SYSTEM", "verifier:EXPRESSION_INFO", "verifier:BELMO_DRIFT",
    // "verifier:EXTRAPOLATE_LU".
    void setProperty(const char* key, void* value) override;
    // Records the bounds of every location. Throws Bug without a System and
    // RuntimeException for difference constraints.
    void initialise() override;
    bool put(Successor* successor) override;
    void extrapolate(SymbolicState& state, dbm::fed_t& federation) override;
    void visitLocation(Location* location) override;

    const std::vector<Bounds>& boundsOf(int32_t location) const { return bounds_[size_t(location)]; }

private:
    LULocalExtrapolationFilter() = default;

    bool drift_ = false;
    SystemRef system_;
    int32_t clockCount_ = 1;
    int32_t processCount_ = 0;
    std::vector<std::vector<Bounds>> bounds_;
    ExtrapolationInfo query_;
    bool lowerUpper_ = true;
    std::vector<int32_t> lower_;
    std::vector<int32_t> upper_;
};
