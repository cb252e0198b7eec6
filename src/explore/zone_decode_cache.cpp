#include "explore/zone_decode_cache.h"

#include "base/hash.h"

#include <cstring>

namespace storage {

namespace {
constexpr size_t kWordLoopLimit = 179;  // larger matrices use memcpy
}

void ZoneDecodeCache::put(Handle h, const dbm::EncodedBound* m, uint32_t d) {
    Slot& s = slots_[h % kSlots];
    if (s.handle == h && s.matrix) return;
    size_t entries = size_t(d) * d;
    if (!s.matrix || s.dimension != d) {
        s.matrix.reset();
        s.handle = 0;
        s.matrix.reset(new dbm::EncodedBound[entries]);
    }
    s.handle = h;
    s.dimension = d;
    if (entries <= kWordLoopLimit) base::copyWords(s.matrix.get(), m, entries);
    else
        std::memcpy(s.matrix.get(), m, entries * sizeof(dbm::EncodedBound));
}

void ZoneDecodeCache::clear() {
    for (Slot& s : slots_) {
        s.handle = 0;
        s.dimension = 0;
        s.matrix.reset();
    }
}

}  // namespace storage
