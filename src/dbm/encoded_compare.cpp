// Equality and relation of a live closed matrix with a stored zone. Copy
// forms are compared entry by entry; minimal forms constraint by constraint
// against the matrix, relying on the minimal graph being deterministic (equal
// closed matrices have equal graphs). The relation test decodes the stored
// zone only when the constraint walk cannot decide.
#include "dbm/encoded.h"

#include "base/hash.h"
#include "dbm/encoded_format.h"
#include "dbm/encoded_scratch.h"
#include "dbm/encoded_walk.h"
#include "dbm/matrix.h"
#include "dbm/min_graph.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dbm {

using namespace encoded;

namespace {

// Header 1: the stored zone of dimension 1 (the single entry <= 0).
bool equalsDimensionOne(const EncodedBound* D, uint32_t n) { return n == 1 && D[0] == kLeZero; }

// Row i of D without its diagonal entry is two runs, stored contiguously.
bool equalsCopy32(const EncodedBound* D, uint32_t n, const uint32_t* entries) {
    const auto* d = reinterpret_cast<const uint32_t*>(D);
    for (uint32_t i = 0; i < n; ++i, entries += n - 1) {
        const uint32_t* row = d + i * n;
        if (!base::equalWords(row, entries, i) || !base::equalWords(row + i + 1, entries + i, n - 1 - i)) return false;
    }
    return true;
}

bool equalsCopy(const EncodedBound* D, uint32_t n, const uint32_t* form) {
    if (!hasHalfBounds(formOf(form[0]))) return equalsCopy32(D, n, form + 1);
    bool differs = false;
    return forEachCopyRow(
        form, D, [&differs](EncodedBound d, EncodedBound e) { differs |= d != e; }, [&differs] { return !differs; });
}

// Pre: bits and count are D's analysis with the implicit lower bounds dropped.
bool equalsMinimal(const EncodedBound* D, uint32_t n, const uint32_t* bits, uint32_t count, const uint32_t* form) {
    if (minimalCount(form) != count) return false;
    const Form f = formOf(form[0]);
    if (f == BitMatrix32 || f == BitMatrix16) {
        const uint32_t* storedBits = minimalBounds(form) + boundWords(count, hasHalfBounds(f));
        if (!base::equalWords(storedBits, bits, minGraphWords(n))) return false;
        return forEachStoredConstraint(form,
                                       [D, n](uint32_t i, uint32_t j, EncodedBound s) { return D[i * n + j] == s; });
    }
    if (count == 0) return isInitMatrix(D, n);
    return forEachStoredConstraint(form, [D, n, bits](uint32_t i, uint32_t j, EncodedBound s) {
        return D[i * n + j] == s && minGraphBit(bits, i * n + j);
    });
}

#if defined(__SSE2__)
// Directions in which m entries of d differ from m stored 16-bit bounds from
// half index s on, four lanes at a time: lanes of below set where d is below
// the stored bound, of above where it is above. The loads stay inside the
// run (8 bytes of bounds for 4 entries); the tail goes one entry at a time.
inline void relateHalfRun(const EncodedBound* d, const uint32_t* entries, uint32_t s, uint32_t m, __m128i& below,
                          __m128i& above) {
    const char* bounds = reinterpret_cast<const char*>(entries) + 2 * size_t(s);
    const __m128i halfInfinity = _mm_set1_epi32(int32_t(kHalfInfinity));
    const __m128i infinity = _mm_set1_epi32(kInfinity);
    uint32_t k = 0;
    for (; k + 4 <= m; k += 4) {
        const __m128i h = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bounds + 2 * size_t(k)));
        __m128i e = _mm_srai_epi32(_mm_unpacklo_epi16(h, h), 16);
        const __m128i none = _mm_cmpeq_epi32(e, halfInfinity);
        e = _mm_or_si128(_mm_and_si128(none, infinity), _mm_andnot_si128(none, e));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
        below = _mm_or_si128(below, _mm_cmplt_epi32(v, e));
        above = _mm_or_si128(above, _mm_cmpgt_epi32(v, e));
    }
    int32_t lo = 0, hi = 0;
    for (; k < m; ++k) {
        const EncodedBound e = halfAt(entries, s + k);
        lo |= -int32_t(d[k] < e);
        hi |= -int32_t(d[k] > e);
    }
    below = _mm_or_si128(below, _mm_cvtsi32_si128(lo));
    above = _mm_or_si128(above, _mm_cvtsi32_si128(hi));
}

// Copy form with 16-bit bounds: the directions in which D differs from it,
// row by row (each row is two runs around the diagonal). When exact is
// false only "above" counts and the walk stops at the first one; otherwise it
// stops once both directions are seen. Returns (below, above) as bits 0, 1.
inline uint32_t halfCopyDirections(const EncodedBound* D, uint32_t n, const uint32_t* entries, bool exact) {
    __m128i below = _mm_setzero_si128(), above = _mm_setzero_si128();
    uint32_t s = 0;
    uint32_t seen = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const EncodedBound* row = D + size_t(i) * n;
        relateHalfRun(row, entries, s, i, below, above);
        relateHalfRun(row + i + 1, entries, s + i, n - 1 - i, below, above);
        s += n - 1;
        seen = (_mm_movemask_epi8(below) != 0 ? 1u : 0u) | (_mm_movemask_epi8(above) != 0 ? 2u : 0u);
        if (exact ? seen == 3u : (seen & 2u) != 0) break;
    }
    return seen;
}
#endif

// Copy form, exact relation: note in which directions the entries differ.
Relation relationToCopy(const EncodedBound* D, const uint32_t* form) {
#if defined(__SSE2__)
    if (hasHalfBounds(formOf(form[0]))) {
        const uint32_t seen = halfCopyDirections(D, dimensionOf(form[0]), form + 1, true);
        static constexpr Relation kBySeen[] = {Equal, Subset, Superset, Different};
        return kBySeen[seen];
    }
#endif
    bool tighter = false;  // some entry of D below the stored one
    bool looser = false;   // some entry of D above the stored one
    forEachCopyRow(
        form, D,
        [&](EncodedBound d, EncodedBound e) {
            tighter |= d < e;
            looser |= d > e;
        },
        [&] { return !(tighter && looser); });
    if (tighter && looser) return Different;
    if (tighter) return Subset;
    return looser ? Superset : Equal;
}

bool includedInCopy(const EncodedBound* D, const uint32_t* form) {
#if defined(__SSE2__)
    if (hasHalfBounds(formOf(form[0]))) return (halfCopyDirections(D, dimensionOf(form[0]), form + 1, false) & 2u) == 0;
#endif
    bool looser = false;
    return forEachCopyRow(
        form, D, [&looser](EncodedBound d, EncodedBound e) { looser |= d > e; }, [&looser] { return !looser; });
}

// Minimal form: walk the stored constraints; D is included when it satisfies
// all of them. Decodes into scratch only when the walk leaves the answer open.
Relation relationToMinimal(const EncodedBound* D, uint32_t n, const uint32_t* form, EncodedBound* scratch) {
    bool tighter = false;
    if (scratch == nullptr) {
        bool included = forEachStoredConstraint(
            form, [&](uint32_t i, uint32_t j, EncodedBound s) { return D[i * n + j] <= s; });
        return included ? Subset : Different;
    }
    // Exact: a stored constraint that D bounds tighter is an entry of the
    // stored closed zone (every constraint of the minimal graph is), so the
    // stored zone is not within D; one that D bounds looser puts D outside
    // the stored zone. Only when D is nowhere tighter is the stored zone
    // decoded to decide equality or inclusion of the stored zone in D.
    bool looser = false;
    forEachStoredConstraint(form, [&](uint32_t i, uint32_t j, EncodedBound s) {
        const EncodedBound d = D[i * n + j];
        tighter |= d < s;
        looser |= s < d;
        return !(tighter && looser);
    });
    if (tighter) return looser ? Different : Subset;
    decodeEncoded(scratch, form);
    return compareMatrices(D, scratch, n);
}

}  // namespace

bool equalsEncoded(const EncodedBound* D, uint32_t n, EncodedDBM form) {
    const uint32_t header = form[0];
    const Form f = formOf(header);
    if (isCorruptForm(f)) failCorruptForm(kCorruptCompare);
    if (header == 1) return equalsDimensionOne(D, n);
    if (dimensionOf(header) != n) return false;
    if (!isMinimalForm(f)) return equalsCopy(D, n, form);
    ScratchWords bits(minGraphWords(n) + 1);
    uint32_t count = analyseMinimalGraph(D, n, bits.data());
    if (n >= 2) count = dropImplicitLowerBounds(D, n, bits.data(), count);
    return equalsMinimal(D, n, bits.data(), count, form);
}

bool equalsEncodedAnalysed(const EncodedBound* D, uint32_t n, uint32_t* bits, uint32_t& count, EncodedDBM form) {
    const uint32_t header = form[0];
    const Form f = formOf(header);
    if (isCorruptForm(f)) failCorruptForm(kCorruptCompare);
    if (header == 1) return equalsDimensionOne(D, n);
    if (dimensionOf(header) != n) return false;
    if (!isMinimalForm(f)) return equalsCopy(D, n, form);
    if (n >= 2) count = dropImplicitLowerBounds(D, n, bits, count);
    return equalsMinimal(D, n, bits, count, form);
}

Relation compareWithEncoded(const EncodedBound* D, uint32_t n, EncodedDBM form, EncodedBound* scratch) {
    const uint32_t header = form[0];
    const Form f = formOf(header);
    if (isCorruptForm(f)) failCorruptForm(kCorruptRelation);
    if (header == 1 || dimensionOf(header) != n) {
        if (header == 1 && equalsDimensionOne(D, n)) return scratch ? Equal : Subset;
        return Different;
    }
    if (!isMinimalForm(f)) {
        if (n < 2) return scratch ? Equal : Subset;
        if (scratch) return relationToCopy(D, form);
        return includedInCopy(D, form) ? Subset : Different;
    }
    return relationToMinimal(D, n, form, scratch);
}

}  // namespace dbm
