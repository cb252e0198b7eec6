/*
 * Answers DBMStorage operations over encoded DBM copies kept in the AbstractZoneStorage table,
 * with handle 0 standing for the one-clock zone. Reads and comparisons look in the decode cache
 * first. On a miss they decode the stored words into the target zone, the scratch matrix or a
 * fresh buffer, then put that matrix in the cache so later operations on the same handle skip
 * decoding. release forgets a cache slot only when dropReference reports true, and clear empties
 * table and cache together so no cached matrix outlives its handle.
 */
#include "explore/dbm_storage.h"

#include "dbm/encoded.h"
#include "dbm/fed.h"
#include "dbm/matrix.h"

#include <cassert>

namespace storage {

using dbm::EncodedBound;

// The matrix is reused in place only when it is non-empty, already of dimension d and held by this
// zoneref alone (refCount 1). Otherwise a fresh block with count 1 replaces it, so writing through
// the result never changes a matrix another zone shares.
dbm::EncodedBound* makeWritable(dbm::zoneref_t& zone, uint32_t d) {
    if (!zone.isEmpty() && zone.getDimension() == d && zone.block()->refCount == 1) return zone.mutableMatrix();
    dbm::MatrixBlock* b = dbm::allocMatrixBlock(d);
    b->info = d;
    b->refCount = 1;
    zone = dbm::zoneref_t::adopt(b);
    return b->matrix();
}

DBMStorage::DBMStorage(base::DataAllocator* allocator, uint32_t growthShift, bool use16)
    : AbstractZoneStorage(allocator, growthShift),
      use16_(use16),
      scratch_(new EncodedBound[kInitialScratch * kInitialScratch]) {}

void DBMStorage::setProperty(const char* key, void* value) {
    if (key == kExactRelationKey && value != nullptr) exact_ = *static_cast<bool*>(value);
}

// Growing frees the old buffer before allocating, so a pointer returned earlier is dead after a
// call with a larger d. Example: capacity 13 and d = 20 give capacity 22, a 484-bound buffer.
EncodedBound* DBMStorage::scratch(uint32_t d) {
    if (d > scratchCapacity_) {
        scratch_.reset();
        scratchCapacity_ = d + 2;
        scratch_.reset(new EncodedBound[size_t(scratchCapacity_) * scratchCapacity_]);
    }
    return scratch_.get();
}

const EncodedBound* DBMStorage::matrixOf(Handle h, uint32_t& d) {
    if (const ZoneDecodeCache::Slot* c = cache_.find(h)) {
        d = c->dimension;
        return c->matrix.get();
    }
    // On a miss the result lives in the shared scratch, so it stays valid only until the next
    // operation that uses the scratch.
    d = dbm::encodedDimension(wordsOf(h));
    EncodedBound* s = scratch(d);
    dbm::decodeEncoded(s, wordsOf(h));
    cache_.put(h, s, d);
    return s;
}

Handle DBMStorage::save(const dbm::zoneref_t& zone, uint32_t hash) {
    uint32_t d = zone.getDimension();
    // A dimension-1 zone, holding only the reference clock, is never stored; read, dimension and
    // relation all treat handle 0 as that zone.
    if (d == 1) return 0;
    assert(!zone.isEmpty());
    const EncodedBound* m = zone.matrix();
    Handle h = findOrInsert(
        hash, [&](dbm::EncodedDBM form) { return dbm::equalsEncoded(m, d, form); },
        [&] {
            return dbm::writeEncoded(m, d, false, use16_, allocator_.get(), base::allocateWords, base::releaseWords,
                                     kLeadingWords);
        });
    // Whether the handle was found or newly written, the saved matrix goes into the cache, so a
    // following read or relation of h decodes nothing.
    cache_.put(h, m, d);
    return h;
}

void DBMStorage::release(Handle h) {
    if (h == 0) return;
    if (dropReference(h)) cache_.forget(h);
}

void DBMStorage::clear() {
    clearTable();
    cache_.clear();
}

uint32_t DBMStorage::dimension(Handle h) { return h == 0 ? 1 : dbm::encodedDimension(wordsOf(h)); }

uint32_t DBMStorage::read(dbm::zoneref_t& zone, Handle h) {
    // Handle 0 reads back as the 1×1 matrix whose only bound is kLeZero.
    if (h == 0) {
        *makeWritable(zone, 1) = dbm::kLeZero;
        return 1;
    }
    if (const ZoneDecodeCache::Slot* c = cache_.find(h)) {
        uint32_t d = c->dimension;
        base::copyWords(makeWritable(zone, d), c->matrix.get(), size_t(d) * d);
        return d;
    }
    uint32_t d = dbm::encodedDimension(wordsOf(h));
    EncodedBound* w = makeWritable(zone, d);
    dbm::decodeEncoded(w, wordsOf(h));
    cache_.put(h, w, d);
    return d;
}

bool DBMStorage::lowerBoundsAtMostZero(Handle h) {
    if (h == 0) return true;
    if (const ZoneDecodeCache::Slot* c = cache_.find(h))
        return dbm::lowerBoundsAtMostZero(c->matrix.get(), c->dimension);
    return dbm::encodedLowerBoundsAtMostZero(wordsOf(h));
}

int DBMStorage::relateMatrix(const EncodedBound* m, uint32_t d, Handle h) {
    if (const ZoneDecodeCache::Slot* c = cache_.find(h)) {
        if (c->dimension != d) return dbm::Different;
        // With exact_ the cached path gives the full comparison; without it only Subset or
        // Different.
        if (exact_) return dbm::compareMatrices(m, c->matrix.get(), d);
        return dbm::isSubsetMatrix(m, c->matrix.get(), d) ? dbm::Subset : dbm::Different;
    }
    // The non-exact path compares against the encoded words directly and caches nothing.
    if (!exact_) return dbm::compareWithEncoded(m, d, wordsOf(h), nullptr);
    EncodedBound* s = scratch(d);
    // Clearing s[0] first means a kLeZero there afterwards shows the call filled the scratch; only
    // then is the scratch cached for h.
    s[0] = 0;
    int r = dbm::compareWithEncoded(m, d, wordsOf(h), s);
    if (s[0] == dbm::kLeZero) cache_.put(h, s, d);
    return r;
}

int DBMStorage::relation(const dbm::zoneref_t& zone, Handle h) {
    if (h == 0) return exact_ ? dbm::Equal : dbm::Subset;
    // An empty zone is included in every stored zone.
    if (zone.isEmpty()) return dbm::Subset;
    return relateMatrix(zone.matrix(), zone.getDimension(), h);
}

namespace {
// Turns the relation of x to y into that of y to x: Subset and Superset trade places, Equal and
// Different stay.
int swapSides(int r) { return r == dbm::Superset ? dbm::Subset : r == dbm::Subset ? dbm::Superset : r; }
}  // namespace

int DBMStorage::relationOfHandles(Handle a, Handle b) {
    // Both handles 0 give Equal only in exact mode; a lone zero a is included in any b.
    if (a == 0) return b == 0 && exact_ ? dbm::Equal : dbm::Subset;
    if (b == 0) return exact_ ? dbm::Superset : dbm::Different;
    uint32_t d = dbm::encodedDimension(wordsOf(a));
    const ZoneDecodeCache::Slot* ca = cache_.find(a);
    const ZoneDecodeCache::Slot* cb = cache_.find(b);
    // A cached a is related to b through relateMatrix, which may decode and cache b.
    if (ca != nullptr) return relateMatrix(ca->matrix.get(), d, b);  // caches b only after comparing
    if (cb != nullptr) {
        if (cb->dimension != d) return dbm::Different;
        EncodedBound* s = scratch(d);
        if (exact_) {
            s[0] = 0;
            // b's matrix is the left side here, so swapSides restores the relation of a to b; a is
            // cached only when the scratch was filled.
            int r = swapSides(dbm::compareWithEncoded(cb->matrix.get(), d, wordsOf(a), s));
            if (s[0] == dbm::kLeZero) cache_.put(a, s, d);
            return r;
        }
        dbm::decodeEncoded(s, wordsOf(a));
        int r = dbm::isSubsetMatrix(s, cb->matrix.get(), d) ? dbm::Subset : dbm::Different;
        cache_.put(a, s, d);
        return r;
    }
    uint32_t db = dbm::encodedDimension(wordsOf(b));
    if (db != d) return dbm::Different;
    // With neither side cached, a needs its own buffer because b takes the scratch; both decoded
    // matrices are cached after the comparison.
    std::unique_ptr<EncodedBound[]> ma(new EncodedBound[size_t(d) * d]);
    dbm::decodeEncoded(ma.get(), wordsOf(a));
    EncodedBound* mb = scratch(d);
    dbm::decodeEncoded(mb, wordsOf(b));
    int r = exact_ ? int(dbm::compareMatrices(ma.get(), mb, d))
                   : (dbm::isSubsetMatrix(ma.get(), mb, d) ? dbm::Subset : dbm::Different);
    cache_.put(a, ma.get(), d);
    cache_.put(b, mb, d);
    return r;
}

namespace {

// True when some bound of z and the opposite bound of s admit no common point.
bool disjoint(const EncodedBound* z, const EncodedBound* s, uint32_t d) {
    // For each clock pair (i > j) it tests both directions. Example: z has x1 ≤ 3 (z[1][0] = ≤3)
    // and s has x1 ≥ 5 (s[0][1] = ≤-5); their sum ≤-2 is below ≤0, so no point lies in both.
    for (uint32_t i = 1; i < d; ++i) {
        for (uint32_t j = 0; j < i; ++j) {
            size_t ij = size_t(i) * d + j, ji = size_t(j) * d + i;
            if (dbm::isFinite(z[ij]) && dbm::isFinite(s[ji]) && dbm::addBounds(z[ij], s[ji]) < dbm::kLeZero)
                return true;
            if (dbm::isFinite(s[ij]) && dbm::isFinite(z[ji]) && dbm::addBounds(s[ij], z[ji]) < dbm::kLeZero)
                return true;
        }
    }
    return false;
}

// True when some pair of clocks has both of its bounds equal in z and s.
bool sharesPair(const EncodedBound* z, const EncodedBound* s, uint32_t d) {
    for (uint32_t i = 1; i < d; ++i) {
        for (uint32_t j = 0; j < i; ++j) {
            size_t ij = size_t(i) * d + j, ji = size_t(j) * d + i;
            if (z[ij] == s[ij] && z[ji] == s[ji]) return true;
        }
    }
    return false;
}

}  // namespace

// zone becomes the hull of itself and the stored zone only when that hull adds nothing outside
// them: hull minus zone must lie within s. Example with one clock: z = [0,2], s = [1,4] gives hull
// [0,4] and rest (2,4] inside s, so they merge; s = [3,4] is rejected by disjoint. Every false
// answer leaves zone untouched.
bool DBMStorage::mergeIfConvex(dbm::zoneref_t& zone, Handle h) {
    if (h == 0 || zone.isEmpty()) return false;
    uint32_t d = zone.getDimension();
    uint32_t ds = 0;
    const EncodedBound* s = matrixOf(h, ds);
    if (ds != d) return false;
    const EncodedBound* z = zone.matrix();
    if (disjoint(z, s, d)) return false;
    // With more than one clock, some clock pair must have identical bounds in both zones before
    // the costlier hull test runs.
    if (d > 2 && !sharesPair(z, s, d)) return false;
    dbm::zoneref_t hull = zone;
    hull.hullWithMatrix(s);
    dbm::fed_t rest(hull);
    rest.subtractMatrix(z);
    if (!rest.isWithinMatrix(s, d)) return false;
    zone = hull;
    return true;
}

void DBMStorage::hullWith(dbm::zoneref_t& zone, Handle h) {
    if (h == 0) return;
    if (zone.isEmpty()) {
        read(zone, h);
        return;
    }
    uint32_t d = zone.getDimension();
    EncodedBound* w = zone.mutableMatrix();
    if (const ZoneDecodeCache::Slot* c = cache_.find(h)) {
        // A cached zone of another dimension leaves zone unchanged.
        if (c->dimension == d) dbm::hullIntoMatrix(w, c->matrix.get(), d);
        return;
    }
    dbm::hullWithEncoded(w, d, wordsOf(h), scratch(d));
}

}  // namespace storage
