/*
 * Stores the states of a sweep-line search in layers keyed by progress vector, the values of the
 * system's progress measures on a state; each layer owns an order cloned from the state-order
 * template and a persistent and an ordinary list in the store. put finds or inserts the state's
 * layer, settles it against matching stored entries and stores each zone as a node whose list part
 * holds the order's key. get hands entries out from the current layer onward, sweeping each spent
 * layer's ordinary list into list 0, and wraps to the first layer at the end. A store, a state
 * order and then initialise or clear must precede put and get.
 */
#include "explore/sweep_line_passed_waiting_list.h"

#include "explore/progress_expression.h"
#include "explore/state_release.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"

#include <new>

namespace {

// The order key is placement-built in the node's list part, so the node is recovered from the
// key's address.
CSS::node_t* nodeOf(CSSSweepLinePassedWaitingList::key_t* key) { return CSS::node_t::ofListPart(key); }

}  // namespace

// Componentwise u >= v over u's length, so equal vectors dominate each other; e.g. (2,3) dominates
// (2,1) but not the reverse.
bool dominates(const ProgressVector& u, const ProgressVector& v) {
    for (size_t i = 0; i < u.size(); ++i) {
        if (u[i] < v[i]) return false;
    }
    return true;
}

bool differs(const ProgressVector& u, const ProgressVector& v) {
    for (size_t i = 0; i < u.size(); ++i) {
        if (u[i] != v[i]) return true;
    }
    return false;
}

CSSSweepLinePassedWaitingList::~CSSSweepLinePassedWaitingList() { destroyLayers(); }

// --- configuration ---------------------------------------------------------------------------

void CSSSweepLinePassedWaitingList::setProperty(const char* key, void* value) {
    namespace keys = pipeline::keys;
    // Every key reaches the template and each layer's order before this list reads it.
    if (template_) template_->setProperty(key, value);
    for (Layer& layer : layers_) layer.order->setProperty(key, value);
    if (key == keys::kSystem) {
        progress_.clear();
        // Without a system there are no measures, so every state gets the empty vector and shares
        // one layer.
        if (System* system = pipeline::read<keys::kSystem>(value)) {
            for (const ProgressMeasure& measure : system->progressMeasures) {
                progress_.push_back(progressExpressionOf(measure));
            }
        }
        scratch_.assign(progress_.size(), kLeastProgress);
        // Layer vectors have one component per measure: existing layers go.
        if (!layers_.empty()) clearStates();
    } else if (key == keys::kColorStateSet) {
        // The layers hold list ids of the old store: they go with it (the
        // next initialise makes the first layer in the new one).
        CSS* store = pipeline::read<keys::kColorStateSet>(value);
        // Only a different store drops the layers; the adapter is rebuilt in any case, lazily,
        // from the next state's system.
        if (store != store_.get()) {
            destroyLayers();
            store_ = store;
        }
        adapter_.reset();
    } else if (key == keys::kStateOrder) {
        // Existing layers keep the orders cloned from the previous template; only layers made from
        // now on use this one.
        template_.reset(makeStateOrder<key_t*>(pipeline::read<keys::kStateOrder>(value)));
    } else if (key == keys::kStatistics) {
        setCollector(pipeline::read<keys::kStatistics>(value));
        addStatistic(1, "Passed/Waiting set", "Size", "states");
        addStatistic(2, "Passed/Waiting set", "Load", "states");
    } else if (key == keys::kMinCost) {
        costBound_ = pipeline::read<keys::kMinCost>(value);
    } else if (key == keys::kPruning) {
        cost_ = pipeline::read<keys::kPruning>(value);
    }
}

void CSSSweepLinePassedWaitingList::initialise() {
    clearStates();
    for (Layer& layer : layers_) layer.order->initialise();
}

void CSSSweepLinePassedWaitingList::clear() {
    clearStates();
    for (Layer& layer : layers_) layer.order->clear();
}

void CSSSweepLinePassedWaitingList::checkReady() const {
    if (!store_) throw Bug("Sweep-line passed/waiting list used without a state store");
    if (layers_.empty()) throw Bug("Sweep-line passed/waiting list used before initialise or without an order");
}

SymbolicCSSState& CSSSweepLinePassedWaitingList::adapterFor(SymbolicState& state) {
    if (!adapter_) adapter_ = std::make_unique<SymbolicCSSState>(*state.getSystem());
    return *adapter_;
}

// --- layers ----------------------------------------------------------------------------------

CSSSweepLinePassedWaitingList::Layers::iterator CSSSweepLinePassedWaitingList::makeLayer(Layers::iterator before,
                                                                                         const ProgressVector& v) {
    std::unique_ptr<Order> order(template_->cloneEmpty());
    // Each layer gets two new store lists: persistent entries survive the sweep, ordinary ones go
    // to list 0 once the layer is passed.
    const int32_t persistent = store_->newList();
    const int32_t ordinary = store_->newList();
    return layers_.insert(before, Layer{v, std::move(order), ordinary, persistent, {persistent, ordinary}, {ordinary}});
}

// Pre: layer is not the current layer unless the caller moves the front.
void CSSSweepLinePassedWaitingList::destroyLayer(Layers::iterator layer) {
    key_t* key = nullptr;
    while (layer->order->get(key)) CSS::releaseFromOrder(nodeOf(key));
    store_->moveLists(layer->lists, 0);
    layers_.erase(layer);
}

void CSSSweepLinePassedWaitingList::destroyLayers() {
    // An entry handed out by get and not yet released is given back first, so no node is left
    // held.
    if (currentEntry_ != nullptr) {
        CSS::releaseFromOrder(nodeOf(currentEntry_));
        currentEntry_ = nullptr;
    }
    while (!layers_.empty()) destroyLayer(layers_.begin());
    current_ = layers_.end();
}

void CSSSweepLinePassedWaitingList::clearStates() {
    destroyLayers();
    // A layer of least progress becomes current only when a store and a template are set;
    // otherwise none exists and checkReady fails.
    costBound_ = kNoBound;
    if (!store_ || !template_) return;
    scratch_.assign(progress_.size(), kLeastProgress);
    current_ = makeLayer(layers_.end(), scratch_);
}

CSSSweepLinePassedWaitingList::Layers::iterator CSSSweepLinePassedWaitingList::layerFor(SymbolicState& state) {
    for (size_t i = 0; i < progress_.size(); ++i) scratch_[i] = progress_[i]->evaluate(state);
    const bool ahead = current_ != layers_.end() && dominates(scratch_, current_->vector);
    // A vector dominating the current layer's is sought from current onward, any other from the
    // first layer up to current; a new layer goes before the first one in that range dominating
    // it. E.g. layers (0),(1),(3), current (1), state (2): the search stops at (3), which differs,
    // so (2) is inserted before it.
    Layers::iterator p = ahead ? current_ : layers_.begin();
    const Layers::iterator end = ahead ? layers_.end() : current_;
    while (p != end && !dominates(p->vector, scratch_)) ++p;
    if (p != layers_.end() && !differs(p->vector, scratch_)) return p;
    return makeLayer(p, scratch_);
}

// --- storing ---------------------------------------------------------------------------------

bool CSSSweepLinePassedWaitingList::isPruned(SymbolicState& state) const {
    // Pruning needs both a cost function and a bound below kNoBound; with bound 10 a cost of 10 is
    // pruned and 9 kept.
    return cost_ != nullptr && costBound_ < kNoBound && cost_(&state) >= costBound_;
}

void CSSSweepLinePassedWaitingList::addEntry(Layer& layer, const CSS::HashedState& hashed, const dbm::zoneref_t& zone,
                                             int32_t listId, SymbolicState& orderState, int32_t traceIndex,
                                             int32_t storeFlag) {
    // If the order refuses the key, the node is unlinked and freed so the store and the order stay
    // in step.
    CSS::node_t* node = store_->insertNewNode(hashed, zone, listId, sizeof(key_t));
    key_t* key = new (node->listPart()) key_t{traceIndex, storeFlag};
    try {
        layer.order->put(&orderState, key);
    } catch (...) {
        store_->removeNode(node);
        CSS::freeNode(node);
        throw;
    }
}

bool CSSSweepLinePassedWaitingList::passOn(Successor* successor) {
    // Without a sink the successor's state is released here; the answer is true either way,
    // ignoring the sink's.
    if (sink_ == nullptr) {
        successor->state->release();
    } else {
        sink_->put(successor);
    }
    return true;
}

bool CSSSweepLinePassedWaitingList::put(Successor* successor) {
    checkReady();
    SymbolicState* state = successor->state;
    try {
        if (isPruned(*state) || state->zone.isEmpty()) {
            state->release();
            return false;
        }
        const Layers::iterator layer = layerFor(*state);
        // A layer that does not dominate the current one is behind the sweep, so its new entries
        // go to the persistent list and are not swept.
        bool behind = current_ == layers_.end() || !dominates(layer->vector, current_->vector);
        const CSS::HashedState hashed = adapterFor(*state).hashed(*store_, *state);
        for (CSS::MatchCursor match = store_->findMatch(hashed, layer->lists); match.entry != nullptr;) {
            CSS::node_t* entry = match.entry;
            store_->nextMatch(match);
            // Result 1 moves the stored entry to list 0 and the new entry inherits persistence
            // from it; result 2 drops the new state; other results keep both.
            switch (store_->relateAndEliminate(state->zone, hashed.state->key, entry)) {
            case 1:
                if (entry->listId() == uint32_t(layer->persistentId)) behind = true;
                store_->moveNode(entry, 0);
                break;
            case 2: state->release(); return false;
            default: break;
            }
        }
        const int32_t listId = behind ? layer->persistentId : layer->ordinaryId;
        dbm::fed_t& federation = state->zone;
        federation.detach();
        // A multi-zone federation is stored one zone per entry, each put in the order through a
        // discrete clone holding only that zone, released at the end of its iteration.
        if (federation.size() == 1) {
            addEntry(*layer, hashed, federation.firstZone(), listId, *state, state->tag, state->mark);
        } else {
            for (const dbm::zoneref_t& zone : federation) {
                PooledState clone{state->cloneDiscrete()};
                clone.state->zone.assignZone(zone);
                addEntry(*layer, hashed, zone, listId, *clone.state, state->tag, state->mark);
            }
        }
    } catch (...) {
        state->release();
        throw;
    }
    return passOn(successor);
}

bool CHSweepLinePassedWaitingList::put(Successor* successor) {
    checkReady();
    SymbolicState* state = successor->state;
    try {
        // Collapsed to one hull zone first, so exactly one entry is stored.
        state->zone.collapseToHull();
        if (isPruned(*state) || state->zone.isEmpty()) {
            state->release();
            return false;
        }
        const Layers::iterator layer = layerFor(*state);
        bool behind = current_ == layers_.end() || !dominates(layer->vector, current_->vector);
        const CSS::HashedState hashed = adapterFor(*state).hashed(*store_, *state);
        for (CSS::MatchCursor match = store_->findMatch(hashed, layer->lists); match.entry != nullptr;) {
            CSS::node_t* entry = match.entry;
            store_->nextMatch(match);
            const bool persistent = entry->listId() == uint32_t(layer->persistentId);
            switch (store_->relateAndEliminate(state->zone, hashed.state->key, entry)) {
            // Result 0 widens the new hull by the stored entry's zone and moves the entry to list
            // 0, result 1 only moves it, any other result drops the new state.
            case 0:
                behind = behind || persistent;
                store_->hullWithNode(state->zone, entry->listPart());
                store_->moveNode(entry, 0);
                break;
            case 1:
                behind = behind || persistent;
                store_->moveNode(entry, 0);
                break;
            default: state->release(); return false;
            }
        }
        const int32_t listId = behind ? layer->persistentId : layer->ordinaryId;
        addEntry(*layer, hashed, state->zone.firstZone(), listId, *state, state->tag, state->mark);
    } catch (...) {
        state->release();
        throw;
    }
    return passOn(successor);
}

// --- handing out -----------------------------------------------------------------------------

bool CSSSweepLinePassedWaitingList::scan(SymbolicStateReference*& reference) {
    while (current_ != layers_.end()) {
        key_t* key = nullptr;
        while (current_->order->get(key)) {
            CSS::node_t* node = nodeOf(key);
            // Entries moved to list 0 since they were queued are freed here and skipped.
            if (node->listId() == 0) {
                CSS::freeNode(node);
                continue;
            }
            currentEntry_ = key;
            reference = this;
            return true;
        }
        // The layer's order is spent: its ordinary entries go to list 0, and it is erased unless
        // it is the first layer or still holds persistent entries.
        store_->moveLists(current_->ordinary, 0);
        const Layers::iterator left = current_++;
        if (left != layers_.begin() && store_->listCount(left->persistentId) == 0) destroyLayer(left);
    }
    return false;
}

bool CSSSweepLinePassedWaitingList::get(SymbolicStateReference*& reference) {
    checkReady();
    if (scan(reference)) return true;
    // Layers inserted behind the current one may have gained states, so one more pass starts at
    // the first layer; false means that whole pass found nothing.
    current_ = layers_.begin();
    return scan(reference);
}

uint32_t CSSSweepLinePassedWaitingList::size() {
    uint32_t total = 0;
    // Counts every key still in an order, including entries in list 0 that scan has not yet freed.
    for (Layer& layer : layers_) total += uint32_t(layer.order->size());
    return total;
}

void CSSSweepLinePassedWaitingList::readState(SymbolicState& state) {
    if (currentEntry_ == nullptr) throw Bug("Sweep-line passed/waiting list: readState without a current entry");
    adapterFor(state).read(*store_, currentEntry_, state);
    state.mark = currentEntry_->storeFlag;
    state.tag = currentEntry_->traceIndex;
}

void CSSSweepLinePassedWaitingList::release(bool drop) {
    if (currentEntry_ == nullptr) throw Bug("Sweep-line passed/waiting list: release without a current entry");
    CSS::node_t* node = nodeOf(currentEntry_);
    currentEntry_ = nullptr;
    // Only a dropped entry of the current layer's ordinary list moves to list 0; persistent
    // entries stay whatever drop says.
    if (drop && current_ != layers_.end() && node->listId() == uint32_t(current_->ordinaryId)) {
        store_->moveNode(node, 0);
    }
    CSS::releaseFromOrder(node);
}

int32_t CSSSweepLinePassedWaitingList::statistic(int32_t id) {
    switch (id) {
    case 1: {
        int32_t total = 0;
        for (const Layer& layer : layers_) {
            // Statistic 1 counts entries in both lists of every layer; statistic 2 counts keys
            // queued in the orders.
            total += store_->listCount(layer.ordinaryId) + store_->listCount(layer.persistentId);
        }
        return total;
    }
    case 2: return int32_t(size());
    default: unknownStatistic();
    }
}
