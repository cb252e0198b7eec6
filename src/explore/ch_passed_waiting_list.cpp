#include "explore/ch_passed_waiting_list.h"

#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

bool CHPassedWaitingList::put(Successor* successor) {
    checkReady();
    SymbolicState* state = successor->state;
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
