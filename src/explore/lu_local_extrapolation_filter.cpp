/*
 * Records, once per System, each location's lower and upper clock constants merged with the
 * query's, then extrapolates each successor's zone with the largest lower and the largest upper
 * constant per clock over the state's current locations. setProperty must deliver the System
 * before initialise; initialise sizes the tables and visits every process so that visitLocation
 * fills them, and it then merges lower and upper when the flag is off. put extrapolates the
 * successor's zone and hands the successor downstream.
 */
#include "explore/lu_local_extrapolation_filter.h"

#include "base/exceptions.h"
#include "explore/state_release.h"
#include "pipeline/property_values.h"
#include "runtime/location.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

#include <algorithm>

void LULocalExtrapolationFilter::setProperty(const char* key, void* value) {
    namespace keys = pipeline::keys;
    if (key == keys::kSystem) {
        system_ = pipeline::read<keys::kSystem>(value);
        clockCount_ = system_ ? std::max(1, system_->getClockCount()) : 1;
        processCount_ = system_ ? system_->getProcessCount() : 0;
    } else if (key == keys::kExpressionInfo) {
        const ExtrapolationInfo* info = pipeline::read<keys::kExpressionInfo>(value);
        query_ = info != nullptr ? *info : ExtrapolationInfo();
    } else if (key == keys::kBelmoDrift) {
        drift_ = pipeline::read<keys::kBelmoDrift>(value);
    } else if (key == keys::kExtrapolateLU) {
        lowerUpper_ = pipeline::read<keys::kExtrapolateLU>(value);
    }
}

void LULocalExtrapolationFilter::initialise() {
    if (!system_) throw Bug("LULocalExtrapolationFilter: initialise without a System");
    bounds_.assign(size_t(extrapolation::locationCount(*system_)), {});
    lower_.assign(size_t(clockCount_), dbm::kInactiveClock);
    upper_.assign(size_t(clockCount_), dbm::kInactiveClock);
    extrapolation::visitEveryProcess(*system_, *this);
    // With the lower/upper flag on, the recorded triples are used as they are.
    if (lowerUpper_) return;
    for (std::vector<Bounds>& bounds : bounds_) {
        for (Bounds& b : bounds) {
            // The #tau clock keeps its separate lower and upper constants even with the flag off.
            if (b.clock == SymbolicState::tauClockIndex) continue;
            // For example, lower 3 with upper 5 becomes 5 and 5, and lower 7 with no upper becomes
            // 7 and 7, since a missing constant is the smallest value.
            b.lower = b.upper = extrapolation::larger(b.lower, b.upper);
        }
    }
}

void LULocalExtrapolationFilter::visitLocation(Location* location) {
    const ExtrapolationInfo info = extrapolation::merged(query_, *location);
    if (info.getDifferenceConstraintCount() != 0)
        throw RuntimeException("$Local_extrapolation_is_used_with_diagonal_constraints");
    if (size_t(location->getIndex()) >= bounds_.size()) return;
    std::vector<Bounds>& bounds = bounds_[size_t(location->getIndex())];
    bounds.clear();
    for (int32_t clock = 0; clock < clockCount_; ++clock) {
        const int32_t lower = info.getLowerBound(clock);
        const int32_t upper = info.getUpperBound(clock);
        const int32_t c = extrapolation::larger(lower, upper);
        // Both constants are kept, a missing one as dbm::kInactiveClock; the reference clock is
        // recorded only when its larger constant is positive.
        if (clock == 0 ? c > 0 : extrapolation::isPresent(c)) bounds.push_back({clock, lower, upper});
    }
}

void LULocalExtrapolationFilter::extrapolate(SymbolicState& state, dbm::fed_t& federation) {
    // L and U have one entry per clock of the System, so a wider zone would read past them.
    if (federation.getDimension() > lower_.size())
        throw Bug("LULocalExtrapolationFilter: zone wider than the System's clocks");
    std::fill(lower_.begin(), lower_.end(), dbm::kInactiveClock);
    std::fill(upper_.begin(), upper_.end(), dbm::kInactiveClock);
    // The scratch arrays are reset on every call, with the reference clock at 0.
    lower_[0] = upper_[0] = 0;
    for (int32_t p = 0; p < state.getSlotCount(); ++p) {
        const Location* location = state.getLocation(p);
        if (location == nullptr || size_t(location->getIndex()) >= bounds_.size()) continue;
        for (const Bounds& b : bounds_[size_t(location->getIndex())]) {
            // Lower and upper are maximised separately: lower 3 with upper 5 and lower 7 with no
            // upper give L 7 and U 5.
            lower_[size_t(b.clock)] = extrapolation::larger(lower_[size_t(b.clock)], b.lower);
            upper_[size_t(b.clock)] = extrapolation::larger(upper_[size_t(b.clock)], b.upper);
        }
    }
    federation.extrapolateLowerUpperPlus(lower_.data(), upper_.data());
    // The drift zone is built from the upper constants.
    if (drift_) extrapolation::addDriftZone(federation, upper_.data());
}

bool LULocalExtrapolationFilter::put(Successor* successor) {
    SymbolicState& state = *successor->state;
    releasingOnThrow(state, [&] { extrapolate(state, state.zone); });
    return sink_->put(successor);
}
