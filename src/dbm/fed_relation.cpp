// Inclusion and relation tests of federations. isIncludedIn is exact: it
// answers from entry-wise zone tests when it can and subtracts otherwise.
// compareZoneWise and relationWithMatrix are sufficient tests that compare
// whole zones only and never subtract. overlaps is exact.
#include <algorithm>
#include <cassert>

#include "dbm/fed.h"
#include "dbm/fed_scratch.h"
#include "dbm/matrix.h"

namespace dbm {

// Entry-wise containment in a single zone decides the answer exactly when g has one zone; with
// several zones, z can lie in their union without lying in any one of them, so only then is g
// subtracted from a copy of z.
bool isZoneIncludedIn(const zoneref_t& z, const fed_t& g) {
    if (z.isEmpty()) return true;
    if (g.isEmpty()) return false;
    if (g.someZoneContains(z)) return true;
    if (g.size() == 1) return false;
    fed_t rest(z);
    rest.subtractAll(g);
    return rest.isEmpty();
}

// Cheap tests run first: a single zone delegates, and when every zone of this lies in the other's
// first zone the answer is true without subtracting.
bool fed_t::isIncludedIn(const fed_t& other) const {
    if (isEmpty() || h_ == other.h_) return true;
    if (other.isEmpty()) return false;
    assert(other.getDimension() == h_->dimension);
    if (size() == 1) return isZoneIncludedIn(firstZone(), other);
    if (relationWithMatrix(other.firstZone().matrix()) & Subset) return true;
    // Against a single zone the Subset test just made is exact, so its failure means some zone
    // sticks out.
    if (other.size() == 1) return false;
    fed_t rest = *this;
    rest.subtractAll(other);
    return rest.isEmpty();
}

// The Subset bit is set when every zone lies within m, the Superset bit when at least one zone
// contains m; an empty federation gives the Subset bit alone.
Relation fed_t::relationWithMatrix(const EncodedBound* m) const {
    const uint32_t n = h_->dimension;
    if (size() == 1) return compareMatrices(firstZone().matrix(), m, n);
    int every = Subset, some = Different;
    for (const zoneref_t& z : *this) {
        const Relation r = compareMatrices(z.matrix(), m, n);
        if (!(r & Subset)) every = Different;
        if (r & Superset) some = Superset;
    }
    return static_cast<Relation>(every | some);
}

// Sufficient only: Subset when each own zone lies in some zone of other, Superset when each of the
// other's zones lies in some own zone; a union covered only by several zones together is not
// detected.
Relation fed_t::compareZoneWise(const fed_t& other) const {
    if (h_ == other.h_) return Equal;
    if (h_->dimension != other.h_->dimension) return Different;
    if (isEmpty()) return other.isEmpty() ? Equal : Subset;
    if (other.isEmpty()) return Superset;
    if (other.size() == 1) return relationWithMatrix(other.firstZone().matrix());
    const uint32_t n = h_->dimension;
    const uint32_t mine = size(), theirs = other.size();
    // Slots 0 to mine-1 mark own zones, slots mine onward the other's; e.g. 3 and 2 zones use
    // slots 0-2 and 3-4.
    FedScratch<bool, 256> marks(mine + theirs);
    for (uint32_t k = 0; k < mine + theirs; ++k) marks[k] = false;
    uint32_t a = 0;
    for (const zoneref_t& za : *this) {
        uint32_t b = mine;
        for (const zoneref_t& zb : other) {
            // A pair whose two zones are both marked already cannot change any mark, so its
            // comparison is skipped.
            if (!(marks[a] && marks[b])) {
                const Relation r = compareMatrices(za.matrix(), zb.matrix(), n);
                if (r & Subset) marks[a] = true;
                if (r & Superset) marks[b] = true;
            }
            ++b;
        }
        ++a;
    }
    bool allMine = true, allTheirs = true;
    for (uint32_t k = 0; k < mine; ++k) allMine = allMine && marks[k];
    for (uint32_t k = mine; k < mine + theirs; ++k) allTheirs = allTheirs && marks[k];
    return static_cast<Relation>((allMine ? Subset : 0) | (allTheirs ? Superset : 0));
}

// A union lies in a convex zone exactly when each of its zones does, so entry-wise tests are exact
// here.
bool fed_t::isWithinZone(const zoneref_t& z) const {
    if (isEmpty()) return true;
    if (z.isEmpty()) return false;
    for (const zoneref_t& y : *this) {
        if (!isSubsetMatrix(y.matrix(), z.matrix(), h_->dimension)) return false;
    }
    return true;
}

bool fed_t::someZoneContains(const zoneref_t& z) const {
    if (z.isEmpty()) return true;
    for (const zoneref_t& y : *this) {
        if (isSubsetMatrix(z.matrix(), y.matrix(), h_->dimension)) return true;
    }
    return false;
}

bool fed_t::isWithinMatrix(const EncodedBound* m, uint32_t n) const {
    for (const zoneref_t& y : *this) {
        if (!isSubsetMatrix(y.matrix(), m, n)) return false;
    }
    return true;
}

// Exact: the pairwise entry test only rejects quickly; a pair that passes it
// is intersected in a scratch matrix, since a contradiction can run along a
// cycle through several clocks of both zones.
bool fed_t::overlaps(const fed_t& other) const {
    if (h_ == other.h_) return true;
    const uint32_t n = h_->dimension;
    assert(isEmpty() || other.isEmpty() || other.getDimension() == n);
    if (isEmpty() || other.isEmpty()) return false;
    // n*n entries stay inline up to n = 16 (256); n = 17 needs 289 and goes to the heap.
    FedScratch<EncodedBound, 256> meet(size_t(n) * n);
    for (const zoneref_t& a : *this) {
        for (const zoneref_t& b : other) {
            if (!matricesIntersect(a.matrix(), b.matrix(), n)) continue;
            // The intersection is made on a copy, since a's matrix may be shared and must not
            // change.
            std::copy_n(a.matrix(), size_t(n) * n, meet.data());
            if (intersectMatrices(meet.data(), b.matrix(), n)) return true;
        }
    }
    return false;
}

}  // namespace dbm
