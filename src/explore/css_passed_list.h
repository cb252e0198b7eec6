// CSSPassedList and CHPassedList: passed lists over the shared state store.
//
// Representation: the store (counted, from "verifier:COLOR_STATE_SET"), the
// relate set {own list id} once a store is set, the eliminate set (always
// empty: put never removes remembered entries) and the own list id. Entries
// have no list part and never sit in an order, so their waiting flag is
// cleared as soon as they are made. The adapter that presents states to the
// store is made with the first state.
// CHPassedList keeps at most one entry per discrete state, the convex hull of
// everything inserted for it (an over-approximation).
// Owner: the depth-first checker that made it; the store is shared with the
// other lists of the search configuration.
#pragma once

#include "explore/css.h"
#include "explore/passed_list.h"
#include "explore/symbolic_css_state.h"

#include <memory>

class CSSPassedList : public PassedList {
public:
    static CSSPassedList* create() { return new CSSPassedList(); }
    ~CSSPassedList() override;

    // "verifier:COLOR_STATE_SET": clearAll, then the new store with a list of
    // its own. Other keys are ignored.
    void setProperty(const char* key, void* value) override;

    // Pre: a store is set (Bug otherwise). False and the state released when
    // remembered entries cover it; else the successor goes on with the zones
    // they do not cover.
    bool put(Successor* successor) override;
    void clearAll() override;
    // Pre: a store is set. Remembers the zones of state that remembered
    // entries do not cover, and forgets the entries that state covers.
    void insert(SymbolicState* state) override;

    CSS* getStore() const { return store_.get(); }
    int32_t getListId() const { return listId_; }
    uint32_t count() const { return store_ ? uint32_t(store_->listCount(listId_)) : 0; }

protected:
    CSSPassedList() = default;
    void checkReady() const;
    CSS::HashedState hashed(SymbolicState& state);
    // A new entry of the own list for zone, out of every order.
    void remember(const CSS::HashedState& hashed, const dbm::zoneref_t& zone);

    base::ObjectRef<CSS> store_;
    CSS::ListSet relate_;
    const CSS::ListSet eliminate_{};
    int32_t listId_ = 0;
    std::unique_ptr<SymbolicCSSState> adapter_;
};

class CHPassedList : public CSSPassedList {
public:
    static CHPassedList* create() { return new CHPassedList(); }

    // Pre: a store is set. False and the state released when the entry of its
    // discrete part covers it; else passed on, with its federation joined into
    // the hull of its zones and the entry's when they overlap neither way.
    bool put(Successor* successor) override;
    // Pre: a store is set. The entry of state's discrete part becomes the hull
    // of itself and state's zones (nothing when it covers them).
    void insert(SymbolicState* state) override;

private:
    CHPassedList() = default;
};
