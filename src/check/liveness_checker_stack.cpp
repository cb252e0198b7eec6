#include "check/liveness_checker_stack.h"

#include "base/hash.h"
#include "check/liveness_time.h"
#include "explore/passed_list.h"
#include "explore/successor_filter.h"
#include "pipeline/property_values.h"
#include "runtime/intern_table.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

DFSStack::DFSStack(PassedList* passed, int32_t maxRounds) : passed_(passed), maxRounds_(maxRounds) {}

DFSStack::~DFSStack() {
    discardAll();
    for (StackEntry* entry : spare_) delete entry;
}

DFSStack::StackEntry* DFSStack::takeEntry() {
    if (spare_.empty()) return new StackEntry{};
    StackEntry* entry = spare_.back();
    spare_.pop_back();
    entry->next = nullptr;
    return entry;
}

void DFSStack::setProperty(const char* key, void* value) {
    if (key == pipeline::keys::kSystem) system_ = SystemRef(pipeline::read<pipeline::keys::kSystem>(value));
}

uint32_t DFSStack::hashDiscrete(const SymbolicState& state) {
    const auto locationBytes = static_cast<uint32_t>(sizeof(Location*) * static_cast<size_t>(state.getStaticCount()));
    const uint32_t seed = base::hashBytes(state.getLocations(), locationBytes, 0);
    const auto variableBytes = static_cast<uint32_t>(sizeof(int32_t) * static_cast<size_t>(state.getVariableCount()));
    return base::hashBytes(state.getVariables(), variableBytes, seed);
}

bool DFSStack::put(Successor* successor) {
    SymbolicState* state = successor->state;
    const uint32_t hash = hashDiscrete(*state);
    for (HashEntry* h = table_.chainOf(hash); h != nullptr; h = h->next) {
        auto* entry = static_cast<StackEntry*>(h);
        if (entry->hash != hash || !state->equalsDiscrete(*entry->state)) continue;
        if (!state->zone.overlaps(entry->state->zone) || !closesCycle(*entry, *successor)) continue;
        // The state is not pushed; it stays alive until the path is emptied,
        // since the rest of the search step may still look at it.
        closing_.push_back(state);
        std::pair<int, int> cycle(entry->state->tag, state->tag);
        sink_->put(&cycle);
        return true;
    }
    const Transition transition = successor->transition == nullptr || hasNoEdge(successor->transition)
                                      ? kEmptyTransition
                                      : intern(successor->transition);
    StackEntry* entry = takeEntry();
    entry->hash = hash;
    entry->state = state;
    entry->transition = transition;
    entry->attachment = successor->attachment;
    entry->below = top_;
    top_ = entry;
    table_.insert(entry);
    return true;
}

// The closing path backwards from the new state s (which stands in for e's
// state), through the path entries from the top down to the one just above e.
bool DFSStack::closesCycle(StackEntry& e, Successor& successor) {
    SymbolicState& s = *successor.state;
    if (e.state->zone.isIncludedIn(s.zone)) return true;
    dbm::fed_t kept = s.zone;
    kept.meetWith(e.state->zone);
    if (kept.isEmpty()) return false;

    std::vector<LoopStep> ring;
    ring.push_back(LoopStep{successor.transition, successor.attachment.get(), &s, kept});
    for (StackEntry* m = top_; m != &e; m = m->below) {
        const LoopStep& last = ring.back();
        dbm::fed_t back = last.zone;
        liveness::toPastIn(*last.state, back);
        system_->computeResets(*m->state, edgesOf(last.transition), back, last.attachment);
        back.meetWith(m->state->zone);
        ring.push_back(LoopStep{m->transition, m->attachment.get(), m->state, back});
    }
    return ringRepeats(ring);
}

bool DFSStack::ringRepeats(std::vector<LoopStep>& ring) const {
    const size_t n = ring.size();
    const int64_t cap = static_cast<int64_t>(maxRounds_) * static_cast<int64_t>(n);
    size_t prev = n - 1;
    size_t cur = 0;
    for (int64_t step = 0; step < cap; ++step) {
        dbm::fed_t back = ring[prev].zone;
        liveness::toPastIn(*ring[prev].state, back);
        system_->computeResets(*ring[cur].state, edgesOf(ring[prev].transition), back, ring[prev].attachment);
        if (ring[cur].zone.isIncludedIn(back)) return true;
        ring[cur].zone.meetWith(back);
        if (ring[cur].zone.isEmpty()) return false;
        prev = cur;
        cur = cur + 1 == n ? 0 : cur + 1;
    }
    throw Bug("The cycle test of the liveness search does not converge");
}

SymbolicState* DFSStack::topState() const { return top_ != nullptr ? top_->state : nullptr; }

void DFSStack::unlinkTop(bool store) {
    StackEntry* entry = top_;
    top_ = entry->below;
    table_.remove(entry);
    SymbolicState* state = entry->state;
    entry->attachment.reset();
    spare_.push_back(entry);
    if (store) {
        try {
            passed_->insert(state);
        } catch (...) {
            state->release();
            throw;
        }
    }
    state->release();
}

void DFSStack::pop() {
    if (top_ == nullptr) throw Bug("Pop of an empty liveness search path");
    unlinkTop(true);
}

void DFSStack::popAll() {
    while (top_ != nullptr) unlinkTop(true);
    releaseClosing();
}

void DFSStack::discardAll() {
    while (top_ != nullptr) unlinkTop(false);
    releaseClosing();
}

void DFSStack::releaseClosing() {
    for (SymbolicState* state : closing_) state->release();
    closing_.clear();
}
