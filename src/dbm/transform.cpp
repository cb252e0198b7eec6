// Delay, past, clock updates, extrapolations and point membership on raw zone
// matrices (see transform.h).
#include "dbm/transform.h"

#include <utility>

#include "base/hash.h"
#include "dbm/matrix.h"

namespace dbm {

namespace {

inline EncodedBound& at(EncodedBound* D, uint32_t n, uint32_t i, uint32_t j) { return D[size_t(i) * n + j]; }

// The lower bound of x_i (entry (0, i)) exceeds m: -m > constant of (0, i).
inline bool lowerExceeds(EncodedBound d0i, int32_t m) { return -int64_t(m) > constantOf(d0i); }
// The bound's constant exceeds m (infinity never counts: callers test finiteness).
inline bool constantExceeds(EncodedBound b, int32_t m) { return constantOf(b) > m; }
// The new lower entry of a clock pushed down to its maximal constant m.
inline EncodedBound lowerAtMax(int32_t m) { return m < 0 ? kLeZero : boundLt(-m); }

}  // namespace

void toFutureMatrix(EncodedBound* D, uint32_t n) {
    for (uint32_t i = 1; i < n; ++i) at(D, n, i, 0) = kInfinity;
}

void toFutureMatrixExcept(EncodedBound* D, uint32_t n, const uint32_t* stopped) {
    for (uint32_t i = 1; i < n; ++i) {
        if (!testBit(stopped, i)) {
            at(D, n, i, 0) = kInfinity;
            continue;
        }
        for (uint32_t j = 1; j < n; ++j)
            if (j != i && !testBit(stopped, j)) at(D, n, j, i) = kInfinity;
    }
}

void toPastMatrix(EncodedBound* D, uint32_t n, uint32_t first) {
    for (uint32_t j = first; j < n; ++j) {
        if (D[j] > 0) continue;
        EncodedBound b = kLeZero;
        for (uint32_t i = 1; i < n; ++i)
            if (at(D, n, i, j) < b) b = at(D, n, i, j);
        D[j] = b;
    }
}

void toPastMatrixExcept(EncodedBound* D, uint32_t n, const uint32_t* stopped) {
    if (n <= 1) return;
    for (uint32_t i = 1; i < n; ++i)
        if (!testBit(stopped, i) && D[i] <= 0) D[i] = kLeZero;
    for (uint32_t i = 1; i < n; ++i) {
        if (testBit(stopped, i)) continue;
        for (uint32_t j = 1; j < n; ++j) {
            if (testBit(stopped, j) || D[j] == kInfinity || at(D, n, j, i) == kInfinity) continue;
            EncodedBound s = addBounds(D[j], at(D, n, j, i));
            if (s < D[i]) D[i] = s;
        }
        if (D[i] == kInfinity) continue;
        for (uint32_t k = 1; k < n; ++k)
            if (testBit(stopped, k)) at(D, n, k, i) = addBoundsOrInf(at(D, n, k, 0), D[i]);
    }
}

void releaseClockInMatrix(EncodedBound* D, uint32_t n, uint32_t k) {
    for (uint32_t i = 0; i < n; ++i) {
        if (i == k) continue;
        at(D, n, k, i) = kInfinity;
        at(D, n, i, k) = at(D, n, i, 0);
    }
}

void assignClockInMatrix(EncodedBound* D, uint32_t n, uint32_t k, int32_t v) {
    at(D, n, k, 0) = boundLe(v);
    D[k] = boundLe(-v);
    for (uint32_t j = 1; j < n; ++j) {
        at(D, n, k, j) = addBounds(at(D, n, k, 0), D[j]);
        at(D, n, j, k) = addBoundsOrInf(at(D, n, j, 0), D[k]);
    }
}

void copyClockInMatrix(EncodedBound* D, uint32_t n, uint32_t a, uint32_t b) {
    if (a == b || n == 0) return;
    for (uint32_t i = 0; i < n; ++i) {
        if (i == a) continue;
        at(D, n, a, i) = at(D, n, b, i);
        at(D, n, i, a) = at(D, n, i, b);
    }
}

void exchangeClocksInMatrix(EncodedBound* D, uint32_t n, uint32_t a, uint32_t b) {
    for (uint32_t i = 0; i < n; ++i) std::swap(at(D, n, i, a), at(D, n, i, b));
    for (uint32_t j = 0; j < n; ++j) std::swap(at(D, n, a, j), at(D, n, b, j));
}

namespace {

// extrapolateMax with upper constants U for lower bounds and column tests and
// lower constants L for the row test (both are max for extrapolateMax).
void extrapolateClassic(EncodedBound* D, uint32_t n, const int32_t* L, const int32_t* U) {
    if (n < 2) return;
    bool changed = false;
    for (uint32_t i = 1; i < n; ++i) {
        if (lowerExceeds(D[i], U[i])) {
            D[i] = lowerAtMax(U[i]);
            changed |= U[i] != kInactiveClock;
        }
    }
    for (uint32_t i = 1; i < n; ++i) {
        EncodedBound* rowI = D + size_t(i) * n;
        for (uint32_t j = 0; j < n; ++j) {
            if (j == i) continue;
            EncodedBound b = rowI[j];
            if (U[j] == kInactiveClock) {
                rowI[j] = rowI[0];
            } else if (b != kInfinity && constantExceeds(b, L[i])) {
                rowI[j] = kInfinity;
                changed |= L[i] != kInactiveClock;
            } else if (constantOf(b) < -int64_t(U[j])) {
                rowI[j] = boundLt(-U[j]);
                changed = true;
            }
        }
    }
    if (changed) closeActive(D, n, L, U);
}

}  // namespace

void extrapolateMax(EncodedBound* D, uint32_t n, const int32_t* max) { extrapolateClassic(D, n, max, max); }

void extrapolateLowerUpper(EncodedBound* D, uint32_t n, const int32_t* lower, const int32_t* upper) {
    extrapolateClassic(D, n, lower, upper);
}

void extrapolateMaxPlus(EncodedBound* D, uint32_t n, const int32_t* max) {
    if (n < 2) return;
    bool changed = false;
    for (uint32_t i = 1; i < n; ++i) {
        EncodedBound* rowI = D + size_t(i) * n;
        if (lowerExceeds(D[i], max[i])) {
            rowI[0] = kInfinity;
            D[i] = lowerAtMax(max[i]);
            for (uint32_t j = 1; j < n; ++j) {
                if (j == i) continue;
                rowI[j] = kInfinity;
                changed |= at(D, n, j, i) != kInfinity;
                at(D, n, j, i) = kInfinity;
            }
        } else {
            for (uint32_t j = 0; j < n; ++j) {
                if (j != i && rowI[j] != kInfinity && constantExceeds(rowI[j], max[i])) {
                    rowI[j] = kInfinity;
                    changed = true;
                }
            }
        }
    }
    if (changed) closeActive(D, n, max, max);
}

// Dropping whole rows (a clock above its lower constant loses every bound
// from above) keeps a closed matrix closed. Dropping whole columns (a clock
// above its upper constant loses every bound from below, its lower bound
// relaxed to the constant) is closed again by the paths through clock 0
// alone: entry (a, j) becomes (a, 0) + (0, j); any other path through the
// dropped column is at least that long. Only single entries dropped from a
// kept row (bounds beyond the row's lower constant) need the closure.
void extrapolateLowerUpperPlus(EncodedBound* D, uint32_t n, const int32_t* lower, const int32_t* upper) {
    if (n < 2) return;
    uint32_t droppedColumns[bitWords(kMaxDimension)];
    base::fillWords(droppedColumns, bitWords(n), 0u);
    bool anyColumn = false;
    for (uint32_t j = 1; j < n; ++j) {
        if (!lowerExceeds(D[j], upper[j])) continue;
        droppedColumns[j >> 5] |= 1u << (j & 31);
        anyColumn = true;
    }
    bool single = false;
    for (uint32_t i = 1; i < n; ++i) {
        EncodedBound* rowI = D + size_t(i) * n;
        if (lowerExceeds(D[i], lower[i])) {
            base::fillWords(rowI, n, kInfinity);
            rowI[i] = kLeZero;
            continue;
        }
        for (uint32_t j = 0; j < n; ++j) {
            if (j == i || rowI[j] == kInfinity) continue;
            if (testBit(droppedColumns, j)) {
                rowI[j] = kInfinity;
            } else if (constantExceeds(rowI[j], lower[i])) {
                rowI[j] = kInfinity;
                single = true;
            }
        }
    }
    if (!anyColumn) {
        if (single) closeActive(D, n, lower, upper);
        return;
    }
    for (uint32_t j = 1; j < n; ++j)
        if (testBit(droppedColumns, j)) D[j] = lowerAtMax(upper[j]);
    if (single) {
        closeActive(D, n, lower, upper);
        return;
    }
    for (uint32_t a = 1; a < n; ++a) {
        EncodedBound* rowA = D + size_t(a) * n;
        if (rowA[0] == kInfinity) continue;
        for (uint32_t j = 1; j < n; ++j)
            if (j != a && testBit(droppedColumns, j)) rowA[j] = addBounds(rowA[0], D[j]);
    }
}

bool containsRealPoint(const double* v, const EncodedBound* D, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        for (uint32_t j = 0; j < n; ++j) {
            EncodedBound b = D[size_t(i) * n + j];
            if (b == kInfinity) continue;
            double c = constantOf(b);
            if (isStrict(b)) {
                double room = (v[j] + c) - v[i];
                if (room <= kPointTolerance) return false;
            } else {
                double excess = v[i] - (v[j] + c);
                if (excess >= kPointTolerance) return false;
            }
        }
    }
    return true;
}

}  // namespace dbm
