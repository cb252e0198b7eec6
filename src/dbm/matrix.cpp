// Set-up, closure, tightening, intersection and relation tests on raw zone
// matrices (see matrix.h for the representation).
#include "dbm/matrix.h"

#include <cassert>
#include <cstring>

#include "base/hash.h"

namespace dbm {

namespace {

// rowI[j] = min(rowI[j], dik + rowK[j]) for every finite rowK[j].
// Pre: dik finite. Written without branches over 32-bit lanes so that it
// vectorises: the sum wraps, a wrap above is "no bound", a wrap below or a sum
// near the bottom saturates at kMinBound, an infinite rowK[j] adds nothing,
// and a sum above every finite bound leaves rowI[j] alone because entries
// never exceed infinity.
inline void relaxRow(EncodedBound* rowI, EncodedBound dik, const EncodedBound* rowK, uint32_t n) {
    const uint32_t a = uint32_t(dik);
    const int32_t onWrap = dik < 0 ? kMinBound : kInfinity;
    for (uint32_t j = 0; j < n; ++j) {
        uint32_t b = uint32_t(rowK[j]);
        uint32_t w = a + b;
        int32_t wrapped = int32_t((a ^ w) & (b ^ w));  // negative on signed overflow
        int32_t sw = int32_t(w);
        sw = sw <= kMinBound ? kMinBound + 1 : sw;
        int32_t s = sw - int32_t((a | b) & 1);
        s = wrapped < 0 ? onWrap : s;
        s = int32_t(b) == kInfinity ? kInfinity : s;
        rowI[j] = s < rowI[j] ? s : rowI[j];
    }
}

// One pivot of Floyd-Warshall with the diagonal test. False when a diagonal
// entry fell below <= 0.
inline bool pivotStep(EncodedBound* D, uint32_t n, uint32_t k) {
    const EncodedBound* rowK = D + size_t(k) * n;
    EncodedBound* rowI = D;
    for (uint32_t i = 0; i < n; ++i, rowI += n) {
        if (i == k) continue;
        EncodedBound dik = rowI[k];
        if (dik != kInfinity) relaxRow(rowI, dik, rowK, n);
        if (rowI[i] <= 0) return false;
    }
    return true;
}

inline void markTouched(uint32_t* touched, uint32_t k) { touched[k >> 5] |= 1u << (k & 31); }

// Re-closure after `applied` tightened entries, the last being (li, lj).
bool closeApplied(EncodedBound* D, uint32_t n, uint32_t applied, uint32_t li, uint32_t lj, const uint32_t* touched) {
    if (applied == 1) {
        closeAfterPair(D, n, li, lj);
        return true;
    }
    if (applied > 1) return closeTouched(D, n, touched);
    return true;
}

}  // namespace

void initMatrix(EncodedBound* D, uint32_t n) {
    base::fillWords(D, n, kLeZero);
    base::fillWords(D + n, size_t(n) * n - n, kInfinity);
    for (uint32_t i = 1; i < n; ++i) D[size_t(i) * n + i] = kLeZero;
}

bool isInitMatrix(const EncodedBound* D, uint32_t n) {
    for (uint32_t j = 0; j < n; ++j)
        if (D[j] != kLeZero) return false;
    if (n == 1) return true;
    if (D[n] != kInfinity) return false;
    // From diagonal (1, 1) on, diagonal entries <= 0 and infinity between them.
    size_t total = size_t(n) * n;
    for (size_t pos = n + 1; pos < total; pos += n + 1) {
        if (D[pos] != kLeZero) return false;
        size_t end = pos + n + 1 < total ? pos + n + 1 : total;
        for (size_t q = pos + 1; q < end; ++q)
            if (D[q] != kInfinity) return false;
    }
    return true;
}

bool closeMatrix(EncodedBound* D, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) {
        if (!pivotStep(D, n, k)) {
            D[0] = -1;
            return false;
        }
    }
    return true;
}

bool closeTouched(EncodedBound* D, uint32_t n, const uint32_t* touched) {
    if (n <= 1) return true;
    uint32_t words = bitWords(n);
    for (uint32_t w = 0; w < words; ++w) {
        for (uint32_t bits = touched[w]; bits != 0; bits &= bits - 1) {
            uint32_t k = 32 * w + __builtin_ctz(bits);
            if (!pivotStep(D, n, k)) return false;
        }
    }
    return true;
}

void closeAfterPair(EncodedBound* D, uint32_t n, uint32_t i, uint32_t j) {
    if (n < 3) return;
    EncodedBound* rowI = D + size_t(i) * n;
    const EncodedBound* rowJ = D + size_t(j) * n;
    EncodedBound c = rowI[j];
    relaxRow(rowI, c, rowJ, n);
    EncodedBound* rowS = D;
    for (uint32_t s = 0; s < n; ++s, rowS += n) {
        EncodedBound dsi = rowS[i];
        if (dsi == kInfinity) continue;
        EncodedBound d = addBounds(dsi, c);
        if (d < rowS[j]) {
            rowS[j] = d;
            relaxRow(rowS, d, rowJ, n);
        }
    }
}

bool closePivot(EncodedBound* D, uint32_t n, uint32_t k) {
    if (pivotStep(D, n, k)) return true;
    D[0] = -1;
    return false;
}

void closeActive(EncodedBound* D, uint32_t n, const int32_t* lower, const int32_t* upper) {
    for (uint32_t k = 0; k < n; ++k) {
        if (lower[k] == kInactiveClock && upper[k] == kInactiveClock) continue;
        const EncodedBound* rowK = D + size_t(k) * n;
        EncodedBound* rowI = D;
        for (uint32_t i = 0; i < n; ++i, rowI += n) {
            if (i == k) continue;
            EncodedBound dik = rowI[k];
            if (dik != kInfinity) relaxRow(rowI, dik, rowK, n);
        }
    }
}

bool restrictMatrixAll(EncodedBound* D, uint32_t n, const DiffConstraint* constraints, uint32_t count) {
    if (count == 0) return true;
    uint32_t touched[bitWords(kMaxDimension)];
    base::fillWords(touched, bitWords(n), 0u);
    uint32_t applied = 0, li = 0, lj = 0;
    for (uint32_t k = 0; k < count; ++k) {
        const DiffConstraint& c = constraints[k];
        assert(c.bound >= kMinBound);
        EncodedBound& entry = D[size_t(c.i) * n + c.j];
        if (c.bound >= entry) continue;
        entry = c.bound;
        if (contradicts(c.bound, D[size_t(c.j) * n + c.i])) {
            D[0] = -1;
            return false;
        }
        markTouched(touched, c.i);
        markTouched(touched, c.j);
        ++applied;
        li = c.i;
        lj = c.j;
    }
    return closeApplied(D, n, applied, li, lj, touched);
}

bool intersectMatrices(EncodedBound* D, const EncodedBound* S, uint32_t n) {
    if (n <= 1) return true;
    uint32_t touched[bitWords(kMaxDimension)];
    base::fillWords(touched, bitWords(n), 0u);
    uint32_t applied = 0, li = 0, lj = 0;
    for (uint32_t i = 0; i < n; ++i) {
        for (uint32_t j = 0; j < n; ++j) {
            EncodedBound s = S[size_t(i) * n + j];
            EncodedBound& d = D[size_t(i) * n + j];
            if (s >= d) continue;
            d = s;
            if (contradicts(s, D[size_t(j) * n + i])) {
                D[0] = -1;
                return false;
            }
            markTouched(touched, i);
            markTouched(touched, j);
            ++applied;
            li = i;
            lj = j;
        }
    }
    return closeApplied(D, n, applied, li, lj, touched);
}

bool matricesIntersect(const EncodedBound* A, const EncodedBound* B, uint32_t n) {
    for (uint32_t i = 1; i < n; ++i) {
        for (uint32_t j = 0; j < i; ++j) {
            EncodedBound aij = A[size_t(i) * n + j], bij = B[size_t(i) * n + j];
            if (aij != kInfinity && contradicts(aij, B[size_t(j) * n + i])) return false;
            if (bij != kInfinity && contradicts(bij, A[size_t(j) * n + i])) return false;
        }
    }
    return true;
}

namespace {

// The scans below compare eight entries at a time with vector compares
// (GCC vector extensions) and stop at the first block that decides.
typedef int32_t Lanes __attribute__((vector_size(16)));

inline Lanes loadLanes(const EncodedBound* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline bool anyLane(Lanes m) {
    uint64_t halves[2];
    std::memcpy(halves, &m, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// First k in [from, last) with A[k] != B[k], or last.
size_t firstDifference(const EncodedBound* A, const EncodedBound* B, size_t from, size_t last) {
    size_t k = from;
    for (; k + 8 <= last; k += 8) {
        Lanes ne = (loadLanes(A + k) != loadLanes(B + k)) | (loadLanes(A + k + 4) != loadLanes(B + k + 4));
        if (anyLane(ne)) break;
    }
    while (k < last && A[k] == B[k]) ++k;
    return k;
}

// True when some k in [from, last) has A[k] > B[k].
bool anyGreater(const EncodedBound* A, const EncodedBound* B, size_t from, size_t last) {
    size_t k = from;
    for (; k + 8 <= last; k += 8) {
        Lanes gt = (loadLanes(A + k) > loadLanes(B + k)) | (loadLanes(A + k + 4) > loadLanes(B + k + 4));
        if (anyLane(gt)) return true;
    }
    for (; k < last; ++k)
        if (A[k] > B[k]) return true;
    return false;
}

}  // namespace

Relation compareMatrices(const EncodedBound* A, const EncodedBound* B, uint32_t n) {
    if (n < 2 || A == B) return Equal;
    size_t last = size_t(n) * n - 1;  // exclusive: the last entry is diagonal
    size_t k = firstDifference(A, B, 1, last);
    if (k == last) return Equal;
    if (B[k] < A[k]) return anyGreater(B, A, k + 1, last) ? Different : Superset;
    return anyGreater(A, B, k + 1, last) ? Different : Subset;
}

bool isSubsetMatrix(const EncodedBound* A, const EncodedBound* B, uint32_t n) {
    if (n <= 1 || A == B) return true;
    return !anyGreater(A, B, 1, size_t(n) * n - 1);
}

void hullIntoMatrix(EncodedBound* D, const EncodedBound* S, uint32_t n) {
    if (n < 2) return;
    size_t last = size_t(n) * n - 1;
    for (size_t k = 1; k < last; ++k)
        if (S[k] > D[k]) D[k] = S[k];
}

bool lowerBoundsAtMostZero(const EncodedBound* row0, uint32_t n) {
    for (uint32_t j = 1; j < n; ++j)
        if (row0[j] <= 0) return false;
    return true;
}

bool hasNoUpperBounds(const EncodedBound* D, uint32_t n) {
    for (uint32_t i = 1; i < n; ++i)
        if (D[size_t(i) * n] != kInfinity) return false;
    return true;
}

}  // namespace dbm
