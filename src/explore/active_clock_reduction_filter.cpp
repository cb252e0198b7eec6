/*
 * Builds, once per location, a bit set of the clocks that the location's merged bounds or the
 * query's bounds mention. It then frees, in each successor's zone, every clock that none of the
 * state's locations marks. setProperty must supply the System before initialise. initialise sizes
 * both bit tables and fills them by visiting the model through visitLocation, and only after that
 * may put be called.
 */
#include "explore/active_clock_reduction_filter.h"

#include "explore/extrapolator.h"
#include "pipeline/property_values.h"
#include "runtime/location.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

#include <algorithm>

void ActiveClockReductionFilter::setSystem(System* system) {
    system_ = system;
    clockCount_ = system != nullptr ? system->getClockCount() : 0;
}

void ActiveClockReductionFilter::setQueryInfo(const ExtrapolationInfo* info) {
    // A null info resets the query bounds to a default ExtrapolationInfo.
    query_ = info != nullptr ? *info : ExtrapolationInfo();
}

void ActiveClockReductionFilter::setProperty(const char* key, void* value) {
    // Keys are compared by address, so only the pipeline::keys constants themselves are
    // recognised.
    if (key == pipeline::keys::kSystem) {
        setSystem(pipeline::read<pipeline::keys::kSystem>(value));
    } else if (key == pipeline::keys::kExpressionInfo) {
        setQueryInfo(pipeline::read<pipeline::keys::kExpressionInfo>(value));
    }
}

void ActiveClockReductionFilter::initialise() {
    if (!system_) throw Bug("ActiveClockReductionFilter: initialise without a System");
    // One word per 32 clocks, rounded up; for example, 33 clocks take 2 words.
    words_ = (uint32_t(clockCount_) + 31) / 32;
    active_.assign(size_t(extrapolation::locationCount(*system_)) * words_, 0u);
    marks_.assign(words_, 0u);
    extrapolation::visitEveryProcess(*system_, *this);
}

void ActiveClockReductionFilter::markActive(int32_t location, int32_t clock) {
    // Indices outside 1..clockCount_-1 are ignored, so clock 0 is never stored.
    if (clock <= 0 || clock >= clockCount_) return;
    active_[size_t(location) * words_ + uint32_t(clock) / 32] |= 1u << (uint32_t(clock) % 32);
}

void ActiveClockReductionFilter::visitLocation(Location* location) {
    const int32_t index = location->getIndex();
    // A location whose index lies beyond the table built in initialise is skipped.
    if (size_t(index) * words_ >= active_.size()) return;
    const ExtrapolationInfo info = extrapolation::merged(query_, *location);
    for (int32_t clock = 1; clock < clockCount_; ++clock) {
        if (extrapolation::isPresent(info.getLowerBound(clock)) || extrapolation::isPresent(info.getUpperBound(clock)))
            markActive(index, clock);
    }
    for (const dbm::DiffConstraint& d : info.getDifferenceConstraints()) {
        markActive(index, int32_t(d.i));
        markActive(index, int32_t(d.j));
    }
}

bool ActiveClockReductionFilter::isActive(int32_t location, int32_t clock) const {
    if (clock <= 0 || clock >= clockCount_) return false;
    return (active_[size_t(location) * words_ + uint32_t(clock) / 32] >> (uint32_t(clock) % 32) & 1u) != 0;
}

void ActiveClockReductionFilter::reduce(SymbolicState& state) {
    // Clocks beyond either the System's clock count or the zone's dimension are left alone.
    const uint32_t limit = std::min(uint32_t(clockCount_), state.zone.getDimension());
    std::fill(marks_.begin(), marks_.end(), 0u);
    // With no clocks there is nothing to free, and marks_[0] would not exist.
    if (words_ == 0) return;
    // Bit 0 keeps the reference clock.
    marks_[0] = 1u;
    const int32_t tau = SymbolicState::tauClockIndex;
    if (tau >= 0 && uint32_t(tau) < limit) marks_[uint32_t(tau) / 32] |= 1u << (uint32_t(tau) % 32);
    const size_t locations = active_.size() / words_;
    for (int32_t p = 0; p < state.getSlotCount(); ++p) {
        const Location* location = state.getLocation(p);
        // A slot with no location, or with an index outside the table, marks nothing, so its
        // clocks may be freed.
        if (location == nullptr || size_t(location->getIndex()) >= locations) continue;
        const uint32_t* row = active_.data() + size_t(location->getIndex()) * words_;
        for (uint32_t w = 0; w < words_; ++w) marks_[w] |= row[w];
    }
    for (uint32_t clock = 1; clock < limit; ++clock) {
        if ((marks_[clock / 32] >> (clock % 32) & 1u) == 0) state.zone.releaseClock(clock);
    }
}

bool ActiveClockReductionFilter::put(Successor* successor) {
    try {
        reduce(*successor->state);
    } catch (...) {
        successor->state->release();
        throw;
    }
    return sink_->put(successor);
}
