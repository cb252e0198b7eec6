/*
 * Passed/waiting list over a shared store, with a waiting and a passed list id and a search order
 * that queues pointers to the key_t list parts of waiting entries. put prunes by cost and checks
 * inclusion against both lists. It then turns each remaining zone into a waiting entry and queues
 * it. get hands out the next queued entry still in the waiting list, and release drops it or moves
 * it to passed. Entries covered while still queued stay allocated until the order gives them back.
 */
#include "explore/css_passed_waiting_list.h"

#include "explore/state_release.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"

#include <new>

namespace {

// Every list of a store, for the walk of pruning.
const CSS::ListSet kEveryList;

CSS::node_t* nodeOf(CSSPassedWaitingList::key_t* key) { return CSS::node_t::ofListPart(key); }


}  // namespace

CSSPassedWaitingList::~CSSPassedWaitingList() { clearStates(); }

// --- configuration ---------------------------------------------------------------------------

void CSSPassedWaitingList::setProperty(const char* key, void* value) {
    namespace keys = pipeline::keys;
    if (key == keys::kColorStateSet) {
        setStore(pipeline::read<keys::kColorStateSet>(value));
    } else if (key == keys::kStateOrder) {
        setOrder(pipeline::read<keys::kStateOrder>(value));
    } else if (key == keys::kMinCost) {
        costBound_ = pipeline::read<keys::kMinCost>(value);
        // Setting a bound starts the countdown to one pruning pass in get.
        if (costBound_ < kNoBound) pruneCountdown_ = prunePeriod_;
    } else if (key == keys::kPruning) {
        cost_ = pipeline::read<keys::kPruning>(value);
    } else if (key == keys::kSystem) {
        setSystem(pipeline::read<keys::kSystem>(value));
    } else if (key == keys::kStatistics) {
        setCollector(pipeline::read<keys::kStatistics>(value));
        addStatistic(1, "Passed/Waiting set", "Size", "states");
        addStatistic(2, "Passed/Waiting set", "Load", "states");
    }
    // Every key also goes to the base class, whether handled here or not.
    CompoundPassedWaitingList::setProperty(key, value);
}

void CSSPassedWaitingList::setStore(CSS* store) {
    // The current states are emptied first, because queued keys point into entries of the old
    // store.
    if (store_ && order_ != nullptr) clearStates();
    store_ = store;
    lists_.clear();
    passedId_ = waitingId_ = 0;
    if (store == nullptr) return;
    passedId_ = store->newList();
    waitingId_ = store->newList();
    lists_ = {passedId_, waitingId_};
}

void CSSPassedWaitingList::setOrder(int32_t kind) {
    if (store_ && order_ != nullptr) clearStates();
    order_ = makeStateOrder<key_t*>(kind);
    // An earlier order stays a member (emptied above) until the list dies.
    if (order_ != nullptr) addMember(order_);
}

void CSSPassedWaitingList::setSystem(System* system) {
    // The adapter is tied to a system, so a new system makes it be rebuilt on next use.
    if (system != system_) adapter_.reset();
    system_ = system;
}

void CSSPassedWaitingList::checkReady() const {
    if (!store_) throw Bug("CSSPassedWaitingList: used without a state store");
    if (order_ == nullptr) throw Bug("CSSPassedWaitingList: used without a search order");
}

SymbolicCSSState& CSSPassedWaitingList::adapterFor(SymbolicState& state) {
    if (!adapter_) {
        if (system_ == nullptr) system_ = state.getSystem();
        adapter_ = std::make_unique<SymbolicCSSState>(*state.getSystem());
    }
    return *adapter_;
}

// --- storing -----------------------------------------------------------------------------------

bool CSSPassedWaitingList::isPruned(SymbolicState& state) const {
    return cost_ != nullptr && costBound_ < kNoBound && cost_(&state) >= costBound_;
}

CSSPassedWaitingList::key_t* CSSPassedWaitingList::addWaiting(const CSS::HashedState& hashed,
                                                              const dbm::zoneref_t& zone, SymbolicState& orderState,
                                                              int32_t traceIndex, int32_t storeFlag) {
    CSS::node_t* node = store_->insertNewNode(hashed, zone, waitingId_, sizeof(key_t));
    // The key lives in the list part, so nodeOf reaches the entry by stepping back one header.
    key_t* key = new (node->listPart()) key_t{traceIndex, storeFlag};
    try {
        order_->put(&orderState, key);
    } catch (...) {
        store_->removeNode(node);  // keeps the block: its waiting flag is set
        CSS::freeNode(node);
        throw;
    }
    return key;
}

// Pre: state is the presented state of hashed.
void CSSPassedWaitingList::addWaitingZones(const CSS::HashedState& hashed, SymbolicState& state, int32_t storeFlag) {
    dbm::fed_t& federation = state.zone;
    federation.detach();
    // With one zone the state is queued as it is. With more, each zone gets a discrete clone
    // holding just that zone.
    if (federation.size() == 1) {
        // The state itself is exactly what the order may read for the entry.
        addWaiting(hashed, federation.firstZone(), state, state.tag, storeFlag);
        return;
    }
    for (const dbm::zoneref_t& zone : federation) {
        PooledState clone{state.cloneDiscrete()};
        clone.state->zone.assignZone(zone);
        addWaiting(hashed, zone, *clone.state, state.tag, storeFlag);
    }
}

bool CSSPassedWaitingList::passOn(Successor* successor) {
    if (sink_ == nullptr) {
        successor->state->release();
    } else {
        sink_->put(successor);
    }
    return true;
}

bool CSSPassedWaitingList::put(Successor* successor) {
    checkReady();
    SymbolicState* state = successor->state;
    try {
        if (isPruned(*state)) {
            state->release();
            return false;
        }
        const CSS::HashedState hashed = adapterFor(*state).hashed(*store_, *state);
        // Both lists relate and eliminate. Covered entries of either list are removed, and waiting
        // ones stay in the order with list id 0.
        if (store_->checkInclusion(hashed, state->zone, lists_, lists_) || state->zone.isEmpty()) {
            state->release();
            return false;
        }
        // The mark becomes the store flag that readState writes back.
        addWaitingZones(hashed, *state, state->mark);
    } catch (...) {
        state->release();
        throw;
    }
    return passOn(successor);
}

// --- handing out -----------------------------------------------------------------------------

bool CSSPassedWaitingList::get(SymbolicStateReference*& reference) {
    checkReady();
    // Fires once per bound. With a period of 2 the calls see 2, 1 and 0, so the third call prunes
    // and leaves -1.
    if (pruneCountdown_ >= 0 && pruneCountdown_-- == 0) pruneByCost();
    key_t* key = nullptr;
    while (order_->get(key)) {
        CSS::node_t* node = nodeOf(key);
        // Only an entry still in the waiting list is handed out; any other list id marks a stale
        // key.
        if (node->listId() == uint32_t(waitingId_)) {
            current_ = key;
            reference = this;
            return true;
        }
        CSS::releaseFromOrder(node);  // stale: covered or moved since it was queued
    }
    return false;
}

void CSSPassedWaitingList::readState(SymbolicState& state) {
    if (current_ == nullptr) throw Bug("CSSPassedWaitingList: readState without a current entry");
    adapterFor(state).read(*store_, current_, state);
    state.mark = current_->storeFlag;
    state.tag = current_->traceIndex;
}

// An entry that a successor covered while it was explored is out of the
// store already (list id 0, block kept for this call): it is only freed here.
void CSSPassedWaitingList::release(bool drop) {
    if (current_ == nullptr) throw Bug("CSSPassedWaitingList: release without a current entry");
    CSS::node_t* node = nodeOf(current_);
    current_ = nullptr;
    // A live entry is removed, or it gives back its meta variables and moves to passed.
    // releaseFromOrder then clears its flag, or frees a block already out of the store.
    if (node->listId() != 0) {
        if (drop) {
            store_->moveNode(node, 0);
        } else {
            store_->dropMeta(node->listPart());
            store_->moveNode(node, passedId_);
        }
    }
    CSS::releaseFromOrder(node);
}

// --- maintenance -----------------------------------------------------------------------------

void CSSPassedWaitingList::pruneByCost() {
    if (!store_ || cost_ == nullptr || costBound_ >= kNoBound || system_ == nullptr) return;
    PooledState scratch{system_->takeState()};
    SymbolicCSSState& adapter = adapterFor(*scratch.state);
    // The empty set means every list. The cursor moves on before moveNode may free the entry, and
    // removed waiting entries stay queued until get meets them.
    for (CSS::ListCursor cursor = store_->firstInLists(kEveryList); cursor.entry != nullptr;) {
        CSS::node_t* node = cursor.entry;
        store_->nextInLists(cursor);
        adapter.read(*store_, node->listPart(), *scratch.state);
        if (cost_(scratch.state) >= costBound_) store_->moveNode(node, 0);
    }
}

void CSSPassedWaitingList::clearStates() {
    if (current_ != nullptr) {
        CSS::releaseFromOrder(nodeOf(current_));
        current_ = nullptr;
    }
    // The current and queued keys are given back first, which clears waiting flags or frees
    // removed blocks. After that, moveLists frees the remaining entries.
    if (order_ != nullptr) {
        key_t* key = nullptr;
        while (order_->get(key)) CSS::releaseFromOrder(nodeOf(key));
    }
    if (store_) store_->moveLists(lists_, 0);
    costBound_ = kNoBound;
    pruneCountdown_ = -1;
}

uint32_t CSSPassedWaitingList::size() { return store_ ? uint32_t(store_->listCount(waitingId_)) : 0; }

uint32_t CSSPassedWaitingList::stateCount() {
    return store_ ? uint32_t(store_->listCount(waitingId_) + store_->listCount(passedId_)) : 0;
}

int32_t CSSPassedWaitingList::statistic(int32_t id) {
    switch (id) {
    // The ids match those registered in setProperty: 1 counts both lists, 2 only waiting.
    case 1: return int32_t(stateCount());
    case 2: return int32_t(size());
    default: unknownStatistic();
    }
}

// Every zone of the state becomes a waiting entry of its own, queued with the
// state's trace index and store flag 1, so that all of them are explored again.
void CSSPassedWaitingList::retractZones(SymbolicState& state) {
    checkReady();
    const CSS::HashedState hashed = adapterFor(state).hashed(*store_, state);
    CSS::MatchCursor match = store_->findMatch(hashed, lists_);
    // Without an entry nothing changes. Otherwise the entry is removed and, unless the federation
    // is empty, requeued zone by zone.
    if (match.entry == nullptr) return;
    store_->moveNode(match.entry, 0);
    if (state.zone.isEmpty()) return;
    addWaitingZones(hashed, state, 1);
}

void CSSPassedWaitingList::retractEntry(SymbolicState& state) {
    if (!store_) return;
    const CSS::HashedState hashed = adapterFor(state).hashed(*store_, state);
    CSS::MatchCursor match = store_->findMatch(hashed, lists_);
    if (match.entry != nullptr) store_->moveNode(match.entry, 0);
}

// --- enumeration -----------------------------------------------------------------------------

pipeline::Source<SymbolicStateReference*>* CSSPassedWaitingList::enumerate() {
    if (!store_) return nullptr;
    return new Enum(*store_, lists_);
}

// The cursor starts on the enumerator's own copy of the list set, whose address it keeps.
CSSPassedWaitingList::Enum::Enum(CSS& store, const CSS::ListSet& lists)
    : store_(&store), lists_(lists), cursor_(store.firstInLists(lists_)) {}

bool CSSPassedWaitingList::Enum::get(SymbolicStateReference*& reference) {
    if (cursor_.entry == nullptr) return false;
    // The cursor moves on first, while current_ stays on the entry being read.
    current_ = static_cast<key_t*>(cursor_.entry->listPart());
    store_->nextInLists(cursor_);
    reference = this;
    return true;
}

void CSSPassedWaitingList::Enum::readState(SymbolicState& state) {
    if (current_ == nullptr) throw Bug("CSSPassedWaitingList::Enum: readState before get");
    // The enumerator has its own adapter, made from the first state it fills.
    if (!adapter_) adapter_ = std::make_unique<SymbolicCSSState>(*state.getSystem());
    adapter_->read(*store_, current_, state);
    state.mark = current_->storeFlag;
    state.tag = current_->traceIndex;
}
