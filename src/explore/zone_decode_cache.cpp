/*
 * Fills and empties the decode cache. put copies a d*d matrix into the slot of its handle and
 * reuses the slot's buffer when the dimension matches. clear frees every buffer.
 */
#include "explore/zone_decode_cache.h"

#include "base/hash.h"

#include <cstring>

namespace storage {

void ZoneDecodeCache::put(Handle h, const dbm::EncodedBound* m, uint32_t d) {
    Slot& s = slots_[h % kSlots];
    if (s.handle == h && s.matrix) return;
    size_t entries = size_t(d) * d;
    // A slot emptied by forget keeps its matrix, so a later zone of the same dimension still
    // reuses that buffer.
    if (!s.matrix || s.dimension != d) {
        s.matrix.reset();
        s.handle = 0;
        s.matrix.reset(new dbm::EncodedBound[entries]);
    }
    s.handle = h;
    s.dimension = d;
    base::copyWordRange(s.matrix.get(), m, entries);
}

void ZoneDecodeCache::clear() {
    for (Slot& s : slots_) {
        s.handle = 0;
        s.dimension = 0;
        s.matrix.reset();
    }
}

}  // namespace storage
