// Readers of the stored zone form that rebuild or merge whole matrices:
// decoding, convex hull with a live matrix, the lower-bound test and the size
// of a form.
#include "dbm/encoded.h"

#include "dbm/encoded_format.h"
#include "dbm/encoded_scratch.h"
#include "dbm/encoded_walk.h"
#include "dbm/matrix.h"

#include <cassert>

namespace dbm {

using namespace encoded;

namespace {

// Copy forms leave out the diagonal, so it is set to kLeZero first; the walk then puts each stored
// entry at its matrix index k = i·n + j.
void decodeCopy(EncodedBound* out, const uint32_t* form) {
    const uint32_t n = dimensionOf(form[0]);
    for (uint32_t i = 0; i < n; ++i) out[i * n + i] = kLeZero;
    forEachCopyEntry(form, [out](uint32_t k, EncodedBound e) {
        out[k] = e;
        return true;
    });
}

// Start from the unconstrained zone, enter the stored constraints and close
// over the clocks that constraints outside row 0 touch.
void decodeMinimal(EncodedBound* out, const uint32_t* form) {
    const uint32_t n = dimensionOf(form[0]);
    initMatrix(out, n);
    ScratchWords touchedWords(bitWords(n));
    uint32_t* touched = touchedWords.data();
    // ScratchWords leaves its contents undefined, so the touched-clock bits are cleared before the
    // walk sets them.
    for (uint32_t w = 0; w < bitWords(n); ++w) touched[w] = 0;
    bool any = false;
    forEachStoredConstraint(form, [&](uint32_t i, uint32_t j, EncodedBound s) {
        out[i * n + j] = s;
        if (i != 0) {
            touched[i >> 5] |= 1u << (i & 31);
            touched[j >> 5] |= 1u << (j & 31);
            any = true;
        }
        return true;
    });
    // With only row-0 constraints, no clock is marked and closeTouched is not run.
    if (any) {
        // A stored minimal form should close to a non-empty zone; this is checked only by the
        // assert in debug builds.
        [[maybe_unused]] bool nonEmpty = closeTouched(out, n, touched);
        assert(nonEmpty);
    }
}

}  // namespace

// Example: n = 3 with form code 1 (Copy16) gives 1 + 6/2 = 4 words.
uint32_t encodedSizeInWords(EncodedDBM form) {
    const uint32_t header = form[0];
    const uint32_t n = dimensionOf(header);
    const Form f = formOf(header);
    if (isCorruptForm(f)) failCorruptForm(kCorruptRead);
    const bool half = hasHalfBounds(f);
    if (!isMinimalForm(f)) return copySize(n, half);
    const uint32_t count = minimalCount(form);
    // A minimal form with no constraints is the one-word unconstrained form.
    if (count == 0) return 1;
    if (header & kPairList) return pairListSize(count, half, (header & kWidthMask) >> kWidthShift);
    return bitMatrixSize(n, count, half);
}

uint32_t decodeEncoded(EncodedBound* out, EncodedDBM form) {
    const uint32_t header = form[0];
    const uint32_t n = dimensionOf(header);
    const Form f = formOf(header);
    if (isCorruptForm(f)) failCorruptForm(kCorruptRead);
    // Headers 0 and 1 are the one-word forms of dimension 0 and 1; both write out[0] only.
    if (header <= 1) {
        out[0] = kLeZero;
        return n;
    }
    if (isMinimalForm(f)) decodeMinimal(out, form);
    else
        decodeCopy(out, form);
    return n;
}

// The scratch buffer must hold n·n entries for the minimal case. For copy forms, each entry keeps
// the larger of its two values.
void hullWithEncoded(EncodedBound* D, uint32_t n, EncodedDBM form, EncodedBound* scratch) {
    if (n < 2) return;
    const Form f = formOf(form[0]);
    if (isCorruptForm(f)) failCorruptForm(kCorruptRead);
    assert(dimensionOf(form[0]) == n);
    if (!isMinimalForm(f)) {
        forEachCopyEntry(form, [D](uint32_t k, EncodedBound e) {
            if (e > D[k]) D[k] = e;
            return true;
        });
    } else if (minimalCount(form) == 0) {
        // The hull with the unconstrained zone is unconstrained, so D is reset.
        initMatrix(D, n);
    } else {
        decodeMinimal(scratch, form);
        hullIntoMatrix(D, scratch, n);
    }
}

bool encodedLowerBoundsAtMostZero(EncodedDBM form) {
    const uint32_t n = dimensionOf(form[0]);
    const Form f = formOf(form[0]);
    if (isCorruptForm(f)) failCorruptForm(kCorruptTest);
    // The walk stops at the first stored constraint that is at most 0, and then false is returned.
    if (isMinimalForm(f))
        return forEachStoredConstraint(form, [](uint32_t, uint32_t, EncodedBound s) { return s > 0; });
    const uint32_t* entries = form + 1;
    // Row 0's off-diagonal entries are the first n-1 stored entries; for n = 3 they are D[0][1]
    // and D[0][2].
    for (uint32_t j = 0; j + 1 < n; ++j) {
        EncodedBound e = hasHalfBounds(f) ? halfAt(entries, j) : static_cast<EncodedBound>(entries[j]);
        if (e <= 0) return false;
    }
    return true;
}

}  // namespace dbm
