// zoneref_t: the one-word copy-on-write handle to one zone.
//
// The word is odd for the empty zone of a dimension (2n + 1 for dimension n,
// no memory) and even for the address of a MatrixBlock (matrix_block.h) that
// holds a closed, non-empty matrix and the dimension. Copying a handle shares
// the block and counts a reference. Every changing operation first decides,
// reading the shared entries, whether the zone changes at all, and copies a
// shared block only when it does; a sole owner writes in place after taking
// its block out of the intern table. An operation that empties the zone makes
// the handle the empty-zone word of its dimension.
//
// Operations marked "non-empty" must not be called on an empty handle. Clock
// indices run from 1 to n-1 (0 is the reference clock); bit sets of clocks
// are arrays of ceil(n/32) words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "dbm/bound.h"
#include "dbm/matrix_block.h"

namespace dbm {

class ClockAccessor;

class zoneref_t {
public:
    // The empty zone of dimension n.
    explicit zoneref_t(uint32_t n) : word_(2 * uintptr_t(n) + 1) {}
    zoneref_t(const zoneref_t& other) : word_(other.word_) { take(); }
    zoneref_t(zoneref_t&& other) noexcept : word_(other.word_) {
        other.word_ = 2 * uintptr_t(other.getDimension()) + 1;
    }
    ~zoneref_t() { drop(); }
    zoneref_t& operator=(const zoneref_t& other) {
        zoneref_t copy(other);
        std::swap(word_, copy.word_);
        return *this;
    }
    zoneref_t& operator=(zoneref_t&& other) noexcept {
        std::swap(word_, other.word_);
        return *this;
    }

    // Takes over one reference of block (its count already includes it).
    static zoneref_t adopt(MatrixBlock* block) { return zoneref_t(reinterpret_cast<uintptr_t>(block), 0); }
    // A fresh block (count 1, not interned) whose row 0 holds x_i > v_i, or
    // x_i >= 0 where v_i is kInactiveClock; infinity elsewhere, <= 0 on the
    // diagonal. Throws RuntimeException for a value outside the constant range.
    static zoneref_t fromLowerBounds(const int32_t* lower, uint32_t n);

    // Gives up this handle's reference without counting it down: returns the
    // block (null for an empty zone) and leaves the empty zone of the same
    // dimension. The caller now holds the reference.
    MatrixBlock* relinquish() {
        if (isEmpty()) return nullptr;
        MatrixBlock* b = block();
        word_ = 2 * uintptr_t(b->dimension()) + 1;
        return b;
    }

    uintptr_t word() const { return word_; }
    // Hash of the zone: the word itself for an empty zone, else hashBytes of
    // the n*n entries with the given seed.
    uint32_t hashValue(uint32_t seed = 0) const;
    bool isEmpty() const { return (word_ & 1) != 0; }
    uint32_t getDimension() const { return isEmpty() ? uint32_t(word_ >> 1) : block()->dimension(); }
    // Pre: non-empty.
    MatrixBlock* block() const { return reinterpret_cast<MatrixBlock*>(word_); }
    const EncodedBound* matrix() const { return block()->matrix(); }
    EncodedBound at(uint32_t i, uint32_t j) const { return matrix()[size_t(i) * getDimension() + j]; }

    // Make-writable step. Pre: non-empty. Post: this handle owns its block
    // alone and the block is not interned; the entries may be written. A
    // failed allocation leaves the handle and the shared block unchanged.
    EncodedBound* mutableMatrix();
    // Enters the block into the intern table, or shares an equal block found
    // there. Pre: non-empty.
    void deduplicate();

    // --- construction and assignment
    // This becomes a copy of raw matrix S of dimension m.
    void assignMatrix(const EncodedBound* S, uint32_t m);
    // The zone where every clock is 0.
    void resetToOrigin();
    // The zone where every clock is >= 0 and nothing else holds.
    void resetToUnconstrained();

    // --- tests
    Relation relation(const zoneref_t& other) const;
    bool containsRealPoint(const double* v) const;

    // --- constraints, intersection and hull (non-empty; result: non-empty)
    // Pre: b >= kMinBound (bounds made with makeBound always are).
    bool restrictBound(uint32_t i, uint32_t j, EncodedBound b);
    // x_k == v. Throws RuntimeException when v is outside the constant range.
    bool restrictClockValue(uint32_t k, int32_t v);
    // Pre: bounds of the constraints are at least kMinBound.
    bool restrictAll(const DiffConstraint* constraints, uint32_t count);
    // True: the intersection equals S and the caller replaces this handle by
    // its own handle of S. False: this handle holds the intersection.
    bool intersectWithMatrix(const EncodedBound* S, uint32_t n);
    void hullWith(const zoneref_t& other);
    void hullWithMatrix(const EncodedBound* S);

    // --- delay and clock updates (non-empty)
    void toFuture();
    void toFutureExcept(const uint32_t* stopped);
    void toPast();
    void toPastExcept(const uint32_t* stopped);
    void releaseClock(uint32_t k);
    // x_k := v. Throws RuntimeException when v is outside the constant range.
    void assignClock(uint32_t k, int32_t v);
    void copyClock(uint32_t a, uint32_t b);
    void exchangeClocks(uint32_t a, uint32_t b);

    // --- concrete simulation
    bool delayToEnter(const double* v, uint32_t n, double* delay, double* exact = nullptr, uint8_t* strict = nullptr,
                      const uint32_t* stopped = nullptr) const;
    bool delayToLeave(const double* v, uint32_t n, double* delay, double* exact = nullptr, uint8_t* strict = nullptr,
                      const uint32_t* stopped = nullptr) const;
    // Fills out (n doubles) with a valuation of the zone; flags (optional, n
    // bytes) mark with non-zero the clocks still to choose. Throws
    // std::out_of_range for an empty zone or when no valuation is found.
    double* pickValuation(double* out, uint8_t* flags = nullptr) const;

    // --- text
    // "(c1 && c2 && ...)", "true" or "false"; all: every finite bound, else
    // the minimal constraints.
    std::string formatConstraints(const ClockAccessor* accessor, bool all) const;

private:
    zoneref_t(uintptr_t word, int) : word_(word) {}
    void take() {
        if (!isEmpty()) ++block()->refCount;
    }
    void drop() {
        if (!isEmpty() && --block()->refCount == 0) releaseMatrixBlock(block());
    }
    bool isShared() const { return block()->refCount >= 2; }
    EncodedBound* ownInPlace();
    EncodedBound* copyShared();
    void becomeEmpty();
    void recycleAndEmpty();
    void hullWithEntries(const EncodedBound* S);

    uintptr_t word_;
};

static_assert(sizeof(zoneref_t) == sizeof(void*));

}  // namespace dbm
