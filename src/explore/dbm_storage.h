// DBMStorage: the zone storage that keeps every zone as a copy of its matrix
// without the diagonal (dbm::writeEncoded), with 16-bit bounds when allowed
// and every finite bound fits.
//
// Besides the table (AbstractZoneStorage) it holds the exact-relation flag
// (true: relation answers 0 to 3; false: only 2 "included" or 0), a scratch
// matrix for comparisons that decode (capacity d grows to d + 2 on demand,
// starting at 13) and the decode cache. Every operation that decodes a stored
// zone caches the result; saving caches the saved matrix.
#pragma once

#include "explore/abstract_zone_storage.h"
#include "explore/zone_decode_cache.h"

#include <memory>

namespace storage {

class DBMStorage : public AbstractZoneStorage {
public:
    static constexpr uint32_t kInitialScratch = 13;

    DBMStorage(base::DataAllocator* allocator, uint32_t growthShift, bool use16);

    void setProperty(const char* key, void* value) override;
    uint32_t read(dbm::zoneref_t& zone, Handle h) override;
    bool lowerBoundsAtMostZero(Handle h) override;
    Handle save(const dbm::zoneref_t& zone, uint32_t hash) override;
    void release(Handle h) override;
    void clear() override;
    int relation(const dbm::zoneref_t& zone, Handle h) override;
    int relationOfHandles(Handle a, Handle b) override;
    bool mergeIfConvex(dbm::zoneref_t& zone, Handle h) override;
    bool isExactRelation() override { return exact_; }
    void hullWith(dbm::zoneref_t& zone, Handle h) override;
    uint32_t dimension(Handle h) override;

    const ZoneDecodeCache& cache() const { return cache_; }

protected:
    bool use16() const { return use16_; }
    void cacheMatrix(Handle h, const dbm::EncodedBound* m, uint32_t d) { cache_.put(h, m, d); }

private:
    // Scratch room for dimension d (reallocated for d + 2 when too small).
    dbm::EncodedBound* scratch(uint32_t d);
    // The stored zone as a matrix: cached, or decoded into the scratch and
    // cached. Pre: h != 0.
    const dbm::EncodedBound* matrixOf(Handle h, uint32_t& d);
    // Relation of matrix m (dimension d) to the stored zone h.
    int relateMatrix(const dbm::EncodedBound* m, uint32_t d, Handle h);

    bool use16_;
    bool exact_ = true;
    uint32_t scratchCapacity_ = kInitialScratch;
    std::unique_ptr<dbm::EncodedBound[]> scratch_;
    ZoneDecodeCache cache_;
};

// zone becomes an unshared, writable zone of dimension d (contents undefined)
// and its entries are returned.
dbm::EncodedBound* makeWritable(dbm::zoneref_t& zone, uint32_t d);

}  // namespace storage
