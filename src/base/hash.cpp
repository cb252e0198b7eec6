// The word-array hash and the doubling of chained hash tables (see hash.h).
#include "base/hash.h"

#include <new>

namespace base {

namespace {
constexpr uint32_t kMix = 0x5bd1e995;

// Assembles the word little-endian byte by byte, so the hash does not depend on host byte order or
// pointer alignment.
uint32_t readWord(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

template <typename Entry>
Entry** newBucketArray(uint32_t count) {
    Entry** fresh = new Entry*[count];  // throws std::bad_alloc, table untouched
    std::memset(fresh, 0, sizeof(Entry*) * count);
    return fresh;
}
}  // namespace

uint32_t hashBytes(const void* data, uint32_t len, uint32_t seed) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint32_t h = seed ^ len;
    uint32_t n = len;
    for (; n >= 4; n -= 4, p += 4) {
        uint32_t k = readWord(p);
        k *= kMix;
        k ^= k >> 24;
        k *= kMix;
        h = (h * kMix) ^ k;
    }
    if (n > 0) {
        uint32_t tail = 0;
        // The last one to three bytes are combined little-endian before one more mixing step; e.g.
        // bytes 01 02 03 give tail 0x030201.
        for (uint32_t i = n; i-- > 0;) tail = (tail << 8) | p[i];
        h = (h * kMix) ^ tail;
    }
    h ^= h >> 13;
    h *= kMix;
    h ^= h >> 15;
    return h;
}

void growChainTable(ChainEntry**& buckets, uint32_t& mask) {
    uint32_t n = mask + 1;
    ChainEntry** fresh = newBucketArray<ChainEntry>(2 * n);
    for (uint32_t i = 0; i < n; ++i) {
        for (ChainEntry* e = buckets[i]; e != nullptr;) {
            ChainEntry* next = e->next;
            // With the old mask n - 1 the entry sat in bucket hash & (n - 1) = i, so bit n alone
            // picks the new bucket. E.g. n = 4 and hash 13 (binary 1101): old bucket 1, bit 4 set,
            // new bucket 5 = 13 & 7. Pushing at the head reverses each chain's order.
            ChainEntry*& head = fresh[(e->hash & n) ? i + n : i];
            e->next = head;
            head = e;
            e = next;
        }
    }
    // Only the bucket array is replaced; entries are relinked in place, so pointers to them stay
    // valid.
    delete[] buckets;
    buckets = fresh;
    mask = 2 * n - 1;
}

void growLinkedChainTable(LinkedChainEntry**& buckets, uint32_t& mask) {
    uint32_t n = mask + 1;
    LinkedChainEntry** fresh = newBucketArray<LinkedChainEntry>(2 * n);
    for (uint32_t i = 0; i < n; ++i) {
        for (LinkedChainEntry* e = buckets[i]; e != nullptr;) {
            LinkedChainEntry* next = e->next;
            LinkedChainEntry*& head = fresh[(e->info & n) ? i + n : i];
            e->next = head;
            // The old head now hangs off e->next, and e's back link points at the bucket slot
            // itself, so unlinking e later rewrites the bucket head.
            if (head) head->prevLink = &e->next;
            e->prevLink = &head;
            head = e;
            e = next;
        }
    }
    delete[] buckets;
    buckets = fresh;
    mask = 2 * n - 1;
}

}  // namespace base
