/*
 * Records, once per System, the clock constants that each location and the query give, then
 * extrapolates each successor's zone by the largest constant per clock over the state's current
 * locations. setProperty must deliver the System before initialise; initialise sizes the
 * per-location table and the scratch array, then visits every process so that visitLocation fills
 * the table. put then extrapolates the successor's zone and hands the successor downstream.
 */
#include "explore/local_extrapolation_filter.h"

#include "base/exceptions.h"
#include "explore/state_release.h"
#include "pipeline/property_values.h"
#include "runtime/location.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

#include <algorithm>

void LocalExtrapolationFilter::setProperty(const char* key, void* value) {
    namespace keys = pipeline::keys;
    if (key == keys::kSystem) {
        system_ = pipeline::read<keys::kSystem>(value);
        // At least 1, so the scratch array always has an entry for the reference clock; without a
        // System the count falls back to 1.
        clockCount_ = system_ ? std::max(1, system_->getClockCount()) : 1;
    } else if (key == keys::kExpressionInfo) {
        const ExtrapolationInfo* info = pipeline::read<keys::kExpressionInfo>(value);
        query_ = info != nullptr ? *info : ExtrapolationInfo();
    } else if (key == keys::kBelmoDrift) {
        drift_ = pipeline::read<keys::kBelmoDrift>(value);
    }
}

void LocalExtrapolationFilter::initialise() {
    if (!system_) throw Bug("LocalExtrapolationFilter: initialise without a System");
    bounds_.assign(size_t(extrapolation::locationCount(*system_)), {});
    max_.assign(size_t(clockCount_), dbm::kInactiveClock);
    extrapolation::visitEveryProcess(*system_, *this);
}

void LocalExtrapolationFilter::visitLocation(Location* location) {
    const ExtrapolationInfo info = extrapolation::merged(query_, *location);
    if (info.getDifferenceConstraintCount() != 0)
        throw RuntimeException("$Local_extrapolation_is_used_with_diagonal_constraints");
    // Locations whose index lies outside the table get no bounds, and extrapolate skips them as
    // well.
    if (size_t(location->getIndex()) >= bounds_.size()) return;
    std::vector<Bound>& bounds = bounds_[size_t(location->getIndex())];
    bounds.clear();
    const int32_t zero = extrapolation::larger(info.getLowerBound(0), info.getUpperBound(0));
    // The reference clock is recorded only with a positive constant; every other clock is recorded
    // whenever it has a constant.
    if (zero > 0) bounds.push_back({0, zero});
    for (int32_t clock = 1; clock < clockCount_; ++clock) {
        const int32_t c = extrapolation::larger(info.getLowerBound(clock), info.getUpperBound(clock));
        if (extrapolation::isPresent(c)) bounds.push_back({clock, c});
    }
}

void LocalExtrapolationFilter::extrapolate(SymbolicState& state, dbm::fed_t& federation) {
    if (federation.getDimension() > max_.size())
        throw Bug("LocalExtrapolationFilter: zone wider than the System's clocks");
    std::fill(max_.begin(), max_.end(), dbm::kInactiveClock);
    max_[0] = 0;
    for (int32_t p = 0; p < state.getSlotCount(); ++p) {
        const Location* location = state.getLocation(p);
        if (location == nullptr || size_t(location->getIndex()) >= bounds_.size()) continue;
        // The largest constant wins: if one current location gives clock 1 the constant 4 and
        // another gives it 9, clock 1 is extrapolated with 9. Clocks that no location names stay
        // dbm::kInactiveClock.
        for (const Bound& b : bounds_[size_t(location->getIndex())]) {
            int32_t& entry = max_[size_t(b.clock)];
            if (b.constant > entry) entry = b.constant;
        }
    }
    federation.extrapolateMaxPlus(max_.data());
    if (drift_) extrapolation::addDriftZone(federation, max_.data());
}

bool LocalExtrapolationFilter::put(Successor* successor) {
    SymbolicState& state = *successor->state;
    releasingOnThrow(state, [&] { extrapolate(state, state.zone); });
    return sink_->put(successor);
}
