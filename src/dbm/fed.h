// Federations: finite unions of zones of one dimension.
//
// A fed_t is one word, the address of a FedHeader. The header is shared by
// every handle that copied it (reference count) and carries the dimension and
// a singly linked list of FedNode, each holding one zoneref_t. Copying a
// handle shares the header; every change first detaches (copy-on-write): a
// shared header is left to the other holders and the handle gets a private
// header whose list holds the same zones in reverse order. Zones are shared
// between lists through their matrix blocks' reference counts, so a detach
// never copies a matrix. Even the empty federation has a header: it still has
// a dimension.
//
// Invariants of a list: count equals its length; the list is null exactly
// when count is 0; every zone is non-empty, closed and of the header's
// dimension. Headers and nodes come from chunked pools with free lists and are
// never given back to the memory allocator; a node on the free list holds the
// empty zone of dimension 1 (word 3).
//
// List order is visible (zones are printed and valuations picked in list
// order): a detach reverses the list, addZone/addAll put new zones at the
// front, in-place changes and erasures keep the order of the other zones.
#pragma once

#include <cstdint>
#include <string>

#include "dbm/bound.h"
#include "dbm/chunk_pool.h"
#include "dbm/zoneref.h"

namespace dbm {

class ClockAccessor;

// Header with reference count 1 from the header pool. Throws std::bad_alloc
// when the pool cannot grow.
FedHeader* newFedHeader(uint32_t dimension, uint32_t count, FedNode* list);
// Frees the header's list and puts the header back into its pool.
void freeFedHeader(FedHeader* header);
// Releases every zone of the list and puts its nodes back into the pool.
void freeFedList(FedNode* first);
// Puts copies of the source nodes (sharing their zones) in reverse order in
// front of dest and returns the new first node. On std::bad_alloc nothing is
// left allocated and dest is unchanged.
FedNode* copyFedList(const FedNode* source, FedNode* dest);

class fed_t {
public:
    // The empty federation of dimension n.
    explicit fed_t(uint32_t n = 1);
    // The federation of z alone (the empty one of z's dimension when z is empty).
    explicit fed_t(const zoneref_t& z);
    fed_t(const fed_t& other) : h_(other.h_) { ++h_->refCount; }
    fed_t& operator=(const fed_t& other);
    ~fed_t() { release(h_); }

    uint32_t size() const { return h_->count; }
    bool isEmpty() const { return h_->list == nullptr; }
    uint32_t getDimension() const { return h_->dimension; }
    const FedHeader* header() const { return h_; }
    bool sharesHeaderWith(const fed_t& other) const { return h_ == other.h_; }

    // Copy-on-write: afterwards this handle is the header's only holder.
    // Returns the (private) header for in-place walks.
    FedHeader* detach() {
        if (h_->refCount > 1) detachShared();
        return h_;
    }

    // Read walk in list order; the zones must not be changed through it.
    class const_iterator {
    public:
        explicit const_iterator(const FedNode* n) : node_(n) {}
        const zoneref_t& operator*() const { return node_->zone; }
        const zoneref_t* operator->() const { return &node_->zone; }
        const_iterator& operator++() {
            node_ = node_->next;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return node_ == o.node_; }
        bool operator!=(const const_iterator& o) const { return node_ != o.node_; }
    private:
        const FedNode* node_;
    };
    const_iterator begin() const { return const_iterator(h_->list); }
    const_iterator end() const { return const_iterator(nullptr); }
    // Pre: not empty.
    const zoneref_t& firstZone() const { return h_->list->zone; }

    // Write walk in list order over a detached federation. erase() drops the
    // current node (zone released, node to the pool, count - 1) and moves on.
    class WriteWalk {
    public:
        explicit WriteWalk(fed_t& f) : header_(f.detach()), link_(&header_->list) {}
        bool atEnd() const { return *link_ == nullptr; }
        zoneref_t& zone() const { return (*link_)->zone; }
        FedNode* node() const { return *link_; }
        void next() { link_ = &(*link_)->next; }
        void erase();
    private:
        FedHeader* header_;
        FedNode** link_;
    };

    // --- storage and union ---------------------------------------------------
    void clearToDimension(uint32_t n);
    void makeEmpty();
    void assignZone(const zoneref_t& z);
    void resetToOrigin();
    void resetToUnconstrained();
    void addZone(const zoneref_t& z);
    void addAll(const fed_t& other);
    void collapseToHull();
    std::string formatConstraints(const ClockAccessor* accessor, bool all) const;
    // Detaches, erases the zones included in m (n the dimension) and returns
    // true when no zone includes m.
    bool makeRoomFor(const EncodedBound* m);

    // --- subtraction ---------------------------------------------------------
    // This becomes this minus q / z / other. Pre: q closed, non-empty and of
    // this dimension (it may be a matrix of one of this list's blocks); z and
    // other of this dimension. Post: zones that q did not touch come out in
    // reverse order, the pieces of cut zones absorb against the result
    // gathered so far; nothing is merged.
    void subtractMatrix(const EncodedBound* q);
    void subtractZone(const zoneref_t& z);
    void subtractAll(const fed_t& other);

    // --- intersection, reduction, inclusion ----------------------------------
    // This becomes the intersection with other (same dimension), reduced by
    // absorbAndMerge in mode 0.
    void meetWith(const fed_t& other);
    // Removes included zones and merges pairs whose union is convex, comparing
    // each zone from position start on with the zones before it. Mode 0 merges
    // when the hull minus one zone lies in the other; mode 1 also when every
    // remaining piece lies in one further zone of the federation.
    void absorbAndMerge(uint32_t start, int mode);
    // Exact: every valuation of this lies in other. Pre: same dimension.
    bool isIncludedIn(const fed_t& other) const;
    // Sufficient zone-by-zone test: Subset bit when every zone of this lies in
    // one zone of other, Superset bit the other way round; Different when the
    // dimensions differ.
    Relation compareZoneWise(const fed_t& other) const;
    // Subset bit: every zone lies in m; Superset bit: some zone includes m.
    Relation relationWithMatrix(const EncodedBound* m) const;
    bool isWithinZone(const zoneref_t& z) const;
    bool someZoneContains(const zoneref_t& z) const;
    bool isWithinMatrix(const EncodedBound* m, uint32_t n) const;
    // Exact: some zone of this and some zone of other share a valuation. True
    // for two handles of one federation (even an empty one). Pre: same dimension.
    bool overlaps(const fed_t& other) const;

    // --- transformations ------------------------------------------------------
    // Each detaches and changes every zone in place, keeping the list order.
    // The restrict operations erase the zones they empty and return whether
    // a zone is left. Pre: clock indices below the dimension.
    void toFuture();
    void toFutureExcept(const uint32_t* stopped);
    void toPast();
    void toPastExcept(const uint32_t* stopped);
    void releaseClock(uint32_t k);
    void assignClock(uint32_t k, int32_t value);
    void copyClock(uint32_t a, uint32_t b);
    void exchangeClocks(uint32_t a, uint32_t b);
    bool restrictClockValue(uint32_t k, int32_t value);
    bool restrictBound(uint32_t i, uint32_t j, EncodedBound b);
    bool restrictAll(const DiffConstraint* constraints, uint32_t count);
    void extrapolateMaxPlus(const int32_t* max);
    void extrapolateLowerUpperPlus(const int32_t* lower, const int32_t* upper);
    void extrapolateAlongConstraints(const DiffConstraint* first, const DiffConstraint* last, const int32_t* max);
    zoneref_t tightestLowerBounds(const int32_t* lower) const;
    bool admitsBound(uint32_t i, uint32_t j, EncodedBound b) const;
    bool hasUnboundedZone() const;
    int32_t loosestUpperBound(uint32_t i) const;
    int32_t loosestLowerBound(uint32_t i) const;

    // --- valuations and delays --------------------------------------------------
    // Valuations are arrays of n doubles, n the dimension. pickValuation
    // throws std::out_of_range on an empty federation.
    double* pickValuation(double* out, uint8_t* flags) const;
    bool containsRealPoint(const double* v, uint32_t n) const;
    bool delayToEnter(const double* v, uint32_t n, double* delay, double* exact, uint8_t* strict) const;
    bool delayWindow(const double* v, uint32_t n, double* lo, double* hi, double* loExact, uint8_t* loStrict,
                     double* hiExact, uint8_t* hiStrict) const;

private:
    static void release(FedHeader* h) {
        if (--h->refCount == 0) freeFedHeader(h);
    }
    void detachShared();
    void subtractMatrixInPlace(const EncodedBound* q, uint32_t n);

    FedHeader* h_;
};

// Reduction over a raw zone list: see fed_t::absorbAndMerge. count is updated.
void absorbAndMerge(FedNode*& list, uint32_t& count, uint32_t n, uint32_t start, int mode);

// z is included in the union of g's zones (exact).
bool isZoneIncludedIn(const zoneref_t& z, const fed_t& g);

}  // namespace dbm
