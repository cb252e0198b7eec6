// LocalExtrapolationFilter: extrapolation by maximal constants per location.
// Each successor's zone is extrapolated (the stronger "plus" rule: a clock
// above its constant loses its difference constraints too) with, per clock,
// the largest constant that a current location or the query gives it. Clocks
// are not freed. Difference constraints in the model or query make the
// extrapolation unsound: initialise refuses them with RuntimeException
// "$Local_extrapolation_is_used_with_diagonal_constraints".
//
// Representation: the drift flag ("verifier:BELMO_DRIFT"); the System
// (counted); the clock count (at least 1); per location index the (clock,
// constant) pairs recorded for it, built once in initialise; the query's
// bounds ("verifier:EXPRESSION_INFO", copied); a scratch array of one
// constant per clock (sized in initialise: put allocates nothing).
#pragma once

#include "explore/extrapolator.h"
#include "pipeline/filter.h"
#include "pipeline/successor.h"
#include "runtime/model_visitor.h"
#include "runtime/system.h"

#include <cstdint>
#include <vector>

class LocalExtrapolationFilter : public pipeline::AbstractFilter<Successor, Successor>,
                                 public ModelVisitor,
                                 public Extrapolator {
public:
    struct Bound {
        int32_t clock;
        int32_t constant;
    };

    static LocalExtrapolationFilter* create() { return new LocalExtrapolationFilter(); }

    // Reads "verifier:SYSTEM", "verifier:EXPRESSION_INFO", "verifier:BELMO_DRIFT".
    void setProperty(const char* key, void* value) override;
    // Records the bounds of every location. Throws Bug without a System and
    // RuntimeException for difference constraints.
    void initialise() override;
    // Pre: initialise was called. Extrapolates and passes on.
    bool put(Successor* successor) override;
    void extrapolate(SymbolicState& state, dbm::fed_t& federation) override;
    void visitLocation(Location* location) override;

    const std::vector<Bound>& boundsOf(int32_t location) const { return bounds_[size_t(location)]; }

private:
    LocalExtrapolationFilter() = default;

    bool drift_ = false;
    SystemRef system_;
    int32_t clockCount_ = 1;
    std::vector<std::vector<Bound>> bounds_;
    ExtrapolationInfo query_;
    std::vector<int32_t> max_;
};
