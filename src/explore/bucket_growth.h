// Doubling of the bucket array that the discrete and zone storages chain
// their entries from.
//
// A bucket holds the first entry of a chain (null: empty); each entry keeps
// the link to the next one inside its own words (storage_words.h). Doubling
// from mask m to 2m + 1 sends the entries of bucket i to bucket i or
// i + m + 1 by the bit m + 1 of the hash bits the entry keeps, so no vector or
// zone is hashed again, and every chain keeps its order. The storages differ
// only in where an entry keeps its next link and hash bits and in whether it
// also links back, which the caller's functions say.
#pragma once

#include "explore/storage_words.h"

#include <cstddef>
#include <cstdint>

namespace storage {

// A new bucket array of mask 2 * oldMask + 1 holding the entries of buckets
// (mask oldMask), which the caller then frees; the entries are relinked, not
// moved. next(e) answers the entry after e; hashWord(e) the word of e holding
// its hash bits; append(slot, e) links e after the link slot `slot` (a bucket
// or an entry's next link) and answers e's own next-link slot.
// Throws std::bad_alloc before touching any entry when the array cannot be had.
template <class Next, class HashWord, class Append>
uint32_t** doubledBuckets(uint32_t** buckets, uint32_t oldMask, Next next, HashWord hashWord, Append append) {
    const uint32_t newMask = 2 * oldMask + 1;
    uint32_t** fresh = new uint32_t*[size_t(newMask) + 1]();
    for (uint32_t i = 0; i <= oldMask; ++i) {
        // Link slots that the next entry of each half is stored into.
        uint32_t* tails[2] = {reinterpret_cast<uint32_t*>(&fresh[i]),
                              reinterpret_cast<uint32_t*>(&fresh[i + oldMask + 1])};
        for (uint32_t* e = buckets[i]; e != nullptr;) {
            uint32_t* following = next(e);
            const int side = (hashWord(e) & (oldMask + 1)) != 0;
            tails[side] = append(tails[side], e);
            e = following;
        }
        storeLink(tails[0], nullptr);
        storeLink(tails[1], nullptr);
    }
    return fresh;
}

}  // namespace storage
