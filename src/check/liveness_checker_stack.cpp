/*
 * Keeps the liveness search's current path and decides whether a new state closes a cycle. put
 * looks up path entries by the hash of the discrete part. For an entry with an equal discrete part
 * and an overlapping zone, closesCycle builds the closing path backwards as a ring of steps.
 * ringRepeats then pushes each step's zone backwards round the ring until one step's zone loses
 * nothing (a repeating cycle) or becomes empty. Popping stores states in the passed list;
 * discarding does not. Both release the states that closed cycles.
 */
#include "check/liveness_checker_stack.h"

#include "check/liveness_time.h"
#include "explore/successor_filter.h"
#include "pipeline/property_values.h"
#include "runtime/intern_table.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

DFSStack::DFSStack(PassedList* passed, int32_t maxRounds) : path_(passed), maxRounds_(maxRounds) {}

DFSStack::~DFSStack() { discardAll(); }

void DFSStack::setProperty(const char* key, void* value) {
    if (key == pipeline::keys::kSystem) system_ = SystemRef(pipeline::read<pipeline::keys::kSystem>(value));
}

bool DFSStack::put(Successor* successor) {
    SymbolicState* state = successor->state;
    // Only the discrete part is hashed; zones are compared separately below.
    const uint32_t hash = SearchPath::hashDiscrete(*state);
    for (HashEntry* h = path_.chainOf(hash); h != nullptr; h = h->next) {
        auto* entry = static_cast<PathEntry*>(h);
        // Equal hashes can come from different discrete parts, so equality is checked too.
        if (entry->hash != hash || !state->equalsDiscrete(*entry->state)) continue;
        // Without overlapping zones no valuation can come back, so the backward test is skipped.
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
    path_.push(state, hash, transition, successor->attachment);
    return true;
}

// The closing path backwards from the new state s (which stands in for e's
// state), through the path entries from the top down to the one just above e.
bool DFSStack::closesCycle(PathEntry& e, Successor& successor) {
    SymbolicState& s = *successor.state;
    // Every valuation of e's state is reached again, which counts as a cycle without the backward
    // pass.
    if (e.state->zone.isIncludedIn(s.zone)) return true;
    dbm::fed_t kept = s.zone;
    // Only valuations in both zones can stand for e's state at the end of the loop.
    kept.meetWith(e.state->zone);
    if (kept.isEmpty()) return false;

    std::vector<LoopStep> ring;
    ring.push_back(LoopStep{successor.transition, successor.attachment.get(), &s, kept});
    // Each step keeps the part of m's zone that reaches the later step: the later zone's past (at
    // its state's clock rates), taken back through the transition into that state by
    // computeResets, then cut to m's zone.
    for (PathEntry* m = path_.top(); m != &e; m = m->below) {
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
    // Computed in 64 bits. For example, a ring of 3 steps with the default cap allows 300000
    // steps.
    const int64_t cap = static_cast<int64_t>(maxRounds_) * static_cast<int64_t>(n);
    // The first step taken goes from the entry just above e back to ring[0], which stands for e.
    size_t prev = n - 1;
    size_t cur = 0;
    for (int64_t step = 0; step < cap; ++step) {
        dbm::fed_t back = ring[prev].zone;
        liveness::toPastIn(*ring[prev].state, back);
        system_->computeResets(*ring[cur].state, edgesOf(ring[prev].transition), back, ring[prev].attachment);
        // This step's zone is wholly reached from the next step, so it shrinks no more.
        if (ring[cur].zone.isIncludedIn(back)) return true;
        ring[cur].zone.meetWith(back);
        // Nothing of this step can go round the ring, so there is no cycle.
        if (ring[cur].zone.isEmpty()) return false;
        prev = cur;
        cur = cur + 1 == n ? 0 : cur + 1;
    }
    throw Bug("The cycle test of the liveness search does not converge");
}

void DFSStack::pop() {
    if (path_.isEmpty()) throw Bug("Pop of an empty liveness search path");
    // true stores the removed state in the passed list.
    path_.unlinkTop(true);
}

void DFSStack::popAll() {
    path_.unlinkAll(true);
    releaseClosing();
}

void DFSStack::discardAll() {
    // false drops the states without storing them. The closing states are released only now,
    // because pending transitions may still start from them until the path is gone.
    path_.unlinkAll(false);
    releaseClosing();
}

void DFSStack::releaseClosing() {
    for (SymbolicState* state : closing_) state->release();
    closing_.clear();
}
