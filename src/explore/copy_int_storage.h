// CopyIntStorage: a discrete storage that keeps every non-empty vector as a
// plain array of words in a chained hash table. CompressIntStorage reuses the
// table with its own entry forms.
//
// Table: mask + 1 bucket heads (the mask starts at 0xffff), each the address
// of the header word of the first entry of its chain. An entry is one block
// from the allocator:
//   link (kLinkWords words)  header word of the next entry in the bucket
//   header                   bits 16-31: bits 16-31 of the hash; bits 0-15:
//                            the element count when at most 0x7fff, else 0x8000
//   count                    only when the header says 0x8000
//   elements                 one word each
// A handle is the address of the header word. The bucket of a hash is
// hash & mask. The table doubles when the may-grow flag is set and
// (mask >> growth shift) is below the entry count; entries of bucket i then
// move to i or i + mask + 1 by the header's hash bit of value mask + 1, so no
// vector is read again. Growth stops at 2^26 buckets. The table grows before
// the new entry is allocated, so a failed allocation leaves it consistent.
#pragma once

#include "explore/discrete_storage.h"

#include <cstdint>

namespace storage {

class CopyIntStorage : public DiscreteStorage {
public:
    static constexpr uint32_t kInitialMask = 0xffff;
    static constexpr uint32_t kMaxMask = 0x3ffffff;

    CopyIntStorage(base::DataAllocator* allocator, uint32_t growthShift);
    ~CopyIntStorage() override;

    void unpackChained(ChainRecord** out, ChainRecord* records, Handle h) override;
    uint32_t unpackLocations(const Location** out, Handle h, const LocationTable& base) override;
    Handle saveLocations(const Location* const* locations, uint32_t count, uint32_t hash,
                         const LocationTable& base) override;
    bool equalsLocations(const Location* const* locations, uint32_t count, const LocationTable& base,
                         Handle h) override;
    uint32_t unpack(int32_t* out, Handle h) override;
    Handle save(const int32_t* values, uint32_t count, uint32_t hash) override;
    bool equals(const int32_t* values, uint32_t count, Handle h) override;
    uint32_t unpackMasked(int32_t* out, uint32_t length, Handle h, const uint32_t* mask) override;
    Handle saveMasked(const int32_t* values, uint32_t length, const uint32_t* mask, uint32_t maskWords,
                      uint32_t hash) override;
    bool equalsMasked(const int32_t* values, uint32_t length, Handle h, const uint32_t* mask,
                      uint32_t maskWords) override;
    void clear() override;
    uint32_t length(Handle h) override;

    uint32_t entryCount() const { return entryCount_; }
    uint32_t bucketCount() const { return mask_ + 1; }

protected:
    // Finds the entry with this header (and count word, when countWord) whose
    // data match(data) accepts, or makes one of dataWords words that
    // fill(data) writes. Returns the handle (the header's address).
    template <class Match, class Fill>
    Handle findOrInsert(uint32_t hash, uint32_t header, bool countWord, uint32_t count, uint32_t dataWords,
                        Match&& match, Fill&& fill) {
        uint32_t bucket = hash & mask_;
        for (uint32_t* e = buckets_[bucket]; e != nullptr; e = loadLink(e - kLinkWords)) {
            if (e[0] == header && (!countWord || e[1] == count) && match(e + 1 + countWord)) return handleOf(e);
        }
        // Grow first, so that a failed allocation leaves the table as it was.
        if (mayGrow_ && (mask_ >> growthShift_) < entryCount_ + 1) {
            grow();
            bucket = hash & mask_;
        }
        uint32_t* block = allocator_->allocate(kLinkWords + 1 + countWord + dataWords);
        uint32_t* e = block + kLinkWords;
        e[0] = header;
        if (countWord) e[1] = count;
        fill(e + 1 + countWord);
        storeLink(block, buckets_[bucket]);
        buckets_[bucket] = e;
        ++entryCount_;
        return handleOf(e);
    }

private:
    // Header word and count-word flag of a copied vector of n elements.
    static uint32_t copyHeader(uint32_t hash, uint32_t n) { return (hash & 0xffff0000u) | (n <= 0x7fff ? n : 0x8000u); }
    // Element count and first element of a copied entry.
    static uint32_t storedCount(const uint32_t* e) { return (e[0] & 0x8000u) ? e[1] : (e[0] & 0xffffu); }
    static const int32_t* entryData(const uint32_t* e) {
        return reinterpret_cast<const int32_t*>(e + ((e[0] & 0x8000u) ? 2 : 1));
    }
    void grow();

    uint32_t entryCount_ = 0;
    uint32_t mask_ = kInitialMask;
    uint32_t growthShift_;
    bool mayGrow_ = true;
    uint32_t** buckets_;
};

}  // namespace storage
