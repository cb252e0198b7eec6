/*
 * Stores a real-valued clock valuation alongside the discrete state and tests clock constraints
 * against it, with a small tolerance for non-strict bounds. The constructors size the valuation
 * from the System's clock counts. A copy shares the source's dynamic-instance records, which only
 * a state marked as owner frees. removeInstance keeps each template's live instances packed at the
 * front of its record, and getLiveInstances reads their slots from there.
 */
#include "runtime/concrete_state.h"

#include "runtime/location.h"
#include "runtime/system.h"
#include "runtime/system_clock_accessor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace {

double* allocateClocks(int32_t count) {
    // At least one element is requested, so a zero count still yields a non-null array rather than
    // a spurious bad_alloc.
    void* p = std::calloc(count <= 0 ? 1 : static_cast<size_t>(count), sizeof(double));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<double*>(p);
}

}  // namespace

ConcreteState::ConcreteState(System* system) : DiscreteState(system) {
    clocks_.clockCount = system->getClockCount();
    clocks_.extraCount = system->getExtraClockCount();
    clocks_.totalCount = clocks_.clockCount + clocks_.extraCount;
    clocks_.values = allocateClocks(clocks_.totalCount);
}

ConcreteState::ConcreteState(const ConcreteState& other) : DiscreteState(other) {
    clocks_.clockCount = system_->getClockCount();
    // The array must hold every source value. With 5 ordinary and 2 extra clocks now and a source
    // total of 9, extraCount becomes max(2, 4) = 4 and the total is 9.
    clocks_.extraCount = std::max(system_->getExtraClockCount(), other.clocks_.totalCount - clocks_.clockCount);
    clocks_.totalCount = clocks_.clockCount + clocks_.extraCount;
    clocks_.values = allocateClocks(clocks_.totalCount);
    // Only the source's values are copied; any further clocks keep the zero that calloc gave them.
    std::memcpy(clocks_.values, other.clocks_.values, sizeof(double) * static_cast<size_t>(other.clocks_.totalCount));
    instances_ = other.instances_;
}

ConcreteState::~ConcreteState() {
    if (ownsInstances_) delete instances_;
    std::free(clocks_.values);
}

void ConcreteState::setInstances(std::vector<DynamicInstances>* instances, bool owns) {
    // A record list installed a second time is not deleted first, so re-installing the owned list
    // does not free it.
    if (ownsInstances_ && instances != instances_) delete instances_;
    instances_ = instances;
    ownsInstances_ = owns;
}

bool ConcreteState::constrain(const dbm::DiffConstraint* constraints, uint32_t count) {
    const double* v = clocks_.values;
    for (uint32_t k = 0; k < count; ++k) {
        const dbm::DiffConstraint& d = constraints[k];
        const double diff = v[d.i] - v[d.j];
        const auto c = static_cast<double>(dbm::constantOf(d.bound));
        // A strict bound fails when diff equals c. A non-strict bound fails only once diff exceeds
        // c by more than kTolerance, so x1 - x0 <= 3 still holds at 3 + 1e-15.
        if (dbm::isStrict(d.bound) ? diff >= c : diff > c + kTolerance) return false;
    }
    return true;
}

bool ConcreteState::satisfiesDouble(int32_t i, int32_t j, double bound, bool strict) {
    const double d = clocks_.values[i] - clocks_.values[j];
    return strict ? bound > d : d <= bound + kTolerance;
}

bool ConcreteState::satisfies(int32_t i, int32_t j, int32_t bound) {
    const double s = static_cast<double>(dbm::constantOf(bound)) + clocks_.values[j];
    return dbm::isStrict(bound) ? clocks_.values[i] < s : clocks_.values[i] <= s + kTolerance;
}

std::span<const int32_t> ConcreteState::getLiveInstances(int32_t dynamicTemplate) {
    // Without records, or for a template outside them, the span is empty.
    if (instances_ == nullptr || dynamicTemplate < 0 || static_cast<size_t>(dynamicTemplate) >= instances_->size()) {
        return {};
    }
    const DynamicInstances& record = (*instances_)[dynamicTemplate];
    return {record.slots.data(), static_cast<size_t>(record.liveCount)};
}

// The discrete text without its newline's successor: the discrete part, then
// "name=value" for every clock but the reference clock, blank separated.
std::ostream& ConcreteState::print(std::ostream& out) {
    DiscreteState::print(out);
    if (system_ == nullptr) return out;
    SystemClockAccessor names(system_, *this);
    for (int32_t i = 1; i < clocks_.totalCount; ++i) {
        if (i > 1) out << ' ';
        out << names.nameOfClock(i) << '=' << clocks_.values[i];
    }
    return out << '\n';
}

// The exiting process swaps places with the last live instance of its
// template: that one takes its list position (and learns it), the slot list
// moves its last entry into the freed position, and the live count drops.
void ConcreteState::removeInstance(int32_t processNumber) {
    Process* process = system_->getProcess(processNumber);
    // A process with no slot of its own is indexed by its process number.
    locations_[process->slot >= 0 ? process->slot : processNumber] = nullptr;
    if (instances_ == nullptr || process->dynamicTemplateIndex < 0) return;
    DynamicInstances& record = (*instances_)[process->dynamicTemplateIndex];
    const int32_t position = process->poolPosition;
    const int32_t last = record.liveCount - 1;
    // A position outside the live range means the process is not among the live ones, so the
    // records stay as they are.
    if (position < 0 || position > last) return;
    std::swap(record.processes[position], record.processes[last]);
    record.processes[position]->poolPosition = position;
    // With three live instances and position 0, entries 0 and 2 swap, slot 2 moves to position 0,
    // and the live count becomes 2.
    record.processes[last]->poolPosition = last;
    record.slots[position] = record.slots[last];
    record.slots.pop_back();
    --record.liveCount;
}
