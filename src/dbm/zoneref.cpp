// zoneref_t: copy-on-write protocol, interning, construction, tests,
// constraints, intersection and hull (see zoneref.h).
#include "dbm/zoneref.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "base/hash.h"
#include "dbm/matrix.h"
#include "dbm/transform.h"
#include "dbm/zone_library.h"

namespace dbm {

namespace {
// Fetches a recycled or new block; allocMatrixBlock throws for dimensions outside 1 to
// kMaxDimension. The info word holds only the dimension, with no interned bit or hash, and the
// count starts at 1. The matrix contents are left as the block held them, so every caller fills
// all n·n entries.
MatrixBlock* freshBlock(uint32_t n) {
    MatrixBlock* b = allocMatrixBlock(n);
    b->info = n;
    b->refCount = 1;
    return b;
}
}  // namespace

// Pre: this reference is the block's only holder. The block is unlinked before its entries change,
// so the intern table never keeps a block whose contents no longer match its stored hash.
EncodedBound* zoneref_t::ownInPlace() {
    MatrixBlock* b = block();
    if (b->isInterned()) matrixInternTable().unlink(b, true);
    return b->matrix();
}

// The old block is only decremented, not freed. It is shared, so its count stays at least 1 for
// the other holders. The copy starts outside the intern table.
EncodedBound* zoneref_t::copyShared() {
    MatrixBlock* old = block();
    uint32_t n = old->dimension();
    MatrixBlock* copy = freshBlock(n);  // may throw: nothing changed yet
    base::copyWordRange(copy->matrix(), old->matrix(), size_t(n) * n);
    --old->refCount;
    word_ = reinterpret_cast<uintptr_t>(copy);
    return copy->matrix();
}

EncodedBound* zoneref_t::mutableMatrix() { return isShared() ? copyShared() : ownInPlace(); }

// The empty zone keeps its dimension in a tagged word: 2n+1, e.g. 7 for n = 3. The old block is
// dropped first.
void zoneref_t::becomeEmpty() {
    uint32_t n = getDimension();
    drop();
    word_ = 2 * uintptr_t(n) + 1;
}

// Used when closure finds the zone empty in a block this reference alone holds: one from
// copyShared or ownInPlace. Neither is in the intern table, so the block goes straight to the
// recycling lists.
void zoneref_t::recycleAndEmpty() {
    MatrixBlock* b = block();
    word_ = 2 * uintptr_t(b->dimension()) + 1;
    recycleMatrixBlock(b);
}

// Empty zones hash to their tagged word, so all empty zones of one dimension hash alike.
uint32_t zoneref_t::hashValue(uint32_t seed) const {
    if (isEmpty()) return uint32_t(word_);
    uint32_t n = getDimension();
    return base::hashBytes(matrix(), uint32_t(size_t(n) * n * sizeof(EncodedBound)), seed);
}

// The interned bit and hash go into info before the lookup. If a match exists, this reference
// moves to it. The bit is then cleared again so that releaseMatrixBlock does not unlink a block
// that was never inserted.
void zoneref_t::deduplicate() {
    MatrixBlock* b = block();
    if (b->isInterned()) return;
    uint32_t n = b->dimension();
    uint32_t hash = base::hashBytes(b->matrix(), uint32_t(size_t(n) * n * sizeof(EncodedBound)), 0);
    b->info = MatrixBlock::kInternedBit | (hash & MatrixBlock::kHashBits) | n;
    MatrixInternTable& table = matrixInternTable();
    if (MatrixBlock* match = table.find(b, hash)) {
        ++match->refCount;
        word_ = reinterpret_cast<uintptr_t>(match);
        b->info &= ~MatrixBlock::kInternedBit;
        if (--b->refCount == 0) releaseMatrixBlock(b);
        return;
    }
    table.insert(b, hash);
}

// All constants are checked before allocation, so a throw allocates nothing. Each active clock
// gets a strict lower bound: lower[i] = 5 gives (0, i) = (<, -5), i.e. x_i > 5.
zoneref_t zoneref_t::fromLowerBounds(const int32_t* lower, uint32_t n) {
    for (uint32_t i = 1; i < n; ++i)
        if (lower[i] != kInactiveClock) checkConstant(lower[i]);
    MatrixBlock* b = freshBlock(n);
    EncodedBound* D = b->matrix();
    initMatrix(D, n);
    for (uint32_t i = 1; i < n; ++i)
        if (lower[i] != kInactiveClock) D[i] = boundLt(-lower[i]);
    return adopt(b);
}

// Equal entries keep the current block and any sharing. A sole owner of the same dimension is
// overwritten in place. Otherwise a new block is filled before the old one is dropped, so a throw
// leaves this zone unchanged.
void zoneref_t::assignMatrix(const EncodedBound* S, uint32_t m) {
    size_t entries = size_t(m) * m;
    if (!isEmpty() && getDimension() == m) {
        if (base::equalWords(matrix(), S, entries)) return;
        if (!isShared()) {
            base::copyWordRange(ownInPlace(), S, entries);
            return;
        }
    }
    MatrixBlock* b = freshBlock(m);
    base::copyWordRange(b->matrix(), S, entries);
    drop();
    word_ = reinterpret_cast<uintptr_t>(b);
}

namespace {
// True when base::differsFromValue returns 0 for the value kLeZero over all entries.
bool allLeZero(const EncodedBound* D, size_t entries) {
    return base::differsFromValue(reinterpret_cast<const uint32_t*>(D), entries, uint32_t(kLeZero)) == 0;
}
void fillOrigin(EncodedBound* D, uint32_t n) { base::fillWords(D, size_t(n) * n, kLeZero); }
}  // namespace

// An empty dimension-1 zone takes the shared unit zone. A shared block already at the origin is
// kept. A sole owner is refilled in place. Anything else gets a fresh block.
void zoneref_t::resetToOrigin() {
    uint32_t n = getDimension();
    if (isEmpty()) {
        if (n == 1) {
            *this = matrixFreeLists().unitZone;
            return;
        }
    } else if (isShared()) {
        if (allLeZero(matrix(), size_t(n) * n)) return;
    } else {
        fillOrigin(ownInPlace(), n);
        return;
    }
    MatrixBlock* b = freshBlock(n);
    fillOrigin(b->matrix(), n);
    drop();
    word_ = reinterpret_cast<uintptr_t>(b);
}

// Same cases as resetToOrigin, with initMatrix as the target.
void zoneref_t::resetToUnconstrained() {
    uint32_t n = getDimension();
    if (isEmpty()) {
        if (n == 1) {
            *this = matrixFreeLists().unitZone;
            return;
        }
    } else if (isShared()) {
        if (isInitMatrix(matrix(), n)) return;
    } else {
        initMatrix(ownInPlace(), n);
        return;
    }
    MatrixBlock* b = freshBlock(n);
    initMatrix(b->matrix(), n);
    drop();
    word_ = reinterpret_cast<uintptr_t>(b);
}

// Equal words mean the same block or two empty zones of one dimension. An empty zone is a subset
// of any non-empty zone of its dimension.
Relation zoneref_t::relation(const zoneref_t& other) const {
    if (word_ == other.word_) return Equal;
    uint32_t n = getDimension();
    if (n != other.getDimension()) return Different;
    if (isEmpty()) return Subset;
    if (other.isEmpty()) return Superset;
    return compareMatrices(matrix(), other.matrix(), n);
}

bool zoneref_t::containsRealPoint(const double* v) const {
    return !isEmpty() && dbm::containsRealPoint(v, matrix(), getDimension());
}

// A bound no tighter than the current entry changes nothing and copies nothing. A contradiction
// empties the zone before any copy. Otherwise closeAfterPair restores closure after the single
// change.
bool zoneref_t::restrictBound(uint32_t i, uint32_t j, EncodedBound b) {
    assert(b >= kMinBound);
    uint32_t n = getDimension();
    const EncodedBound* D = matrix();
    if (b >= D[size_t(i) * n + j]) return true;
    if (contradicts(b, D[size_t(j) * n + i])) {
        becomeEmpty();
        return false;
    }
    EncodedBound* W = mutableMatrix();
    W[size_t(i) * n + j] = b;
    closeAfterPair(W, n, i, j);
    return true;
}

// x_k == v becomes (k, 0) <= v and (0, k) <= -v, each kept only where tighter. Example: an
// existing x_k < 3 with v = 5 contradicts x_k >= 5. Only the two entries between k and 0 change,
// so pivots 0 and k close the matrix again.
bool zoneref_t::restrictClockValue(uint32_t k, int32_t v) {
    checkConstant(v);
    uint32_t n = getDimension();
    const EncodedBound* D = matrix();
    EncodedBound upper = std::min(D[size_t(k) * n], boundLe(v));
    EncodedBound lower = std::min(D[k], boundLe(-v));
    if (upper >= D[size_t(k) * n] && lower >= D[k]) return true;
    if (contradicts(upper, lower)) {
        becomeEmpty();
        return false;
    }
    EncodedBound* W = mutableMatrix();
    W[size_t(k) * n] = upper;
    W[k] = lower;
    if (!closePivot(W, n, 0) || !closePivot(W, n, k)) {
        recycleAndEmpty();
        return false;
    }
    return true;
}

// On a shared block, constraints are first checked against the unchanged matrix, so useless or
// contradictory input costs no copy. A single effective constraint takes the cheaper pair closure.
// Otherwise every endpoint clock is marked for closeTouched, which also catches contradictions
// among the constraints themselves.
bool zoneref_t::restrictAll(const DiffConstraint* constraints, uint32_t count) {
    uint32_t n = getDimension();
    if (!isShared()) {
        if (restrictMatrixAll(ownInPlace(), n, constraints, count)) return true;
        recycleAndEmpty();
        return false;
    }
    if (count == 0) return true;
    const EncodedBound* D = matrix();
    uint32_t noted = 0;
    const DiffConstraint* last = nullptr;
    for (uint32_t k = 0; k < count; ++k) {
        const DiffConstraint& c = constraints[k];
        assert(c.bound >= kMinBound);
        if (c.bound >= D[size_t(c.i) * n + c.j]) continue;
        if (contradicts(c.bound, D[size_t(c.j) * n + c.i])) {
            becomeEmpty();
            return false;
        }
        ++noted;
        last = &c;
    }
    if (noted == 0) return true;
    EncodedBound* W = copyShared();
    if (noted == 1) {
        W[size_t(last->i) * n + last->j] = last->bound;
        closeAfterPair(W, n, last->i, last->j);
        return true;
    }
    uint32_t touched[bitWords(kMaxDimension)];
    base::fillWords(touched, bitWords(n), 0u);
    for (uint32_t k = 0; k < count; ++k) {
        const DiffConstraint& c = constraints[k];
        EncodedBound& e = W[size_t(c.i) * n + c.j];
        if (c.bound < e) {
            e = c.bound;
            touched[c.i >> 5] |= 1u << (c.i & 31);
            touched[c.j >> 5] |= 1u << (c.j & 31);
        }
    }
    if (closeTouched(W, n, touched)) return true;
    recycleAndEmpty();
    return false;
}

// On a shared block, the comparison runs first. Any relation other than Different leaves the block
// as it is, and the result is r == Superset. Disjoint matrices empty the zone without a copy, so
// only a real overlap pays for copyShared.
bool zoneref_t::intersectWithMatrix(const EncodedBound* S, uint32_t n) {
    if (!isShared()) {
        if (!intersectMatrices(ownInPlace(), S, n)) recycleAndEmpty();
        return false;
    }
    Relation r = compareMatrices(matrix(), S, n);
    if (r != Different) return r == Superset;
    if (!matricesIntersect(matrix(), S, n)) {
        becomeEmpty();
        return false;
    }
    if (!intersectMatrices(copyShared(), S, n)) recycleAndEmpty();
    return false;
}

// The scan skips entries 0 and n²-1, the diagonal corners. It stops at the first entry where S is
// looser, so a shared block is copied only when the hull differs.
void zoneref_t::hullWithEntries(const EncodedBound* S) {
    uint32_t n = getDimension();
    if (!isShared()) {
        hullIntoMatrix(ownInPlace(), S, n);
        return;
    }
    if (n < 2) return;
    const EncodedBound* D = matrix();
    size_t last = size_t(n) * n - 1, k = 1;
    while (k < last && S[k] <= D[k]) ++k;
    if (k == last) return;
    EncodedBound* W = copyShared();
    for (; k < last; ++k)
        if (S[k] > W[k]) W[k] = S[k];
}

// An empty or identical other changes nothing. An empty this simply shares other's block.
void zoneref_t::hullWith(const zoneref_t& other) {
    if (other.isEmpty() || other.word_ == word_) return;
    if (isEmpty()) {
        *this = other;
        return;
    }
    hullWithEntries(other.matrix());
}

// An empty zone takes S whole at its own dimension.
void zoneref_t::hullWithMatrix(const EncodedBound* S) {
    if (isEmpty()) {
        assignMatrix(S, getDimension());
        return;
    }
    hullWithEntries(S);
}

}  // namespace dbm
