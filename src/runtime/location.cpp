/*
 * Holds a Location's labels and analysis results. The setters store expressions and their source
 * texts. checkHybridClocks turns the extrapolation bounds into the active-clock bit set. The
 * read-variable helpers serve Process::computeLiveVariables: getReadVariables seeds a caller-owned
 * bit row from liveVariables_, and addReadVariables keeps that row and liveVariables_ in step.
 * Each call reports growth so the fixpoint can stop.
 */
#include "runtime/location.h"

#include "runtime/channel_table.h"
#include "runtime/variable.h"

#include "base/exceptions.h"

#include <algorithm>
#include <cassert>
#include <string>

Location::Location(int32_t index, int32_t processIndex, int32_t localIndex, std::string name, bool committed,
                   bool urgent)
    : index_(index),
      localIndex_(localIndex),
      committed_(committed),
      urgent_(urgent),
      name_(std::move(name)),
      processIndex_(processIndex) {}

void Location::setInvariant(const ExpressionRef& invariant, std::string text) {
    invariant_ = invariant;
    invariantText_ = std::move(text);
    // The invariant's reads are live here. The set is only ever added to, so replacing the
    // invariant keeps the old reads.
    if (invariant_) liveVariables_.insert(invariant_->reads.begin(), invariant_->reads.end());
}

void Location::setExponentialRate(const ExpressionRef& rate, std::string text) {
    exponentialRate_ = rate;
    exponentialRateText_ = std::move(text);
}

void Location::addClockRate(const ExpressionRef& clock, const ExpressionRef& rate, uint8_t floating) {
    clockRates_.push_back(ClockRate{clock, rate, floating});
}

void Location::resetChannelSets() {
    // Sized by the channel count at call time. Process::buildEdgeLists resets the sets before
    // setting any bits.
    channels_ = ChannelSets(getChannelCount());
    urgentChannels_ = ChannelSets(getChannelCount());
}

void Location::checkHybridClocks(int32_t clockCount, std::span<Variable* const> clockVariables,
                                 std::string_view processName) {
    // One bit per clock, rounded up to whole words: 33 clocks take 2 words.
    std::vector<uint32_t> active((static_cast<size_t>(clockCount) + 31) / 32, 0u);
    for (int32_t i = 0; i < clockCount; ++i) {
        const int32_t bound = std::max(extrapolation_.getLowerBound(i), extrapolation_.getUpperBound(i));
        // A clock whose lower and upper bounds are both at kMinusInfinity has no bound here and
        // stays inactive.
        if (bound < ExtrapolationInfo::kMinusInfinity + 1) continue;
        // Clocks past the end of clockVariables count as not hybrid.
        const Variable* clock = static_cast<size_t>(i) < clockVariables.size() ? clockVariables[i] : nullptr;
        if (clock != nullptr && clock->isHybrid()) {
            throw RuntimeException("Hybrid clock %s should not be active in %s", clock->getName().c_str(),
                                   std::string(processName).c_str());
        }
        // Clock 37 sets bit 5 of word 1.
        active[i >> 5] |= 1u << (i & 31);
    }
    // Assigned only after the loop, so a throw leaves the previous active set in place.
    activeClocks_ = std::move(active);
}

void Location::getReadVariables(uint32_t* bits, size_t words) const {
    std::fill(bits, bits + words, 0u);
    for (int32_t id : liveVariables_) {
        assert(id >= 0 && static_cast<size_t>(id >> 5) < words);
        bits[id >> 5] |= 1u << (id & 31);
    }
}

bool Location::addReadVariables(const VariableSet& ids, uint32_t* bits) {
    bool added = false;
    for (int32_t id : ids) {
        const uint32_t bit = 1u << (id & 31);
        // The bit row records the ids already known, so only ids new to it count as growth. This
        // lets the caller's fixpoint end.
        if ((bits[id >> 5] & bit) != 0) continue;
        bits[id >> 5] |= bit;
        liveVariables_.insert(id);
        added = true;
    }
    return added;
}

bool Location::addReadVariablesExcept(const VariableSet& ids, const VariableSet& except, uint32_t* bits) {
    VariableSet remaining;
    // The result keeps the ids the target reads that this edge does not write. These are the
    // values that must survive across the edge.
    std::set_difference(ids.begin(), ids.end(), except.begin(), except.end(),
                        std::inserter(remaining, remaining.end()));
    return addReadVariables(remaining, bits);
}

void Location::resetStatistics() {
    entered_ = 0;
    timeSpent_ = 0.0;
}
