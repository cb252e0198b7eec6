// DistanceFilter ("distance-filter"): the stage after the successor stage of
// a reachability search ordered by distance to the target. It writes the
// successor's priority into the "#dist" variable, which the search order
// reads (smallest first): with the default weights the value carried along
// the path plus the estimated distance that remains after the step. A
// successor whose transition the estimate sees leading nowhere gets the
// infinite value and is explored last, never dropped: the estimate ignores
// clocks (unless ORVELT_DIST_CLOCKS), invariants and committed locations of
// other processes, so it cannot prove a path useless.
//
// Representation: the System and the target (counted, from "verifier:SYSTEM"
// and "verifier:EXPRESSION"), the switches that give the weights and the
// graph file (from the value of "verifier:TARGET_ORDER" when it carries one,
// else the defaults), the analysis of the last initialise (owned) and
// whether it may be used (active), the "#dist" variable (owned by the
// System).
//
// Lifecycle: inert until "verifier:TARGET_ORDER" arrives; from then on every
// initialise analyses the current System and target afresh. When the analysis
// gives no hint (the target reads no location and no written variable) the
// filter stays inactive and passes every successor unchanged.
#pragma once

#include "base/environment_switches.h"
#include "check/distance_analysis.h"
#include "pipeline/filter.h"
#include "pipeline/successor.h"
#include "runtime/expression.h"
#include "runtime/system.h"

#include <cstdint>
#include <memory>

class DistanceFilter : public pipeline::AbstractFilter<Successor, Successor> {
public:
    static DistanceFilter* create() { return new DistanceFilter(); }

    // "verifier:SYSTEM", "verifier:EXPRESSION"; "verifier:TARGET_ORDER"
    // enables the filter, and its value, when not null, points to the
    // base::EnvironmentSwitches whose ORVELT_DIST_* fields give the weights
    // (read at once). Other keys are ignored; nothing is forwarded.
    void setProperty(const char* key, void* value) override;
    // When enabled: a new analysis of the System towards the target, the
    // graph file when ORVELT_DIST_MAP names one (silently skipped when it
    // cannot be written), the "#dist" variable. Pre: System and target set,
    // "#dist" in the System (Bug otherwise).
    void initialise() override;
    // Pre: a successor's state belongs to this call. Post: passed on, with
    // "#dist" written when active; a transition without edges is released
    // and answers false.
    bool put(Successor* successor) override;

    void setSwitches(const base::EnvironmentSwitches& switches) { switches_ = switches; }
    bool isActive() const { return active_; }
    const DistanceAnalysis* getAnalysis() const { return analysis_.get(); }

private:
    DistanceFilter() = default;
    // The new "#dist" value of a successor at b after a transition whose
    // source carried d.
    int32_t priority(int32_t d, int32_t b) const;

    bool enabled_ = false;
    bool active_ = false;
    std::unique_ptr<DistanceAnalysis> analysis_;
    SystemRef system_;
    ExpressionRef target_;
    Variable* distVariable_ = nullptr;
    base::EnvironmentSwitches switches_;
};
