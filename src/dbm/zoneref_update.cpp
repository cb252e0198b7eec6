// zoneref_t: delay, past and clock updates. Each checks on a shared block
// whether the zone changes before it copies (see zoneref.h).
#include "dbm/matrix.h"
#include "dbm/transform.h"
#include "dbm/zoneref.h"

namespace dbm {

void zoneref_t::toFuture() {
    uint32_t n = getDimension();
    // A zone with no upper bounds is its own future, so a shared block is kept rather than copied.
    if (isShared() && hasNoUpperBounds(matrix(), n)) return;
    toFutureMatrix(mutableMatrix(), n);
}

void zoneref_t::toFutureExcept(const uint32_t* stopped) {
    // Copies a shared block even when the zone would not change.
    toFutureMatrixExcept(mutableMatrix(), getDimension(), stopped);
}

namespace {
// True when toPastMatrix would change D.
bool pastChanges(const EncodedBound* D, uint32_t n) {
    // For each column whose row-0 entry is not above 0, computes the least entry over rows 1..n-1,
    // capped at kLeZero. A change is reported when that least entry differs from the row-0 entry.
    for (uint32_t j = 1; j < n; ++j) {
        if (D[j] > 0) continue;
        EncodedBound b = kLeZero;
        for (uint32_t i = 1; i < n; ++i)
            if (D[size_t(i) * n + j] < b) b = D[size_t(i) * n + j];
        if (b != D[j]) return true;
    }
    return false;
}
}  // namespace

void zoneref_t::toPast() {
    uint32_t n = getDimension();
    if (isShared() && !pastChanges(matrix(), n)) return;
    toPastMatrix(mutableMatrix(), n, 1);
}

void zoneref_t::toPastExcept(const uint32_t* stopped) { toPastMatrixExcept(mutableMatrix(), getDimension(), stopped); }

void zoneref_t::releaseClock(uint32_t k) {
    uint32_t n = getDimension();
    if (isShared()) {
        const EncodedBound* D = matrix();
        bool changes = false;
        for (uint32_t i = 0; i < n && !changes; ++i)
            changes = i != k && (D[size_t(k) * n + i] != kInfinity || D[size_t(i) * n + k] != D[size_t(i) * n]);
        if (!changes) return;
    }
    releaseClockInMatrix(mutableMatrix(), n, k);
}

void zoneref_t::assignClock(uint32_t k, int32_t v) {
    // Checked before any copy, so a throw leaves the handle and the shared block as they were.
    checkConstant(v);
    uint32_t n = getDimension();
    if (isShared()) {
        const EncodedBound* D = matrix();
        EncodedBound up = boundLe(v), down = boundLe(-v);
        bool changes = false;
        for (uint32_t j = 0; j < n && !changes; ++j) {
            // The result would have row k equal to row 0 plus x_k <= v, and column k equal to
            // column 0 plus -x_k <= -v; any difference means the zone changes.
            changes = D[size_t(k) * n + j] != addBounds(up, D[j]) ||
                      D[size_t(j) * n + k] != addBoundsOrInf(D[size_t(j) * n], down);
        }
        if (!changes) return;
    }
    assignClockInMatrix(mutableMatrix(), n, k, v);
}

void zoneref_t::copyClock(uint32_t a, uint32_t b) {
    uint32_t n = getDimension();
    // Copying a clock onto itself changes nothing.
    if (a == b) return;
    if (isShared()) {
        const EncodedBound* D = matrix();
        bool changes = false;
        for (uint32_t i = 0; i < n && !changes; ++i) {
            // Unchanged when clock a's row and column already match clock b's everywhere off a's
            // diagonal.
            changes = i != a &&
                      (D[size_t(a) * n + i] != D[size_t(b) * n + i] || D[size_t(i) * n + a] != D[size_t(i) * n + b]);
        }
        if (!changes) return;
    }
    copyClockInMatrix(mutableMatrix(), n, a, b);
}

void zoneref_t::exchangeClocks(uint32_t a, uint32_t b) {
    uint32_t n = getDimension();
    // Both bounds at <= 0 force x_a == x_b, so swapping the two clocks changes nothing.
    if (isShared() && at(a, b) == kLeZero && at(b, a) == kLeZero) return;
    exchangeClocksInMatrix(mutableMatrix(), n, a, b);
}

}  // namespace dbm
