// TauExtrapolationFilter: the extrapolation stage of a fastest-trace search
// whose model clocks are not extrapolated (extrapolation option "none"). The
// "#tau" clock that measures the time of a trace (SymbolicState::tauClockIndex)
// is never reset, so without an abstraction its differences to clocks reset
// in a loop grow for ever; this stage extrapolates each successor's zone by
// lower/upper constants in which "#tau" has the constants of the query's
// bounds ("verifier:EXPRESSION_INFO") and every other clock the constant
// ExtrapolationInfo::kNeverAbstract, so only the row and the column of "#tau"
// can change: the model's clocks keep their exact bounds. Without a "#tau"
// clock the successors pass unchanged.
//
// Representation: the clock count of the System ("verifier:SYSTEM"); the
// query's bounds (copied); the constant arrays L and U, built in initialise
// and read for every successor.
// Owner: the registry of a fastest-trace search makes it as
// "extrapolation-filter"; the reachability stage owns it.
#pragma once

#include "pipeline/filter.h"
#include "pipeline/successor.h"
#include "runtime/extrapolation_info.h"

#include <cstdint>
#include <vector>

class TauExtrapolationFilter : public pipeline::AbstractFilter<Successor, Successor> {
public:
    static TauExtrapolationFilter* create() { return new TauExtrapolationFilter(); }

    // Reads "verifier:SYSTEM" and "verifier:EXPRESSION_INFO".
    void setProperty(const char* key, void* value) override;
    void initialise() override;
    bool put(Successor* successor) override;

private:
    TauExtrapolationFilter() = default;

    int32_t clockCount_ = 1;
    ExtrapolationInfo query_;
    int32_t tau_ = -1;
    std::vector<int32_t> lower_;
    std::vector<int32_t> upper_;
};
