// AbstractZoneStorage: the hash table of the zone storages.
//
// Buckets: mask + 1 heads (the mask starts at 0xffff), each the address of the
// first entry block of its chain. An entry is one block from the allocator:
//   link      (kLinkWords)  start of the next entry block in the bucket
//   back link (kLinkWords)  address of the link that points at this entry (a
//                           bucket slot or the previous entry's link), so an
//                           entry unlinks itself in constant time
//   info                    bits 16-31: bits 16-31 of the zone's hash;
//                           bits 0-15: the reference count, 0xffff sticky
//   encoded zone            dbm::EncodedDBM, header word first
// A handle is the address of the encoded zone. The bucket of a hash is
// hash & mask; growth doubles the table as in the discrete storages, moving
// entries by the info word's hash bit, up to 2^26 buckets.
#pragma once

#include "explore/zone_storage.h"

namespace storage {

class AbstractZoneStorage : public ZoneStorage {
public:
    static constexpr uint32_t kInitialMask = 0xffff;
    static constexpr uint32_t kMaxMask = 0x3ffffff;
    // Words in front of the encoded zone.
    static constexpr uint32_t kLeadingWords = 2 * kLinkWords + 1;
    static constexpr uint32_t kStickyCount = 0xffff;

    AbstractZoneStorage(base::DataAllocator* allocator, uint32_t growthShift);
    ~AbstractZoneStorage() override;

    uint32_t entryCount() const { return entryCount_; }
    uint32_t bucketCount() const { return mask_ + 1; }
    // Reference count of a stored zone. Pre: h != 0 and alive.
    static uint32_t referenceCount(Handle h) { return wordsOf(h)[-1] & 0xffff; }

protected:
    // Finds the entry whose hash bits match and equal(encoded) accepts and
    // counts a reference, or links the block that write() returns (a block
    // with kLeadingWords words in front of the encoded zone) with count 1.
    template <class Equal, class Write>
    Handle findOrInsert(uint32_t hash, Equal&& equal, Write&& write) {
        uint32_t bucket = hash & mask_;
        for (uint32_t* e = buckets_[bucket]; e != nullptr; e = loadLink(e)) {
            uint32_t& info = e[2 * kLinkWords];
            if (((info ^ hash) & 0xffff0000u) == 0 && equal(e + kLeadingWords)) {
                if ((info & 0xffff) != kStickyCount) ++info;
                return handleOf(e + kLeadingWords);
            }
        }
        // Grow first, so that a failed allocation leaves the table as it was.
        if (mayGrow_ && (mask_ >> growthShift_) < entryCount_ + 1) {
            grow();
            bucket = hash & mask_;
        }
        uint32_t* block = write();
        block[2 * kLinkWords] = (hash & 0xffff0000u) | 1;
        linkAtHead(block, bucket);
        ++entryCount_;
        return handleOf(block + kLeadingWords);
    }
    // Drops one reference; true when the entry was freed.
    bool dropReference(Handle h);
    // Forgets every entry (their words stay with the allocator).
    void clearTable();

    base::ObjectRef<base::DataAllocator> allocator_;

private:
    void linkAtHead(uint32_t* block, uint32_t bucket);
    void grow();

    uint32_t entryCount_ = 0;
    uint32_t mask_ = kInitialMask;
    uint32_t growthShift_;
    bool mayGrow_ = true;
    uint32_t** buckets_;
};

}  // namespace storage
