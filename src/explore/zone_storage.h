// Zone storages: interning of closed zones in their encoded form
// (dbm/encoded.h) behind one-word handles with reference counts.
//
// Saving a zone gives a Handle; an equal zone saved with the same hash shares
// it and counts one more reference. Handle 0 is the zone of dimension 1 (the
// only zone of a system without clocks), which is never stored. Through a
// handle a zone is read back into a dbm::zoneref_t, compared with a live zone
// or another stored zone, merged or hulled, and released.
//
// Relation codes: 0 different, 1 the first zone includes the second,
// 2 the first is included in the second, 3 equal.
#pragma once

#include "base/data_allocator.h"
#include "base/object.h"
#include "dbm/zoneref.h"
#include "explore/storage_words.h"

#include <cstdint>

namespace storage {

// The storage key that sets the exact-relation flag (value: pointer to bool);
// receivers compare the pointer, not the text.
extern const char* const kExactRelationKey;

class ZoneStorage : public base::Object {
public:
    ZoneStorage() = default;
    ~ZoneStorage() override = default;
    ZoneStorage(const ZoneStorage&) = delete;
    ZoneStorage& operator=(const ZoneStorage&) = delete;

    virtual void setProperty(const char* /*key*/, void* /*value*/) {}
    // zone becomes an unshared copy of the stored zone; returns its dimension.
    virtual uint32_t read(dbm::zoneref_t& zone, Handle h) = 0;
    // No clock of the stored zone has a lower bound above 0 (true for 0).
    virtual bool lowerBoundsAtMostZero(Handle h) = 0;
    // Pre: zone is not empty. Post: the handle of the zone, one more reference.
    virtual Handle save(const dbm::zoneref_t& zone, uint32_t hash) = 0;
    // Drops one reference; the last one frees the entry.
    virtual void release(Handle h) = 0;
    // Forgets every entry; handles obtained before are dead.
    virtual void clear() = 0;
    // Relation code of zone to the stored zone.
    virtual int relation(const dbm::zoneref_t& zone, Handle h) = 0;
    virtual int relationOfHandles(Handle a, Handle b) = 0;
    // When the union of zone and the stored zone is a zone: zone becomes it
    // and the answer is true. Otherwise zone is unchanged.
    virtual bool mergeIfConvex(dbm::zoneref_t& zone, Handle h) = 0;
    virtual bool isExactRelation() = 0;
    // zone becomes the convex hull of itself and the stored zone.
    virtual void hullWith(dbm::zoneref_t& zone, Handle h) = 0;
    // Dimension of the stored zone (1 for handle 0).
    virtual uint32_t dimension(Handle h) = 0;
};

// Kinds 0 to 3 (any other kind makes kind 1): 0 copy without diagonal,
// 1 the same with 16-bit bounds where they fit, 2 minimal graph, 3 minimal
// graph with 16-bit bounds. The new storage has reference count 0.
ZoneStorage* createZoneStorage(base::DataAllocator* allocator, uint32_t growthShift, int kind);
const char* zoneStorageName(int kind);
// Zone kind of a compactness level (0 -> 0, 1 -> 1, 2 -> 3).
int zoneStorageKindOfLevel(int level);

}  // namespace storage
