// Sweep-line passed/waiting lists: states grouped into layers by the values
// of the model's progress measures, explored layer after layer; the ordinary
// states of a layer are deleted once the exploration front has left it.
//
// Representation: the progress expressions of the System (one per measure:
// the measure, or a ProgressExpression when it is guarded); a list of layers,
// each with its progress vector, its own order (an empty clone of the
// template order), an ordinary and a persistent list id of the shared store
// and the list set {persistent id, ordinary id}; the current layer (the
// front); the current entry (handed out by get until release); cost pruning
// (function and bound); a scratch progress vector (no allocation per state).
// Invariants: every stored entry lies in the ordinary or the persistent list
// of exactly one layer, and the elements of a layer's order point at entries
// of that layer (or at blocks removed meanwhile, list id 0, which the scan
// frees). The first layer (minimal vector) is never destroyed by the sweep.
// A state whose layer does not dominate the front's (a regress, or beside
// the front) is persistent and survives the front; when the front has passed
// the last layer the sweep starts over from the first one.
// Owner: the checker that made it; states put in belong to the list; the
// store is shared with the search configuration.
#pragma once

#include "explore/css.h"
#include "explore/passed_waiting_list.h"
#include "explore/search_order.h"
#include "explore/statistics_collector.h"
#include "explore/symbolic_css_state.h"
#include "pipeline/property_values.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

using ProgressVector = std::vector<int32_t>;

// u[i] >= v[i] for every i (signed). Pre: equal lengths.
bool dominates(const ProgressVector& u, const ProgressVector& v);
// Some component differs. Pre: equal lengths.
bool differs(const ProgressVector& u, const ProgressVector& v);

class CSSSweepLinePassedWaitingList : public PassedWaitingList,
                                      public AbstractStatisticsProvider,
                                      public SymbolicStateReference {
public:
    struct key_t {
        int32_t traceIndex;
        int32_t storeFlag;
    };
    using Order = StateOrder<key_t*>;

    struct Layer {
        ProgressVector vector;
        std::unique_ptr<Order> order;
        int32_t ordinaryId;
        int32_t persistentId;
        CSS::ListSet lists;     // {persistentId, ordinaryId}; cursors point here
        CSS::ListSet ordinary;  // {ordinaryId}: deleted when the front leaves
    };
    using Layers = std::list<Layer>;

    static constexpr int32_t kNoBound = 0x3fffffff;
    static constexpr int32_t kLeastProgress = -0x3fffffff;

    static CSSSweepLinePassedWaitingList* create() { return new CSSSweepLinePassedWaitingList(); }
    ~CSSSweepLinePassedWaitingList() override;

    // Passes the key to the template order and every layer's order, then
    // "verifier:SYSTEM", "verifier:COLOR_STATE_SET", "verifier:STATE_ORDER",
    // "verifier:STATISTICS", "verifier:MINCOST", "verifier:PRUNING".
    void setProperty(const char* key, void* value) override;
    // Both empty the list (a first layer when store and template order are
    // set), then go on to every layer's order.
    void initialise() override;
    void clear() override;

    // Pre: initialised with a store and an order (Bug otherwise). Takes the
    // state over: false and released when pruned or covered in its layer;
    // else its zones are waiting entries of its layer (persistent when the
    // layer is behind or beside the front, or when it replaces a persistent
    // entry), the successor went downstream, true.
    bool put(Successor* successor) override;
    // The next waiting entry from the front on, moving the front (and
    // deleting the ordinary entries of the layers it leaves); at the end of
    // the layers one more sweep from the first. False when nothing waits.
    bool get(SymbolicStateReference*& reference) override;
    uint32_t size() override;

    pipeline::Source<SymbolicStateReference*>* enumerate() override { return nullptr; }
    void clearStates() override;

    void readState(SymbolicState& state) override;
    // drop removes an ordinary entry of the front layer at once; otherwise
    // the entry stays until the front leaves its layer.
    void release(bool drop) override;

    // 1: stored states of every layer; 2: waiting states.
    int32_t statistic(int32_t id) override;

    const Layers& layers() const { return layers_; }
    // The front; layers().end() when the last sweep ran off the end.
    Layers::const_iterator front() const { return current_; }
    size_t progressCount() const { return progress_.size(); }
    CSS* getStore() const { return store_.get(); }

protected:
    CSSSweepLinePassedWaitingList() = default;

    void checkReady() const;
    SymbolicCSSState& adapterFor(SymbolicState& state);
    bool isPruned(SymbolicState& state) const;
    // The layer of state (made when missing). Post: scratch_ holds its vector.
    Layers::iterator layerFor(SymbolicState& state);
    Layers::iterator makeLayer(Layers::iterator before, const ProgressVector& vector);
    void destroyLayer(Layers::iterator layer);
    // A new entry of list id for zone, queued in layer's order (orderState is
    // what the order may read).
    void addEntry(Layer& layer, const CSS::HashedState& hashed, const dbm::zoneref_t& zone, int32_t listId,
                  SymbolicState& orderState, int32_t traceIndex, int32_t storeFlag);
    bool passOn(Successor* successor);

    base::ObjectRef<CSS> store_;
    std::unique_ptr<Order> template_;
    std::vector<ExpressionRef> progress_;
    Layers layers_;
    Layers::iterator current_ = layers_.end();
    key_t* currentEntry_ = nullptr;
    int32_t costBound_ = kNoBound;
    pipeline::StateFunction cost_ = nullptr;
    ProgressVector scratch_;
    std::unique_ptr<SymbolicCSSState> adapter_;

private:
    bool scan(SymbolicStateReference*& reference);
    void destroyLayers();
};

// The convex-hull variant: one entry per discrete state in a layer, the hull
// of every zone met for it.
class CHSweepLinePassedWaitingList : public CSSSweepLinePassedWaitingList {
public:
    static CHSweepLinePassedWaitingList* create() { return new CHSweepLinePassedWaitingList(); }
    bool put(Successor* successor) override;

private:
    CHSweepLinePassedWaitingList() = default;
};
