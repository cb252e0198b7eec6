/*
 * Passed lists that remember explored states as entries of their own store list, with no list part
 * and no order. put filters a successor against those entries and passes on what is left. insert
 * remembers zones, and CHPassedList keeps one hull entry per discrete state.
 */
#include "explore/css_passed_list.h"

#include "pipeline/property_values.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

CSSPassedList::~CSSPassedList() {
    // The own entries are freed, because their waiting flag was cleared when they were made.
    if (store_) store_->moveLists(relate_, 0);
}

void CSSPassedList::setProperty(const char* key, void* value) {
    // Compared by address, so only the constant itself matches.
    if (key != pipeline::keys::kColorStateSet) return;
    CSS* store = pipeline::read<pipeline::keys::kColorStateSet>(value);
    clearAll();
    store_ = store;
    relate_.clear();
    listId_ = 0;
    if (store == nullptr) return;
    listId_ = store->newList();
    relate_ = {listId_};
}

void CSSPassedList::checkReady() const {
    if (!store_) throw Bug("Passed list used without a state store");
}

CSS::HashedState CSSPassedList::hashed(SymbolicState& state) {
    if (!adapter_) adapter_ = std::make_unique<SymbolicCSSState>(*state.getSystem());
    return adapter_->hashed(*store_, state);
}

void CSSPassedList::remember(const CSS::HashedState& hashed, const dbm::zoneref_t& zone) {
    CSS::node_t* node = store_->insertNewNode(hashed, zone, listId_, 0);
    // Cleared so that removeNode frees the entry instead of keeping it for an order.
    node->clearWaiting();
}

bool CSSPassedList::put(Successor* successor) {
    checkReady();
    SymbolicState* state = successor->state;
    bool covered = false;
    try {
        // The eliminate set is empty, so nothing remembered is removed. A federation trimmed to
        // nothing also counts as covered.
        covered = store_->checkInclusion(hashed(*state), state->zone, eliminate_, relate_) || state->zone.isEmpty();
    } catch (...) {
        state->release();
        throw;
    }
    if (covered) {
        state->release();
        return false;
    }
    return passOn(successor);
}

void CSSPassedList::clearAll() {
    if (store_) store_->moveLists(relate_, 0);
}

void CSSPassedList::insert(SymbolicState* state) {
    checkReady();
    const CSS::HashedState h = hashed(*state);
    // The own list serves as the eliminate set, so entries that the state covers are forgotten.
    if (store_->checkInclusion(h, state->zone, relate_, relate_)) return;
    state->zone.detach();
    for (const dbm::zoneref_t& zone : state->zone) remember(h, zone);
}

bool CHPassedList::put(Successor* successor) {
    checkReady();
    SymbolicState* state = successor->state;
    try {
        const CSS::HashedState h = hashed(*state);
        CSS::node_t* match = store_->findMatch(h, relate_).entry;
        if (state->zone.isEmpty()) {
            state->release();
            return false;
        }
        if (match != nullptr) {
            switch (store_->relateAndEliminate(state->zone, h.state->key, match)) {
            // When neither covers the other, the federation becomes the hull with the entry.
            // Answer 1 passes it on unchanged.
            case 0: store_->hullWithNode(state->zone, match->listPart()); break;
            case 2: state->release(); return false;
            default: break;
            }
        }
    } catch (...) {
        state->release();
        throw;
    }
    return passOn(successor);
}

void CHPassedList::insert(SymbolicState* state) {
    checkReady();
    const CSS::HashedState h = hashed(*state);
    CSS::node_t* match = store_->findMatch(h, relate_).entry;
    state->zone.collapseToHull();
    if (state->zone.isEmpty()) return;
    if (match != nullptr) {
        switch (store_->relateAndEliminate(state->zone, h.state->key, match)) {
        case 0:
            store_->hullWithNode(state->zone, match->listPart());
            // The hull contains the old entry, so the old entry is removed and the hull is
            // remembered in its place.
            store_->moveNode(match, 0);
            break;
        case 1: store_->moveNode(match, 0); break;
        default: return;
        }
    }
    remember(h, state->zone.firstZone());
}
