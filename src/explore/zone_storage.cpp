/*
 * Maps a zone storage kind to its implementation and display name. Bit 0 of the kind selects
 * 16-bit bounds, kinds 2 and 3 select the minimal-graph storage, and any kind outside 0 to 3 is
 * treated as kind 1.
 */
#include "explore/zone_storage.h"

#include "explore/dbm_storage.h"
#include "explore/min_dbm_storage.h"

namespace storage {

const char* const kExactRelationKey = "base:EXACT_RELATION";

namespace {
const char* const kZoneStorageNames[4] = {"DBM copy without diagonal", "DBM copy on int16 without diagonal",
                                          "DBM minimal graph reduction", "DBM minimal graph reduction on int16"};
int knownKind(int kind) { return kind >= 0 && kind <= 3 ? kind : 1; }
}  // namespace

ZoneStorage* createZoneStorage(base::DataAllocator* allocator, uint32_t growthShift, int kind) {
    kind = knownKind(kind);
    bool use16 = (kind & 1) != 0;
    if (kind >= 2) return new MinDBMStorage(allocator, growthShift, use16);
    return new DBMStorage(allocator, growthShift, use16);
}

const char* zoneStorageName(int kind) { return kZoneStorageNames[knownKind(kind)]; }

// Any level other than 0 or 2, including negative ones, gives kind 1.
int zoneStorageKindOfLevel(int level) { return level == 0 ? 0 : level == 2 ? 3 : 1; }

}  // namespace storage
