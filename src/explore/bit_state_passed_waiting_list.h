// CSSBitStateHashingPassedWaitingList: the passed/waiting list of the
// under-approximating search.
//
// Representation: waiting states are entries of the shared state store (in
// one list of their own, without a list part) with inclusion checking among
// themselves; explored states are not kept: each explored zone sets one bit
// of a BitStateTable, and a waiting zone whose bit is set is skipped when its
// turn comes. The order holds Elements by value: the zone's bit index, the
// state's store flag, its trace index (SymbolicState::tag: the record of the
// trace store that produced it, which readState hands back, so that the
// successors of an explored state name their real predecessor; a tag below
// -1 names no record and is kept as -1) and the entry. The current element is the one handed
// out by get until release. Cost pruning: cost function and bound.
// Invariants: every entry of the list has its waiting flag set and exactly
// one order element; an element whose entry left the list, or whose bit got
// set, is skipped (and its entry unflagged or freed) by get. An entry skipped
// for its bit stays in the store and counts as waiting until clearStates.
// Owner: the checker that made it; states put in belong to the list.
#pragma once

#include "explore/bit_state_table.h"
#include "explore/css.h"
#include "explore/passed_waiting_list.h"
#include "explore/search_order.h"
#include "explore/statistics_collector.h"
#include "explore/symbolic_css_state.h"
#include "pipeline/property_values.h"

#include <cstdint>
#include <memory>

class CSSBitStateHashingPassedWaitingList : public CompoundPassedWaitingList,
                                            public AbstractStatisticsProvider,
                                            public SymbolicStateReference {
public:
    // 16 bytes on 64-bit machines: the store flag (0 or 1, the state's mark
    // tested against 0) and the trace index share one word.
    struct Element {
        uint32_t bit;
        uint32_t storeFlag : 1;
        uint32_t traceSlot : 31;  // the trace index + 1; 0 for none (-1)
        CSS::node_t* entry;

        static Element of(uint32_t bit, const SymbolicState& state, CSS::node_t* entry);
        int32_t traceIndex() const { return static_cast<int32_t>(traceSlot) - 1; }
    };
    using Order = StateOrder<Element>;

    static constexpr int32_t kNoBound = 0x3fffffff;

    static CSSBitStateHashingPassedWaitingList* create() { return new CSSBitStateHashingPassedWaitingList(); }
    ~CSSBitStateHashingPassedWaitingList() override;

    // Forwards to the members first, then "verifier:COLOR_STATE_SET",
    // "verifier:STATE_ORDER", "verifier:PASSEDSIZE", "verifier:STATISTICS",
    // "verifier:MINCOST", "verifier:PRUNING".
    void setProperty(const char* key, void* value) override;
    // Members first; then the bit table when there is none (std::bad_alloc).
    void initialise() override;

    // Pre: store and order set. Takes the state over: false and released when
    // pruned or covered by waiting entries; else every zone left is a waiting
    // entry queued with its bit, the successor went downstream, true.
    bool put(Successor* successor) override;
    // Pre: initialised. The next waiting element whose entry is still stored
    // and whose bit is clear, as the list's own reference; false when none.
    bool get(SymbolicStateReference*& reference) override;
    uint32_t size() override { return store_ ? uint32_t(store_->listCount(listId_)) : 0; }

    pipeline::Source<SymbolicStateReference*>* enumerate() override { return nullptr; }
    void clearStates() override;

    void readState(SymbolicState& state) override;
    // Sets the current zone's bit unless drop; the entry leaves the store.
    void release(bool drop) override;

    int32_t statistic(int32_t id) override;

    const BitStateTable& table() const { return table_; }
    CSS* getStore() const { return store_.get(); }

private:
    CSSBitStateHashingPassedWaitingList() = default;
    void checkReady() const;
    SymbolicCSSState& adapterFor(SymbolicState& state);
    void setStore(CSS* store);
    void setOrder(int32_t kind);
    // Frees or unflags the entry of an element taken out of the order.
    static void discard(const Element& element) { CSS::releaseFromOrder(element.entry); }

    base::ObjectRef<CSS> store_;
    BitStateTable table_;
    Order* order_ = nullptr;  // a member; null until "verifier:STATE_ORDER"
    Element current_{0, 0, 0, nullptr};
    int32_t costBound_ = kNoBound;
    pipeline::StateFunction cost_ = nullptr;
    int32_t listId_ = 0;
    CSS::ListSet lists_;
    std::unique_ptr<SymbolicCSSState> adapter_;
};
