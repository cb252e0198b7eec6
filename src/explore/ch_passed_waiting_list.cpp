/*
 * Implements exactKey and put for the convex-hull list. put sends a successor whose discrete part
 * is in the exact set to the base list unchanged. Otherwise it collapses the zone to its hull and
 * settles it against the stored match through the store. The surviving hull becomes a waiting
 * entry and the successor is passed on. Each path that refuses or throws releases the state first.
 */
#include "explore/ch_passed_waiting_list.h"

#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

uint64_t CHPassedWaitingList::exactKey(SymbolicState& state) {
    if (!store_) throw Bug("CHPassedWaitingList: used without a state store");
    return keyOf(adapterFor(state).hashed(*store_, state));
}

bool CHPassedWaitingList::put(Successor* successor) {
    checkReady();
    SymbolicState* state = successor->state;
    bool exact = false;
    try {
        // Hashing can throw; the state is released before the exception leaves, as on the later
        // failing paths.
        exact = !exact_.empty() && exact_.count(exactKey(*state)) != 0;
    } catch (...) {
        state->release();
        throw;
    }
    if (exact) return CSSPassedWaitingList::put(successor);
    try {
        const CSS::HashedState hashed = adapterFor(*state).hashed(*store_, *state);
        CSS::node_t* match = store_->findMatch(hashed, lists_).entry;
        dbm::fed_t& federation = state->zone;
        federation.collapseToHull();
        if (federation.isEmpty()) {
            state->release();
            return false;
        }
        if (match != nullptr) {
            // Answer 0 joins the stored node's zone into the hull before moving the node to list
            // 0, 1 only moves it, and any other answer refuses the successor.
            switch (store_->relateAndEliminate(federation, hashed.state->key, match)) {
            case 0:
                store_->hullWithNode(federation, match->listPart());
                store_->moveNode(match, 0);
                break;
            case 1: store_->moveNode(match, 0); break;
            default: state->release(); return false;
            }
        }
        addWaiting(hashed, federation.firstZone(), *state, state->tag, state->mark);
    } catch (...) {
        state->release();
        throw;
    }
    return passOn(successor);
}
