/*
 * Implements the passed/waiting list of the under-approximating search on top of the shared state
 * store and a bit table. put stores each zone of an incoming state as a waiting entry of this
 * list's own store list and queues an Element that carries the zone's bit. get pops Elements until
 * it finds one whose entry is still in the list and whose bit is clear, and makes it current.
 * readState and release then act on that current Element, and release sets its bit unless the
 * state is dropped. A store and an order must be set through properties before put or get, and
 * initialise must have allocated the table.
 */
#include "explore/bit_state_passed_waiting_list.h"

#include "explore/state_release.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"

// This is checked only where pointers are 8 bytes: the 4-byte bit index, the 4-byte word shared by
// the flag and the trace slot, and the 8-byte entry pointer make 16.
static_assert(sizeof(void*) != 8 || sizeof(CSSBitStateHashingPassedWaitingList::Element) == 16,
              "a waiting element stays two words");

CSSBitStateHashingPassedWaitingList::Element CSSBitStateHashingPassedWaitingList::Element::of(
    uint32_t bit, const SymbolicState& state, CSS::node_t* entry) {
    // A tag of -1 gives slot 0, meaning none, and a tag of 5 gives slot 6. Any tag below -1 also
    // gives 0, so readState hands it back as -1.
    const uint32_t slot = state.tag >= -1 ? static_cast<uint32_t>(state.tag) + 1 : 0;
    // Any nonzero mark is stored as 1.
    return Element{bit, state.mark != 0 ? 1u : 0u, slot, entry};
}

// Releases the current entry and every queued one, and moves this list's entries out of the store.
CSSBitStateHashingPassedWaitingList::~CSSBitStateHashingPassedWaitingList() { clearStates(); }

void CSSBitStateHashingPassedWaitingList::setProperty(const char* key, void* value) {
    namespace keys = pipeline::keys;
    // The base forwards the key first, so the order, which is a member, sees each key before this
    // list does.
    CompoundPassedWaitingList::setProperty(key, value);
    if (key == keys::kColorStateSet) {
        setStore(pipeline::read<keys::kColorStateSet>(value));
    } else if (key == keys::kStateOrder) {
        setOrder(pipeline::read<keys::kStateOrder>(value));
    } else if (key == keys::kPassedSize) {
        // Set this before initialise: a changed exponent frees the table, and only initialise
        // makes a new one.
        table_.setExponent(pipeline::read<keys::kPassedSize>(value));
    } else if (key == keys::kStatistics) {
        setCollector(pipeline::read<keys::kStatistics>(value));
        // Statistic id 1 is the load, which statistic answers with size().
        addStatistic(1, "Passed/Waiting set", "Load", "states");
    } else if (key == keys::kMinCost) {
        costBound_ = pipeline::read<keys::kMinCost>(value);
    } else if (key == keys::kPruning) {
        cost_ = pipeline::read<keys::kPruning>(value);
    }
}

void CSSBitStateHashingPassedWaitingList::setStore(CSS* store) {
    // The old store's entries are cleared only when an order exists, since clearStates drains the
    // order.
    if (store_ && order_ != nullptr) clearStates();
    store_ = store;
    lists_.clear();
    listId_ = 0;
    // The adapter is rebuilt lazily by adapterFor from the next state's system.
    adapter_.reset();
    if (store == nullptr) return;
    listId_ = store->newList();
    // The one-list set is used as both list sets of the inclusion check in put.
    lists_ = {listId_};
}

void CSSBitStateHashingPassedWaitingList::setOrder(int32_t kind) {
    if (store_ && order_ != nullptr) clearStates();
    // Elements are held by value. Registering the order as a member is what lets it receive the
    // forwarded properties.
    order_ = makeStateOrder<Element>(kind);
    if (order_ != nullptr) addMember(order_);
}

void CSSBitStateHashingPassedWaitingList::initialise() {
    CompoundPassedWaitingList::initialise();
    // The table is allocated after the members, and allocate does nothing when a table already
    // exists.
    table_.allocate();
}

void CSSBitStateHashingPassedWaitingList::checkReady() const {
    if (!store_) throw Bug("CSSBitStateHashingPassedWaitingList: used without a state store");
    if (order_ == nullptr) throw Bug("CSSBitStateHashingPassedWaitingList: used without a search order");
}

SymbolicCSSState& CSSBitStateHashingPassedWaitingList::adapterFor(SymbolicState& state) {
    // Made once from the first state's system and reused for every later state.
    if (!adapter_) adapter_ = std::make_unique<SymbolicCSSState>(*state.getSystem());
    return *adapter_;
}

bool CSSBitStateHashingPassedWaitingList::put(Successor* successor) {
    checkReady();
    SymbolicState* state = successor->state;
    try {
        // Pruning needs both a cost function and a bound. With a bound of 10, a cost of 10 is
        // pruned and a cost of 9 is kept.
        if (cost_ != nullptr && costBound_ < kNoBound && cost_(state) >= costBound_) {
            state->release();
            return false;
        }
        const CSS::HashedState hashed = adapterFor(*state).hashed(*store_, *state);
        // The state is dropped when a waiting entry of this list covers its zone, or when the zone
        // is empty.
        if (store_->checkInclusion(hashed, state->zone, lists_, lists_) || state->zone.isEmpty()) {
            state->release();
            return false;
        }
        // The discrete hash is computed once per state and seeds the bit of every zone.
        const uint32_t discrete = BitStateTable::discreteHash(*hashed.state, store_->variableCount());
        dbm::fed_t& federation = state->zone;
        federation.detach();
        // A state with one zone is queued as it is. Otherwise each zone is queued in its own
        // discrete clone that holds only that zone.
        const bool single = federation.size() == 1;
        for (const dbm::zoneref_t& zone : federation) {
            CSS::node_t* node = store_->insertNewNode(hashed, zone, listId_, 0);
            const Element element = Element::of(table_.indexOf(zone, discrete), *state, node);
            try {
                if (single) {
                    order_->put(state, element);
                } else {
                    PooledState clone{state->cloneDiscrete()};
                    clone.state->zone.assignZone(zone);
                    order_->put(clone.state, element);
                }
            } catch (...) {
                // The node just inserted is taken out and freed so that no entry lacks an order
                // element. Entries queued for earlier zones stay queued.
                store_->removeNode(node);
                CSS::freeNode(node);
                throw;
            }
        }
    } catch (...) {
        // Any failure releases the state before rethrowing, so the caller never keeps it.
        state->release();
        throw;
    }
    // Without a downstream sink the list releases the state itself. Otherwise the successor goes
    // on.
    if (sink_ == nullptr) {
        state->release();
    } else {
        sink_->put(successor);
    }
    return true;
}

bool CSSBitStateHashingPassedWaitingList::get(SymbolicStateReference*& reference) {
    checkReady();
    Element element{0, 0, 0, nullptr};
    // An element is skipped when its entry has left this list, for example by being moved to list
    // 0, or when its bit was set by an explored equal zone.
    while (order_->get(element)) {
        if (element.entry->listId() == uint32_t(listId_) && !table_.test(element.bit)) {
            current_ = element;
            // The list serves as its own reference: readState and release work on current_.
            reference = this;
            return true;
        }
        discard(element);
    }
    return false;
}

void CSSBitStateHashingPassedWaitingList::readState(SymbolicState& state) {
    if (current_.entry == nullptr) throw Bug("CSSBitStateHashingPassedWaitingList: readState without a current entry");
    adapterFor(state).read(*store_, current_.entry->listPart(), state);
    state.mark = static_cast<int32_t>(current_.storeFlag);
    // The trace index is the stored slot minus 1.
    state.tag = current_.traceIndex();
}

// An entry covered while it was explored is already out of the store (list
// id 0, block kept for this call): it is only freed here.
void CSSBitStateHashingPassedWaitingList::release(bool drop) {
    if (current_.entry == nullptr) throw Bug("CSSBitStateHashingPassedWaitingList: release without a current entry");
    CSS::node_t* node = current_.entry;
    current_.entry = nullptr;
    // With drop the bit stays clear, so an equal zone can still be explored later.
    if (!drop) table_.set(current_.bit);
    store_->moveNode(node, 0);
    CSS::releaseFromOrder(node);
}

// Releases the current entry, drains the order, moves every list to 0, clears all bits, and resets
// the bound, which leaves pruning off until MINCOST is read again.
void CSSBitStateHashingPassedWaitingList::clearStates() {
    if (current_.entry != nullptr) {
        CSS::releaseFromOrder(current_.entry);
        current_.entry = nullptr;
    }
    if (order_ != nullptr) {
        Element element{0, 0, 0, nullptr};
        while (order_->get(element)) discard(element);
    }
    if (store_) store_->moveLists(lists_, 0);
    table_.clearAll();
    costBound_ = kNoBound;
}

int32_t CSSBitStateHashingPassedWaitingList::statistic(int32_t id) {
    // Any id other than 1 goes to unknownStatistic.
    if (id != 1) unknownStatistic();
    return int32_t(size());
}
