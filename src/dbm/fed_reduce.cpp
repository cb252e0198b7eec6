// Reduction of zone lists: erasing zones included in other zones and merging
// pairs whose union is convex. Each zone B from a start position on is
// compared with the zones A before it; a cheap entry-wise pass decides
// whether A and B are separated by a gap, included in one another, or
// similar enough (equal rows) to try the exact merge test, which subtracts.
#include <cassert>

#include "dbm/fed.h"
#include "dbm/fed_list.h"
#include "dbm/matrix.h"

namespace dbm {

namespace {

enum class PairVerdict { Separated, FirstIncludesSecond, SecondIncludesFirst, TryMerge, Keep };

// True when bounds a on x_j - x_i and b on x_i - x_j leave a gap: their
// constants sum below 0, or to 0 with both strict. Pre: both finite.
inline bool separatedBy(EncodedBound a, EncodedBound b) { return int64_t(a) + int64_t(b) - (a & b & 1) <= 0; }

// Entry-wise pre-test of zones A (before) and B (examined), dimension n >= 2.
// Once neither can include the other and too few rows are left to reach the
// equal rows a merge attempt needs, the verdict is Keep, which the caller
// treats as it treats Separated.
PairVerdict pretest(const EncodedBound* A, const EncodedBound* B, uint32_t n, int mode) {
    bool aIncludesB = true, bIncludesA = true;
    uint32_t equalRows = n <= 2 ? 1 : 0;
    const uint32_t needed = mode == 0 ? (n >= 2 ? n - 2 : 0) : 1;
    for (uint32_t i = 1; i < n; ++i) {
        bool rowEqual = false;
        for (uint32_t j = 0; j < i; ++j) {
            const EncodedBound aji = A[j * n + i], aij = A[i * n + j];
            const EncodedBound bji = B[j * n + i], bij = B[i * n + j];
            if (isFinite(aji) && isFinite(bij) && separatedBy(aji, bij)) return PairVerdict::Separated;
            if (isFinite(aij) && isFinite(bji) && separatedBy(aij, bji)) return PairVerdict::Separated;
            if (aji < bji || aij < bij) aIncludesB = false;
            if (aji > bji || aij > bij) bIncludesA = false;
            if (aij == bij && aji == bji) rowEqual = true;
        }
        if (rowEqual) ++equalRows;
        if (!aIncludesB && !bIncludesA && equalRows + (n - 1 - i) < needed) return PairVerdict::Keep;
    }
    if (aIncludesB) return PairVerdict::FirstIncludesSecond;
    if (bIncludesA) return PairVerdict::SecondIncludesFirst;
    const bool promising = mode == 0 ? equalRows + 2 >= n : equalRows != 0;
    return promising ? PairVerdict::TryMerge : PairVerdict::Keep;
}

// Exact merge test of A and B; on success B's zone becomes their hull. Mode 1
// also accepts a hull whose pieces outside A and B each lie in one other zone
// of the list.
bool tryMerge(const FedNode* list, const FedNode* A, FedNode* B, int mode) {
    zoneref_t hull = B->zone;
    hull.hullWith(A->zone);
    fed_t rest(hull);
    rest.subtractZone(B->zone);
    bool merged = rest.isWithinZone(A->zone);
    if (!merged && mode == 1) {
        rest.subtractZone(A->zone);
        for (const FedNode* x = list; x != nullptr && !rest.isEmpty(); x = x->next) {
            if (x != A && x != B) rest.makeRoomFor(x->zone.matrix());
        }
        merged = rest.isEmpty();
    }
    if (merged) B->zone = hull;
    return merged;
}

// Pre: zl is a valid zone list of dimension n.
void absorbAndMergeList(ZoneList& zl, uint32_t n, uint32_t start, int mode) {
    if (zl.count <= 1 || start >= zl.count) return;
    FedNode** bLink = &zl.first;
    for (uint32_t p = start < 1 ? 1 : start; p > 0; --p) bLink = &(*bLink)->next;
    while (*bLink != nullptr) {
        FedNode* B = *bLink;
        if (n <= 1) {  // every zone of dimension 1 is the same
            zl.eraseAt(bLink);
            continue;
        }
        bool erasedB = false;
        for (FedNode** aLink = &zl.first; *aLink != B;) {
            FedNode* A = *aLink;
            const PairVerdict v = pretest(A->zone.matrix(), B->zone.matrix(), n, mode);
            if (v == PairVerdict::FirstIncludesSecond) {
                zl.eraseAt(bLink);
                erasedB = true;
                break;
            }
            const bool merged = v == PairVerdict::TryMerge && tryMerge(zl.first, A, B, mode);
            if (merged || v == PairVerdict::SecondIncludesFirst) {
                const bool predecessor = bLink == &A->next;
                zl.eraseAt(aLink);
                if (predecessor) bLink = aLink;
                if (merged) aLink = &zl.first;  // the hull may absorb or merge with earlier zones
            } else {
                aLink = &A->next;
            }
        }
        if (!erasedB) bLink = &B->next;
    }
}

}  // namespace

void absorbAndMerge(FedNode*& list, uint32_t& count, uint32_t n, uint32_t start, int mode) {
    ZoneList zl{list, count};
    try {
        absorbAndMergeList(zl, n, start, mode);
    } catch (...) {
        list = zl.first;
        count = zl.count;
        throw;
    }
    list = zl.first;
    count = zl.count;
}

void fed_t::absorbAndMerge(uint32_t start, int mode) {
    FedHeader* h = detach();
    dbm::absorbAndMerge(h->list, h->count, h->dimension, start, mode);
}

}  // namespace dbm
