/*
 * Extrapolates only the tau clock of each successor's zone with the query's lower and upper bounds
 * for that clock, then passes the successor on. setProperty records the clock count and the query,
 * initialise builds the bound arrays, and put applies them. When the tau index is 0 or not a clock
 * of the System, states pass through unchanged.
 */
#include "explore/tau_extrapolation_filter.h"

#include "explore/state_release.h"
#include "pipeline/property_values.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"

#include <algorithm>

void TauExtrapolationFilter::setProperty(const char* key, void* value) {
    namespace keys = pipeline::keys;
    if (key == keys::kSystem) {
        const System* system = pipeline::read<keys::kSystem>(value);
        // At least 1, so the arrays always hold the reference clock 0.
        clockCount_ = system != nullptr ? std::max(1, system->getClockCount()) : 1;
    } else if (key == keys::kExpressionInfo) {
        const ExtrapolationInfo* info = pipeline::read<keys::kExpressionInfo>(value);
        query_ = info != nullptr ? *info : ExtrapolationInfo();
    }
}

void TauExtrapolationFilter::initialise() {
    tau_ = SymbolicState::tauClockIndex < clockCount_ ? SymbolicState::tauClockIndex : -1;
    // Every clock but tau keeps kNeverAbstract, so extrapolation leaves it alone.
    lower_.assign(size_t(clockCount_), ExtrapolationInfo::kNeverAbstract);
    upper_.assign(size_t(clockCount_), ExtrapolationInfo::kNeverAbstract);
    lower_[0] = upper_[0] = 0;
    if (tau_ < 1) return;
    lower_[size_t(tau_)] = query_.getLowerBound(tau_);
    upper_[size_t(tau_)] = query_.getUpperBound(tau_);
}

bool TauExtrapolationFilter::put(Successor* successor) {
    SymbolicState& state = *successor->state;
    if (tau_ >= 1) {
        releasingOnThrow(state, [&] {
            // A zone with more clocks than the arrays would make the extrapolation read past them.
            if (state.zone.getDimension() > lower_.size())
                throw Bug("TauExtrapolationFilter: zone wider than the System's clocks");
            state.zone.extrapolateLowerUpperPlus(lower_.data(), upper_.data());
        });
    }
    return sink_->put(successor);
}
