// Walks over the contents of stored zone forms without decoding them.
//
// forEachStoredConstraint visits the constraints of a minimal form in
// increasing entry index; forEachCopyEntry visits the off-diagonal entries of
// a copy form in row-major order. Both dispatch once on the layout and bound
// width and then run a tight loop; the visitor returns false to stop.
#pragma once

#include "dbm/encoded_format.h"

#include <bit>

namespace dbm::encoded {

// Pre: form is a minimal form (codes 4 to 7). visit(i, j, bound) -> bool.
// Returns false when the visitor stopped the walk.
template <typename Visit>
bool forEachStoredConstraint(const uint32_t* form, Visit&& visit) {
    const uint32_t n = dimensionOf(form[0]);
    const Form f = formOf(form[0]);
    const bool half = hasHalfBounds(f);
    const uint32_t count = minimalCount(form);
    const uint32_t* bounds = minimalBounds(form);
    const uint32_t* set = bounds + boundWords(count, half);
    auto boundAt = [half, bounds](uint32_t c) {
        return half ? halfAt(bounds, c) : static_cast<EncodedBound>(bounds[c]);
    };
    if (f == BitMatrix32 || f == BitMatrix16) {
        const uint32_t words = (n * n + 31) / 32;
        uint32_t c = 0;
        for (uint32_t w = 0; w < words; ++w) {
            for (uint32_t bits = set[w]; bits != 0; bits &= bits - 1) {
                uint32_t k = w * 32 + static_cast<uint32_t>(std::countr_zero(bits));
                if (!visit(k / n, k % n, boundAt(c++))) return false;
            }
        }
        return true;
    }
    const uint32_t width = pairBits((form[0] & kWidthMask) >> kWidthShift);
    const uint32_t indexBits = width / 2;
    const uint32_t indexMask = (1u << indexBits) - 1;
    for (uint32_t c = 0; c < count; ++c) {
        const uint32_t bit = c * width;
        const uint32_t pair = set[bit / 32] >> (bit % 32);
        if (!visit(pair & indexMask, (pair >> indexBits) & indexMask, boundAt(c))) return false;
    }
    return true;
}

template <bool Half>
inline EncodedBound storedEntry(const uint32_t* entries, uint32_t s) {
    if constexpr (Half) return halfAt(entries, s);
    else
        return static_cast<EncodedBound>(entries[s]);
}

template <bool Half, typename Visit>
bool forEachCopyEntryOf(uint32_t n, const uint32_t* entries, Visit& visit) {
    uint32_t s = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t row = i * n;
        for (uint32_t j = 0; j < i; ++j)
            if (!visit(row + j, storedEntry<Half>(entries, s++))) return false;
        for (uint32_t j = i + 1; j < n; ++j)
            if (!visit(row + j, storedEntry<Half>(entries, s++))) return false;
    }
    return true;
}

// Row-wise walk for the hot comparisons: entry(d, e) runs on every
// off-diagonal entry d of D's row with its stored e (no early exit inside a
// row, so the loop stays branch-free); rowDone() after each row returns false
// to stop. Returns false when stopped.
template <bool Half, typename Entry, typename RowDone>
bool forEachCopyRowOf(uint32_t n, const EncodedBound* D, const uint32_t* entries, Entry& entry, RowDone& rowDone) {
    uint32_t s = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const EncodedBound* row = D + i * n;
        for (uint32_t j = 0; j < i; ++j) entry(row[j], storedEntry<Half>(entries, s++));
        for (uint32_t j = i + 1; j < n; ++j) entry(row[j], storedEntry<Half>(entries, s++));
        if (!rowDone()) return false;
    }
    return true;
}

// Pre: form is a copy form of the dimension n of D.
template <typename Entry, typename RowDone>
bool forEachCopyRow(const uint32_t* form, const EncodedBound* D, Entry&& entry, RowDone&& rowDone) {
    const uint32_t n = dimensionOf(form[0]);
    if (hasHalfBounds(formOf(form[0]))) return forEachCopyRowOf<true>(n, D, form + 1, entry, rowDone);
    return forEachCopyRowOf<false>(n, D, form + 1, entry, rowDone);
}

// Pre: form is a copy form (codes 0 and 1).
// visit(k, stored) -> bool, k the entry index i·n + j.
template <typename Visit>
bool forEachCopyEntry(const uint32_t* form, Visit&& visit) {
    const uint32_t n = dimensionOf(form[0]);
    if (hasHalfBounds(formOf(form[0]))) return forEachCopyEntryOf<true>(n, form + 1, visit);
    return forEachCopyEntryOf<false>(n, form + 1, visit);
}

}  // namespace dbm::encoded
