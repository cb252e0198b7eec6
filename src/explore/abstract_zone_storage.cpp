#include "explore/abstract_zone_storage.h"

#include "dbm/encoded.h"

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
    storeLink(block + kLinkWords, slotAddress(&buckets_[bucket]));
    buckets_[bucket] = block;
}

void AbstractZoneStorage::grow() {
    uint32_t oldMask = mask_;
    uint32_t newMask = 2 * oldMask + 1;
    uint32_t** fresh = new uint32_t*[size_t(newMask) + 1]();
    for (uint32_t i = 0; i <= oldMask; ++i) {
        uint32_t* tails[2] = {slotAddress(&fresh[i]), slotAddress(&fresh[i + oldMask + 1])};
        for (uint32_t* e = buckets_[i]; e != nullptr;) {
            uint32_t* next = loadLink(e);
            int side = (e[2 * kLinkWords] & (oldMask + 1)) != 0;
            storeLink(tails[side], e);
            storeLink(e + kLinkWords, tails[side]);
            tails[side] = e;
            e = next;
        }
        storeLink(tails[0], nullptr);
        storeLink(tails[1], nullptr);
    }
    delete[] buckets_;
    buckets_ = fresh;
    mask_ = newMask;
    mayGrow_ = newMask < kMaxMask;
}

bool AbstractZoneStorage::dropReference(Handle h) {
    uint32_t* block = wordsOf(h) - kLeadingWords;
    uint32_t& info = block[2 * kLinkWords];
    if ((info & 0xffff) == kStickyCount) return false;
    if ((--info & 0xffff) != 0) return false;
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
    std::memset(buckets_, 0, (size_t(mask_) + 1) * sizeof(uint32_t*));
}

}  // namespace storage
