/*
 * Orders successors by an estimated distance to the target by writing a priority into each
 * successor state's "#dist" variable. setProperty collects the System, the target and the weight
 * switches, and the target-order key switches the filter on. Each initialise then builds a fresh
 * DistanceAnalysis and looks up "#dist", and put computes the value from the transition's edges
 * and forwards the successor to the sink. Until the filter is enabled and an analysis has seeded
 * the target, put forwards successors unchanged.
 */
#include "check/distance_filter.h"

#include "pipeline/property_values.h"
#include "runtime/edge.h"
#include "runtime/location.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"
#include "runtime/variable.h"

#include <algorithm>
#include <fstream>

using distance::kInfinite;
using distance::saturatedPlus;

void DistanceFilter::setProperty(const char* key, void* value) {
    namespace keys = pipeline::keys;
    // Keys are matched by pointer identity with the pipeline key constants, not by string
    // contents.
    if (key == keys::kSystem) {
        system_ = SystemRef(pipeline::read<keys::kSystem>(value));
    } else if (key == keys::kExpression) {
        target_ = ExpressionRef(pipeline::read<keys::kExpression>(value));
    } else if (key == keys::kTargetOrder) {
        enabled_ = true;
        // A null value keeps the switches already held.
        if (const base::EnvironmentSwitches* weights = pipeline::read<keys::kTargetOrder>(value)) switches_ = *weights;
    }
}

void DistanceFilter::initialise() {
    if (!enabled_) return;
    // The previous analysis is dropped and the filter made inactive before the checks, so a throw
    // below leaves no stale analysis in use.
    active_ = false;
    analysis_.reset();
    if (!system_ || !target_) throw Bug("DistanceFilter: no system or no target");
    analysis_ = std::make_unique<DistanceAnalysis>(*system_, switches_);
    active_ = analysis_->analyse(*target_);
    if (switches_.distMap) {
        // The file is truncated each time; if it cannot be opened, the graph is skipped without
        // error.
        std::ofstream graph(*switches_.distMap, std::ios::out | std::ios::trunc);
        if (graph) analysis_->writeGraph(graph);
    }
    distVariable_ = system_->findVariable("#dist");
    if (distVariable_ == nullptr) throw Bug("DistanceFilter: the system has no #dist variable");
}

// With both weights zero the result is just b. Otherwise, with cost weight 1 and extra weight 0: d
// = 5, b = 3 gives 6, and d = 0 falls back to b, giving 4. The extra term b × extra weight is
// formed in uint32.
int32_t DistanceFilter::priority(int32_t d, int32_t b) const {
    const int32_t costWeight = switches_.distCost;
    const int32_t extraCostWeight = switches_.distExtraCost;
    if (costWeight == 0 && extraCostWeight == 0) return b;
    if (b == kInfinite) return kInfinite;
    const int32_t base = d != 0 ? d : b;
    if (base == kInfinite) return kInfinite;
    const auto extra = static_cast<int32_t>(static_cast<uint32_t>(b) * static_cast<uint32_t>(extraCostWeight));
    return saturatedPlus(saturatedPlus(base, costWeight), extra);
}

bool DistanceFilter::put(Successor* successor) {
    if (!active_ || successor == nullptr) return sink_->put(successor);
    SymbolicState* state = successor->state;
    const Transition transition = successor->transition;
    // A transition that is null or has no edges is dropped, and its state is released here.
    if (transition == nullptr || hasNoEdge(transition)) {
        state->release();
        return false;
    }
    int32_t b = kInfinite;
    int32_t c = kInfinite;
    // The transition is a null-terminated array of edges. b is the best target-location distance
    // and c the best edge distance among them.
    for (const Edge* const* e = transition; *e != nullptr; ++e) {
        b = std::min(b, (*e)->getTarget()->getDistance());
        c = std::min(c, (*e)->distance);
    }
    // The value read is the state's "#dist" before it is overwritten below.
    const int32_t d = distVariable_->getValue(*state);
    // A transition the estimate sees leading nowhere is kept, last in the
    // order: the analysis ignores clocks (unless asked), invariants and
    // committed locations of other processes, so dropping it could hide a
    // reachable target.
    const int32_t n = d == kInfinite || c == kInfinite ? kInfinite : priority(d, b);
    distVariable_->setValue(*state, n);
    return sink_->put(successor);
}
