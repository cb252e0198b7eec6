// CSSPassedWaitingList: the inclusion-checking passed/waiting list over the
// shared state store (CSS), and its enumeration.
//
// Representation: the store (counted) with two lists of its own, the waiting
// list and the passed list (list set = {passed id, waiting id}); a search
// order of pointers to the list part (key_t) of waiting entries, owned as a
// member; the current entry (the one handed out by get, until release); the
// adapter that presents SymbolicStates to the store (one word per process,
// made once per System); the System (not owned; scratch states for pruning);
// and cost pruning: cost function, cost bound (kNoBound: off), countdown of
// get calls until the next prune (-1: none) and the prune period.
//
// Invariants: every entry of the waiting list has its waiting flag set and
// exactly one order element; an order element whose entry left the waiting
// list meanwhile is stale: get frees or unflags its entry when it comes out.
// The current entry keeps its waiting flag until release, so that an entry
// covered while it is explored stays allocated (list id 0) until release
// frees it. The list is itself the one reference it hands out.
//
// Owner: the checker that made the list (through the filter registry). The
// states put into the list belong to it: they are passed downstream or
// released. Stored entries outlive clear (a later search walks them through
// enumerate) and go with clearStates, a new store or a new order.
#pragma once

#include "explore/css.h"
#include "explore/passed_waiting_list.h"
#include "explore/search_order.h"
#include "explore/statistics_collector.h"
#include "explore/symbolic_css_state.h"
#include "pipeline/property_values.h"

#include <cstdint>
#include <memory>

class CSSPassedWaitingList : public CompoundPassedWaitingList,
                             public AbstractStatisticsProvider,
                             public SymbolicStateReference {
public:
    // The list part of every entry this list makes.
    struct key_t {
        int32_t traceIndex;  // SymbolicState::tag of the stored state
        int32_t storeFlag;   // SymbolicState::mark: keep in the passed list
    };
    using Order = StateOrder<key_t*>;

    static constexpr int32_t kNoBound = 0x3fffffff;
    static constexpr int32_t kPrunePeriod = 1000;

    class Enum;

    static CSSPassedWaitingList* create() { return new CSSPassedWaitingList(); }
    ~CSSPassedWaitingList() override;

    // "verifier:COLOR_STATE_SET", "verifier:STATE_ORDER", "verifier:MINCOST",
    // "verifier:PRUNING", "verifier:SYSTEM", "verifier:STATISTICS"; then every
    // key goes to the members (the orders).
    void setProperty(const char* key, void* value) override;

    // Pre: a store and an order are set (Bug otherwise). Takes the state of
    // successor over. Post: false and the state released when it is pruned or
    // covered; else every zone that stored entries do not cover is a new
    // waiting entry, stored entries it covers are gone, the successor went
    // downstream and the answer is true.
    bool put(Successor* successor) override;
    // The next waiting entry in the order as the list's own reference; false
    // when none is left. Runs a due cost pruning first.
    bool get(SymbolicStateReference*& reference) override;
    uint32_t size() override;

    pipeline::Source<SymbolicStateReference*>* enumerate() override;
    void clearStates() override;
    uint32_t stateCount() override;
    void retractZones(SymbolicState& state) override;
    void retractEntry(SymbolicState& state) override;

    // --- the reference to the current entry ------------------------------------------------
    void readState(SymbolicState& state) override;
    void release(bool drop) override;

    // --- statistics: 1 stored states, 2 waiting states ---------------------------------------
    int32_t statistic(int32_t id) override;

    // Removes every stored entry, of any list of the store, whose cost reaches
    // the bound.
    void pruneByCost();

    CSS* getStore() const { return store_.get(); }
    Order* getOrder() const { return order_; }
    int32_t getPassedId() const { return passedId_; }
    int32_t getWaitingId() const { return waitingId_; }
    int32_t getCostBound() const { return costBound_; }
    int32_t getPruneCountdown() const { return pruneCountdown_; }

protected:
    CSSPassedWaitingList() = default;

    // The store, order and adapter that put and get need; Bug when missing.
    void checkReady() const;
    SymbolicCSSState& adapterFor(SymbolicState& state);
    // A new waiting entry for zone of the presented state, queued in the order;
    // orderState is what the order may read for it.
    key_t* addWaiting(const CSS::HashedState& hashed, const dbm::zoneref_t& zone, SymbolicState& orderState,
                      int32_t traceIndex, int32_t storeFlag);
    // Queues a waiting entry for every zone of state (its federation unshared).
    void addWaitingZones(const CSS::HashedState& hashed, SymbolicState& state, int32_t storeFlag);
    bool passOn(Successor* successor);
    bool isPruned(SymbolicState& state) const;

    base::ObjectRef<CSS> store_;
    Order* order_ = nullptr;  // a member; null until "verifier:STATE_ORDER"
    key_t* current_ = nullptr;
    CSS::ListSet lists_;
    int32_t passedId_ = 0;
    int32_t waitingId_ = 0;
    System* system_ = nullptr;
    std::unique_ptr<SymbolicCSSState> adapter_;
    pipeline::StateFunction cost_ = nullptr;
    int32_t pruneCountdown_ = -1;
    int32_t costBound_ = kNoBound;
    int32_t prunePeriod_ = kPrunePeriod;

private:
    void setStore(CSS* store);
    void setOrder(int32_t kind);
    void setSystem(System* system);
};

// A walk over the passed and waiting entries of one list (in table order).
// Its reference stands for the entry the last get handed out; release does
// nothing. Valid while the list lives and its store gains or loses no entry.
class CSSPassedWaitingList::Enum : public pipeline::Source<SymbolicStateReference*>, public SymbolicStateReference {
public:
    Enum(CSS& store, const CSS::ListSet& lists);
    bool get(SymbolicStateReference*& reference) override;
    void readState(SymbolicState& state) override;
    void release(bool) override {}

private:
    base::ObjectRef<CSS> store_;
    CSS::ListSet lists_;  // the cursor points at this copy
    CSS::ListCursor cursor_;
    key_t* current_ = nullptr;
    std::unique_ptr<SymbolicCSSState> adapter_;  // made for the first state read
};
