/*
 * Keeps the location vector and the variable arrays of a discrete state, and answers the urgency
 * questions that decide whether time may pass. Both constructors size every array from the System.
 * The location vector is a calloc'ed block: growLocationVector extends it with realloc when
 * processes are spawned, and the destructor frees it. selected decides which slots a query looks
 * at, by mask byte for static slots and by process group otherwise. The has... queries, canDelay
 * and isUrgentSyncEnabled combine it with the location flags, and canDelay asks
 * isUrgentSyncEnabled only after its cheaper scan of the locations.
 */
#include "runtime/discrete_state.h"

#include "runtime/channel_table.h"
#include "runtime/concrete_state.h"
#include "runtime/edge.h"
#include "runtime/location.h"
#include "runtime/process.h"
#include "runtime/runtime_errors.h"
#include "runtime/system.h"

#include <cstdlib>
#include <cstring>
#include <ostream>

namespace {

Location** allocateLocations(size_t count) {
    // Asks for at least one entry, so a System without processes still gets a non-null block that
    // free and realloc accept; calloc zeroes the block, so every slot starts empty.
    void* p = std::calloc(count == 0 ? 1 : count, sizeof(Location*));
    // calloc reports failure by returning null rather than throwing, so the failure is turned into
    // std::bad_alloc here.
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<Location**>(p);
}

bool urgentOrCommitted(const Location* l) { return l->isUrgent() || l->isCommitted(); }

}  // namespace

DiscreteState::DiscreteState(System* system)
    : system_(system),
      locations_(nullptr),
      staticCount_(system->getProcessCount()),
      spawnedCount_(system->getDynamicProcessCount()),
      variables_(system->getStateWords(), system->getDynamicStateWords()),
      metaVariables_(static_cast<int32_t>(system->getStateMetaIds().size()), 0),
      floats_(static_cast<int32_t>(system->getFloatIds().size()),
              static_cast<int32_t>(system->getDynamicFloatIds().size())) {
    // The vector covers the static and the spawned slots, as the System counts them at
    // construction.
    locations_ = allocateLocations(static_cast<size_t>(getSlotCount()));
}

DiscreteState::DiscreteState(const DiscreteState& other)
    : PublicState(other),
      system_(other.system_),
      locations_(nullptr),
      staticCount_(other.staticCount_),
      spawnedCount_(other.spawnedCount_),
      variables_(system_->getStateWords(), system_->getDynamicStateWords()),
      metaVariables_(static_cast<int32_t>(system_->getStateMetaIds().size()), 0),
      floats_(static_cast<int32_t>(system_->getFloatIds().size()),
              static_cast<int32_t>(system_->getDynamicFloatIds().size())) {
    // The arrays were sized from the shared System above and are now filled with the other state's
    // words.
    variables_.assign(other.variables_);
    metaVariables_.assign(other.metaVariables_);
    floats_.assign(other.floats_);
    locations_ = allocateLocations(static_cast<size_t>(getSlotCount()));
    // Every slot is copied, spawned ones included, because spawnedCount_ was taken from the other
    // state.
    std::memcpy(locations_, other.locations_, sizeof(Location*) * static_cast<size_t>(getSlotCount()));
}

DiscreteState::~DiscreteState() { std::free(locations_); }

void DiscreteState::assign(DiscreteState& other) {
    // Only the static slots are copied, so this state's spawned slots and floats keep their own
    // values.
    std::memcpy(locations_, other.locations_, sizeof(Location*) * static_cast<size_t>(staticCount_));
    variables_.assign(other.variables_);
    metaVariables_.assign(other.metaVariables_);
}

std::ostream& DiscreteState::print(std::ostream& out) { return printWithMask(out, nullptr); }

std::ostream& DiscreteState::printWithMask(std::ostream& out, const uint8_t* mask) {
    if (system_ != nullptr) system_->printState(*this, out, mask);
    return out;
}

ClockValues* DiscreteState::getClockPart() {
    ConcreteState* concrete = asConcrete();
    // asConcrete gives null for a state that is not concrete, and that null is passed on as the
    // clock part.
    return concrete != nullptr ? &concrete->getClockValues() : nullptr;
}

bool DiscreteState::growLocationVector(int32_t n) {
    const size_t old = static_cast<size_t>(getSlotCount());
    const size_t total = old + static_cast<size_t>(n);
    // When total is zero, one entry is asked for, so realloc is never given size zero. Example: 3
    // static slots, 1 spawned slot and n = 2 give total 6; entries 4 and 5 are cleared, and
    // spawnedCount_ becomes 3.
    void* p = std::realloc(locations_, sizeof(Location*) * (total == 0 ? 1 : total));
    // When realloc fails it leaves the old block in place, so locations_ still points to valid
    // memory when Bug is thrown.
    if (p == nullptr) throw Bug("Unable to reallocate Location Vector");
    locations_ = static_cast<Location**>(p);
    std::memset(locations_ + old, 0, sizeof(Location*) * static_cast<size_t>(n));
    spawnedCount_ += n;
    return true;
}

bool DiscreteState::selected(int32_t s, int32_t group, const uint8_t* mask) const {
    if (s >= staticCount_) {
        // A spawned slot has no mask byte. Its group comes from the process of its current
        // location, so an empty spawned slot is selected only when no group is asked for.
        if (group < 0) return true;
        const Location* l = locations_[s];
        return l != nullptr && system_->getProcess(l->getProcessIndex())->group == group;
    }
    // With a mask, the group is ignored for static slots.
    if (mask != nullptr) return mask[s] != 0;
    return group < 0 || system_->getProcess(s)->group == group;
}

bool DiscreteState::hasCommittedLocation() const {
    // Spawned slots are scanned too.
    for (int32_t s = 0; s < getSlotCount(); ++s) {
        if (locations_[s] != nullptr && locations_[s]->isCommitted()) return true;
    }
    return false;
}

bool DiscreteState::hasUrgentOrCommitted(int32_t group) const {
    // Only static slots are examined here, unlike in hasUrgentOrCommittedMasked.
    for (int32_t p = 0; p < staticCount_; ++p) {
        if (selected(p, group, nullptr) && locations_[p] != nullptr && urgentOrCommitted(locations_[p])) return true;
    }
    return false;
}

bool DiscreteState::hasUrgentOrCommittedMasked(const uint8_t* mask) const {
    for (int32_t s = 0; s < getSlotCount(); ++s) {
        if (!selected(s, -1, mask)) continue;
        if (locations_[s] != nullptr && urgentOrCommitted(locations_[s])) return true;
    }
    return false;
}

bool DiscreteState::hasCommittedInGroup(int32_t group) const {
    for (int32_t p = 0; p < staticCount_; ++p) {
        if (selected(p, group, nullptr) && locations_[p] != nullptr && locations_[p]->isCommitted()) return true;
    }
    return false;
}

bool DiscreteState::urgentPairEnabled(const Location* a, const Location* b) {
    // The channel-set test is a quick filter. After it, each synchronising urgent edge of a whose
    // data guard holds is matched against an edge of b that names the opposite channel number: an
    // edge of a evaluating to 4 needs an edge of b evaluating to -4.
    if (!a->getUrgentChannels().complements(b->getUrgentChannels())) return false;
    for (Edge* e : a->getUrgentEdges()) {
        if (e->getSync() == nullptr) continue;
        const int32_t c = e->getSync()->evaluate(*this);
        if (!e->isDataEnabled(*this)) continue;
        for (Edge* f : b->getUrgentEdges()) {
            if (f->getSync() != nullptr && f->getSync()->evaluate(*this) == -c && f->isDataEnabled(*this)) return true;
        }
    }
    return false;
}

// Data-enabled sends on urgent broadcast channels answer at once; selected
// slots whose location has urgent channels are then paired, earlier with
// later, and a pair whose channel sets complement each other is tested edge
// by edge. Static and spawned slots alike; the pairs are found by walking the
// slots again instead of collecting them, so the test allocates nothing (it
// runs for every state the delay filter sees).
bool DiscreteState::isUrgentSyncEnabled(int32_t group, const uint8_t* mask) {
    // Without urgent channels no synchronisation can be urgent, so the slot walk is skipped.
    if (getUrgentChannelCount() == 0) return false;
    const int32_t slots = getSlotCount();
    for (int32_t a = 0; a < slots; ++a) {
        const Location* la = locations_[a];
        if (la == nullptr || !selected(a, group, mask)) continue;
        for (Edge* e : la->getUrgentBroadcastEdges()) {
            if (e->isDataEnabled(*this)) return true;
        }
        if (!la->getUrgentChannels().any()) continue;
        // Only slots b < a are paired, so each unordered pair is tested once, with the earlier
        // slot passed first.
        for (int32_t b = 0; b < a; ++b) {
            const Location* lb = locations_[b];
            if (lb == nullptr || !lb->getUrgentChannels().any() || !selected(b, group, mask)) continue;
            if (urgentPairEnabled(lb, la)) return true;
        }
    }
    return false;
}

bool DiscreteState::canDelay(const uint8_t* mask) {
    // Group -1 means no group filter. A selected slot in an urgent or committed location blocks
    // delay at once, and an urgent synchronisation among the selected slots blocks it too.
    for (int32_t s = 0; s < getSlotCount(); ++s) {
        if (!selected(s, -1, mask)) continue;
        if (locations_[s] != nullptr && urgentOrCommitted(locations_[s])) return false;
    }
    return !isUrgentSyncEnabled(-1, mask);
}

bool DiscreteState::noneInMarkedLocation(Edge* const* edges) {
    // The list is null-terminated. Each edge's process number is used as its slot index.
    if (edges == nullptr || *edges == nullptr) return false;
    for (; *edges != nullptr; ++edges) {
        const Location* l = locations_[(*edges)->getProcess()->getNumber()];
        if (l != nullptr && l->isLoopEntry()) return false;
    }
    return true;
}

void DiscreteState::countLocationEntries() {
    // Adds one entry to the counter of each static slot's current location; spawned slots are not
    // counted.
    for (int32_t p = 0; p < staticCount_; ++p) {
        if (locations_[p] != nullptr) locations_[p]->countEntry();
    }
}
