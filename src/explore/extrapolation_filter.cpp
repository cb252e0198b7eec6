/*
 * Extrapolates each successor's zone with one maximal constant per clock, built once from the
 * whole model and query, without widening across the model's or query's difference constraints.
 * initialise must run before put, and put hands the extrapolated successor to the active-clock
 * part, which passes it on.
 */
#include "explore/extrapolation_filter.h"

#include "explore/state_release.h"
#include "pipeline/property_values.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

void ExtrapolationFilter::setProperty(const char* key, void* value) {
    if (key == pipeline::keys::kBelmoDrift) {
        drift_ = pipeline::read<pipeline::keys::kBelmoDrift>(value);
    } else {
        ActiveClockReductionFilter::setProperty(key, value);
    }
}

void ExtrapolationFilter::initialise() {
    ActiveClockReductionFilter::initialise();
    ExtrapolationInfo info(query_);
    extrapolation::visitEveryProcess(*system_, info);
    max_.assign(size_t(clockCount_), dbm::kInactiveClock);
    for (int32_t clock = 0; clock < clockCount_; ++clock) {
        // For example, a lower constant of 3 and an upper constant of 10 give M 10; a clock with
        // neither keeps dbm::kInactiveClock.
        max_[size_t(clock)] = extrapolation::larger(info.getLowerBound(clock), info.getUpperBound(clock));
    }
    const DiffConstraintSet& differences = info.getDifferenceConstraints();
    differences_.assign(differences.begin(), differences.end());
}

void ExtrapolationFilter::extrapolate(SymbolicState&, dbm::fed_t& federation) {
    // M has one entry per clock of the System, so a wider zone would read past it.
    if (federation.getDimension() > max_.size()) throw Bug("ExtrapolationFilter: zone wider than the System's clocks");
    const dbm::DiffConstraint* first = differences_.data();
    federation.extrapolateAlongConstraints(first, first + differences_.size(), max_.data());
    if (drift_) extrapolation::addDriftZone(federation, max_.data());
}

bool ExtrapolationFilter::put(Successor* successor) {
    SymbolicState& state = *successor->state;
    releasingOnThrow(state, [&] { extrapolate(state, state.zone); });
    return ActiveClockReductionFilter::put(successor);
}
