/*
 * Pairs a discrete state with a zone over the System's clocks. States are taken from and given
 * back to the System; copy duplicates the discrete part and the zone, while cloneDiscrete copies
 * only the discrete part. Constraints restrict the zone, single clock values are refused, and
 * relation compares discrete parts, zones and an optional key.
 */
#include "runtime/symbolic_state.h"

#include "runtime/runtime_errors.h"
#include "runtime/system.h"
#include "runtime/system_clock_accessor.h"

#include <cstring>
#include <ostream>
#include <vector>

int32_t SymbolicState::tauClockIndex = -1;
SymbolicState::KeyFunction SymbolicState::keyFunction_ = nullptr;

SymbolicState::SymbolicState(System* system)
    : DiscreteState(system), zone(static_cast<uint32_t>(system->getClockCount())) {}

void SymbolicState::release() { system_->giveBack(this); }

void SymbolicState::copyTo(SymbolicState& other) const {
    // Copies only the static processes' locations, the variable arrays, mark and tag; the zone is
    // left to the caller.
    std::memcpy(other.locations_, locations_, sizeof(Location*) * static_cast<size_t>(staticCount_));
    other.variables_.assign(variables_);
    other.metaVariables_.assign(metaVariables_);
    other.mark = mark;
    other.tag = tag;
}

SymbolicState* SymbolicState::cloneDiscrete() const {
    SymbolicState* state = system_->takeState();
    copyTo(*state);
    return state;
}

SymbolicState* SymbolicState::copy() const {
    SymbolicState* state = cloneDiscrete();
    state->zone = zone;
    return state;
}

SymbolicState* SymbolicState::clone() const { return copy(); }

void SymbolicState::assignDiscrete(DiscreteState& other) {
    DiscreteState::assign(other);
    // Resizes the zone to the clock count before making it unconstrained, so the new discrete part
    // starts with no clock restriction.
    zone.clearToDimension(static_cast<uint32_t>(system_->getClockCount()));
    zone.resetToUnconstrained();
}

bool SymbolicState::constrain(const dbm::DiffConstraint* constraints, uint32_t count) {
    // A count of zero leaves the zone as it is and answers whether it is non-empty.
    if (count == 0) return !zone.isEmpty();
    return zone.restrictAll(constraints, count);
}

bool SymbolicState::satisfies(int32_t i, int32_t j, int32_t bound) {
    return zone.admitsBound(static_cast<uint32_t>(i), static_cast<uint32_t>(j), bound);
}

std::string SymbolicState::clockName(int32_t clock) const {
    if (clock >= 0 && clock < system_->getClockCount() + system_->getExtraClockCount()) {
        return system_->getClockVariable(clock)->getName();
    }
    return "#" + std::to_string(clock);
}

void SymbolicState::setClockValue(int32_t i, double) {
    // A zone holds no single clock value, so writing or reading one throws, naming the clock as
    // context over the whole text.
    const std::string name = clockName(i);
    throw CannotEvaluateExpression("SymbolicState: clock: " + name + " <- double", 0, kWholeText, name, -1);
}

void SymbolicState::getClockValue(int32_t i, double&) {
    const std::string name = clockName(i);
    throw CannotEvaluateExpression("SymbolicState: clock: " + name + " -> double", 0, kWholeText, name, -1);
}

std::ostream& SymbolicState::print(std::ostream& out) {
    DiscreteState::print(out);
    if (system_ != nullptr) {
        SystemClockAccessor names(system_, *this);
        out << zone.formatConstraints(&names, false);
    }
    return out << '\n';
}

// Stopped clocks live in a caller buffer of two halves of W words; models with
// up to 256 clocks use the stack.
void SymbolicState::delay() {
    if (!system_->flags.clockRates) {
        zone.toFuture();
        return;
    }
    // The buffer takes 2W words for W clock words; the 16 local words cover W up to 8, while W = 9
    // needs 18 words and uses the heap.
    const auto words = static_cast<size_t>(system_->getClockWords());
    uint32_t local[16] = {};
    std::vector<uint32_t> heap;
    uint32_t* bits = local;
    if (2 * words > 16) {
        heap.assign(2 * words, 0u);
        bits = heap.data();
    }
    // Flags that a stopwatch took effect, then lets time pass for every clock but the stopped
    // ones.
    if (system_->getStoppedClocks(*this, bits)) {
        system_->flags.stopWatchUsed = true;
        zone.toFutureExcept(bits);
    } else {
        zone.toFuture();
    }
}

bool SymbolicState::equalsDiscrete(const SymbolicState& other) const {
    return std::memcmp(locations_, other.locations_, sizeof(Location*) * static_cast<size_t>(staticCount_)) == 0 &&
           variables_ == other.variables_;
}

dbm::Relation SymbolicState::relation(const SymbolicState& other) const {
    using dbm::Different, dbm::Equal, dbm::Subset, dbm::Superset;
    if (!equalsDiscrete(other)) return Different;
    const dbm::Relation r = zone.compareZoneWise(other.zone);
    if (r < Different || r > Equal) throw Bug("Strange result from relation");
    if (keyFunction_ == nullptr) return r;
    const int32_t a = keyOf();
    const int32_t b = other.keyOf();
    // A key keeps an inclusion only when it agrees: with this key 5 and the other key 3, Superset
    // becomes Different, and equal zones answer Subset.
    switch (r) {
    case Superset: return b >= a ? Superset : Different;
    case Subset: return a >= b ? Subset : Different;
    case Equal: return b < a ? Subset : (a < b ? Superset : Equal);
    default: return Different;
    }
}
