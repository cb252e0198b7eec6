/*
 * Stores each non-empty vector as a verbatim word array in the chained table through findOrInsert.
 * An equal vector saved under the same hash gets the existing handle. Location vectors are kept as
 * their indices and turned back into locations through the table passed to the unpacking calls.
 * Masked calls copy or compare only selected positions, in order; an empty selection, like the
 * empty vector, is handle 0. grow and clear maintain the table itself.
 */
#include "explore/copy_int_storage.h"

#include "base/hash.h"
#include "explore/bucket_growth.h"
#include "runtime/location_table.h"

#include <cstring>

namespace storage {

// Masked calls compare this count with the stored count before looking at elements.
uint32_t countSelected(uint32_t length, const uint32_t* mask, uint32_t maskWords) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < length; ++i) n += isSelectedWithin(mask, maskWords, i);
    return n;
}

// Only the low 8 bits of growthShift are kept; the bucket heads start zeroed, so every chain
// starts empty.
CopyIntStorage::CopyIntStorage(base::DataAllocator* allocator, uint32_t growthShift)
    : DiscreteStorage(allocator), growthShift_(growthShift & 0xff), buckets_(new uint32_t*[kInitialMask + 1]()) {}

CopyIntStorage::~CopyIntStorage() { delete[] buckets_; }

void CopyIntStorage::grow() {
    // An entry is its header word, with the next link in front of it.
    uint32_t** fresh = doubledBuckets(
        buckets_, mask_, [](uint32_t* e) { return loadLink(e - kLinkWords); }, [](uint32_t* e) { return e[0]; },
        [](uint32_t* slot, uint32_t* e) {
            // Stores e's header address in slot and returns the address of e's own link word.
            storeLink(slot, e);
            return e - kLinkWords;
        });
    delete[] buckets_;
    buckets_ = fresh;
    // The bucket count doubles; once mask_ reaches kMaxMask (2^26 buckets) the flag stops further
    // growth.
    mask_ = 2 * mask_ + 1;
    mayGrow_ = mask_ < kMaxMask;
}

void CopyIntStorage::clear() {
    entryCount_ = 0;
    // Only the heads and the entry count are reset; the bucket array keeps its grown size and the
    // allocator is not called.
    std::memset(buckets_, 0, (size_t(mask_) + 1) * sizeof(uint32_t*));
}

uint32_t CopyIntStorage::length(Handle h) { return h == 0 ? 0 : storedCount(wordsOf(h)); }

uint32_t CopyIntStorage::unpack(int32_t* out, Handle h) {
    if (h == 0) return 0;
    const uint32_t* e = wordsOf(h);
    uint32_t n = storedCount(e);
    // Data start one word later when the header holds 0x8000 and the count has its own word.
    base::copyWordRange(out, entryData(e), n);
    return n;
}

Handle CopyIntStorage::save(const int32_t* values, uint32_t count, uint32_t hash) {
    if (count == 0) return 0;
    // Counts above 0x7fff get the count word that copyHeader's 0x8000 mark announces; the data
    // take one word per element.
    return findOrInsert(
        hash, copyHeader(hash, count), count > 0x7fff, count, count,
        [&](const uint32_t* data) { return base::equalWords(reinterpret_cast<const int32_t*>(data), values, count); },
        [&](uint32_t* data) { base::copyWordRange(reinterpret_cast<int32_t*>(data), values, count); });
}

bool CopyIntStorage::equals(const int32_t* values, uint32_t count, Handle h) {
    // Handle 0 equals only the empty vector.
    if (h == 0) return count == 0;
    const uint32_t* e = wordsOf(h);
    return storedCount(e) == count && base::equalWords(entryData(e), values, count);
}

Handle CopyIntStorage::saveLocations(const Location* const* locations, uint32_t count, uint32_t hash,
                                     const LocationTable&) {
    if (count == 0) return 0;
    auto match = [&](const uint32_t* data) {
        for (uint32_t k = 0; k < count; ++k)
            if (data[k] != uint32_t(locations[k]->getIndex())) return false;
        return true;
    };
    // Stored words are the locations' indices, which unpackLocations resolves through the table.
    auto fill = [&](uint32_t* data) {
        for (uint32_t k = 0; k < count; ++k) data[k] = uint32_t(locations[k]->getIndex());
    };
    return findOrInsert(hash, copyHeader(hash, count), count > 0x7fff, count, count, match, fill);
}

uint32_t CopyIntStorage::unpackLocations(const Location** out, Handle h, const LocationTable& base) {
    if (h == 0) return 0;
    const uint32_t* e = wordsOf(h);
    uint32_t n = storedCount(e);
    const int32_t* data = entryData(e);
    for (uint32_t k = 0; k < n; ++k) out[k] = &base.at(data[k]);
    return n;
}

bool CopyIntStorage::equalsLocations(const Location* const* locations, uint32_t count, const LocationTable&, Handle h) {
    if (h == 0) return count == 0;
    const uint32_t* e = wordsOf(h);
    if (storedCount(e) != count) return false;
    const int32_t* data = entryData(e);
    for (uint32_t k = 0; k < count; ++k)
        if (data[k] != locations[k]->getIndex()) return false;
    return true;
}

void CopyIntStorage::unpackChained(ChainRecord** out, ChainRecord* records, Handle h) {
    if (h == 0) return;
    const uint32_t* e = wordsOf(h);
    uint32_t n = storedCount(e);
    const int32_t* data = entryData(e);
    // Each element indexes records; every record on that chain is written to out at its own slot.
    for (uint32_t k = 0; k < n; ++k)
        for (ChainRecord* r = &records[data[k]]; r != nullptr; r = r->next) out[r->slot] = r;
}

uint32_t CopyIntStorage::unpackMasked(int32_t* out, uint32_t length, Handle h, const uint32_t* mask) {
    if (h == 0) {
        // An empty stored vector clears all length outputs.
        base::fillWords(out, length, 0);
        return 0;
    }
    const int32_t* data = entryData(wordsOf(h));
    uint32_t k = 0;
    // Selected positions take stored words in order; the others become 0.
    for (uint32_t i = 0; i < length; ++i) out[i] = isSelected(mask, i) ? data[k++] : 0;
    return storedCount(wordsOf(h));
}

Handle CopyIntStorage::saveMasked(const int32_t* values, uint32_t length, const uint32_t* mask, uint32_t maskWords,
                                  uint32_t hash) {
    // Only selected values are stored, so a mask selecting nothing gives handle 0.
    uint32_t count = countSelected(length, mask, maskWords);
    if (count == 0) return 0;
    auto match = [&](const uint32_t* data) {
        uint32_t k = 0;
        for (uint32_t i = 0; i < length; ++i)
            if (isSelectedWithin(mask, maskWords, i) && int32_t(data[k++]) != values[i]) return false;
        return true;
    };
    auto fill = [&](uint32_t* data) {
        uint32_t k = 0;
        for (uint32_t i = 0; i < length; ++i)
            if (isSelectedWithin(mask, maskWords, i)) data[k++] = uint32_t(values[i]);
    };
    return findOrInsert(hash, copyHeader(hash, count), count > 0x7fff, count, count, match, fill);
}

bool CopyIntStorage::equalsMasked(const int32_t* values, uint32_t length, Handle h, const uint32_t* mask,
                                  uint32_t maskWords) {
    uint32_t count = countSelected(length, mask, maskWords);
    if (h == 0) return count == 0;
    const uint32_t* e = wordsOf(h);
    if (storedCount(e) != count) return false;
    const int32_t* data = entryData(e);
    uint32_t k = 0;
    // Stored words are compared with the selected values in order.
    for (uint32_t i = 0; i < length; ++i)
        if (isSelectedWithin(mask, maskWords, i) && data[k++] != values[i]) return false;
    return true;
}

}  // namespace storage
