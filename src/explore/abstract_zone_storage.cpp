/*
 * Keeps the bucket chains of the zone hash table: linking a block at a chain head, doubling the
 * bucket array, and unlinking and freeing an entry whose count drops to zero. Each entry's back
 * link holds the address of whatever link points at it. That address may be a bucket slot, which
 * the code treats as a link, so unlinking needs no walk along the chain.
 */
#include "explore/abstract_zone_storage.h"

#include "dbm/encoded.h"
#include "explore/bucket_growth.h"

#include <cstring>

namespace storage {

AbstractZoneStorage::AbstractZoneStorage(base::DataAllocator* allocator, uint32_t growthShift)
    : allocator_(allocator), growthShift_(growthShift & 0xff), buckets_(new uint32_t*[kInitialMask + 1]()) {}

AbstractZoneStorage::~AbstractZoneStorage() { delete[] buckets_; }

namespace {
uint32_t* slotAddress(uint32_t** slot) { return reinterpret_cast<uint32_t*>(slot); }
}  // namespace

void AbstractZoneStorage::linkAtHead(uint32_t* block, uint32_t bucket) {
    uint32_t* head = buckets_[bucket];
    storeLink(block, head);
    if (head != nullptr) storeLink(head + kLinkWords, block);
    // The slot address serves as a link because an entry's next link is its first word, so
    // unlinking the head entry rewrites the bucket slot.
    storeLink(block + kLinkWords, slotAddress(&buckets_[bucket]));
    buckets_[bucket] = block;
}

void AbstractZoneStorage::grow() {
    // A block starts with its next link, then the link back to the slot that
    // points at it, then the info word with the hash bits.
    uint32_t** fresh = doubledBuckets(
        buckets_, mask_, [](uint32_t* e) { return loadLink(e); }, [](uint32_t* e) { return e[2 * kLinkWords]; },
        [](uint32_t* slot, uint32_t* e) {
            storeLink(slot, e);
            storeLink(e + kLinkWords, slot);
            return e;
        });
    delete[] buckets_;
    buckets_ = fresh;
    // For example, 0xffff becomes 0x1ffff; growth stops once the mask reaches kMaxMask.
    mask_ = 2 * mask_ + 1;
    mayGrow_ = mask_ < kMaxMask;
}

bool AbstractZoneStorage::dropReference(Handle h) {
    uint32_t* block = wordsOf(h) - kLeadingWords;
    uint32_t& info = block[2 * kLinkWords];
    // A sticky count is never decremented, so such an entry is never freed.
    if ((info & 0xffff) == kStickyCount) return false;
    if ((--info & 0xffff) != 0) return false;
    // The size is read from the encoded zone before the block is given back.
    uint32_t words = dbm::encodedSizeInWords(wordsOf(h)) + kLeadingWords;
    uint32_t* next = loadLink(block);
    uint32_t* previousLink = loadLink(block + kLinkWords);
    storeLink(previousLink, next);
    if (next != nullptr) storeLink(next + kLinkWords, previousLink);
    --entryCount_;
    allocator_->deallocate(block, words);
    return true;
}

void AbstractZoneStorage::clearTable() {
    entryCount_ = 0;
    // Only the bucket heads are zeroed; the entry blocks are not deallocated here.
    std::memset(buckets_, 0, (size_t(mask_) + 1) * sizeof(uint32_t*));
}

}  // namespace storage
