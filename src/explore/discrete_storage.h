// Discrete storages: interning of vectors of 32-bit integers behind one-word
// handles.
//
// Saving a vector gives a Handle; an equal vector saved again with the same
// hash gives the same handle, so callers compare handles by identity. Handle 0
// is the empty vector. Handles carry no reference count and stay valid until
// clear() or destruction. A handle must be read with the family of operations
// that made it: plain, location or masked (with the same mask); nothing
// detects a mix.
//
// Location vectors are arrays of Location pointers stored as their indices in
// the system's LocationTable, which is passed as the base on every call.
// Masks are bit strings of 32-bit words: element i is bit i % 32 of word i / 32
// (bits beyond the given mask words count as clear).
//
// Two kinds exist: CopyIntStorage (one word per element in a hash table) and
// CompressIntStorage (bit-packed, short vectors inside the handle word).
#pragma once

#include "base/data_allocator.h"
#include "base/object.h"
#include "explore/storage_words.h"

#include <cstdint>

class Location;
class LocationTable;

namespace storage {

// Record type of unpackChained: a slot number and the next record of a chain.
struct ChainRecord {
    int32_t slot;
    ChainRecord* next;
};

class DiscreteStorage : public base::Object {
public:
    explicit DiscreteStorage(base::DataAllocator* allocator) : allocator_(allocator) {}
    ~DiscreteStorage() override = default;
    DiscreteStorage(const DiscreteStorage&) = delete;
    DiscreteStorage& operator=(const DiscreteStorage&) = delete;

    // For every stored element e in order, walks the chain starting at
    // records[e] and sets out[slot] to the address of each record on it.
    virtual void unpackChained(ChainRecord** out, ChainRecord* records, Handle h) = 0;
    // Writes the locations into out and returns their count.
    virtual uint32_t unpackLocations(const Location** out, Handle h, const LocationTable& base) = 0;
    virtual Handle saveLocations(const Location* const* locations, uint32_t count, uint32_t hash,
                                 const LocationTable& base) = 0;
    virtual bool equalsLocations(const Location* const* locations, uint32_t count, const LocationTable& base,
                                 Handle h) = 0;

    // Pre: out has room for length(h) words. Returns the element count.
    virtual uint32_t unpack(int32_t* out, Handle h) = 0;
    // Post: a handle that equals the handle of every earlier save of an equal
    // vector with the same hash; 0 for count 0.
    virtual Handle save(const int32_t* values, uint32_t count, uint32_t hash) = 0;
    // True when h holds exactly these values.
    virtual bool equals(const int32_t* values, uint32_t count, Handle h) = 0;

    // out[i] for i < length: the next stored element when bit i of the mask
    // is set, else 0. Returns the stored count. Pre: the mask covers length.
    virtual uint32_t unpackMasked(int32_t* out, uint32_t length, Handle h, const uint32_t* mask) = 0;
    // Stores the selected values; 0 when no bit is set.
    virtual Handle saveMasked(const int32_t* values, uint32_t length, const uint32_t* mask, uint32_t maskWords,
                              uint32_t hash) = 0;
    virtual bool equalsMasked(const int32_t* values, uint32_t length, Handle h, const uint32_t* mask,
                              uint32_t maskWords) = 0;

    // Forgets every entry; handles obtained before are dead.
    virtual void clear() = 0;
    // Entries are never freed one by one: no effect.
    virtual void release(Handle) {}
    // Element count of h (0 for handle 0).
    virtual uint32_t length(Handle h) = 0;
    virtual void noOperation() {}

    base::DataAllocator* getAllocator() const { return allocator_.get(); }

protected:
    base::ObjectRef<base::DataAllocator> allocator_;
};

// Kind 1 makes a CompressIntStorage, any other kind a CopyIntStorage. The
// growth shift's low 8 bits: the table grows when the entry count exceeds
// mask >> shift. The new storage has reference count 0.
DiscreteStorage* createDiscreteStorage(base::DataAllocator* allocator, uint32_t growthShift, int kind);
const char* discreteStorageName(int kind);
// Discrete kind of a compactness level (0, 1 -> 0; 2 -> 1).
int discreteStorageKindOfLevel(int level);

// Number of selected elements among the first length (mask words beyond
// maskWords count as clear).
uint32_t countSelected(uint32_t length, const uint32_t* mask, uint32_t maskWords);

inline bool isSelected(const uint32_t* mask, uint32_t i) { return (mask[i >> 5] >> (i & 31)) & 1u; }
// isSelected for a mask of maskWords words; elements beyond it count as clear.
inline bool isSelectedWithin(const uint32_t* mask, uint32_t maskWords, uint32_t i) {
    return (i >> 5) < maskWords && isSelected(mask, i);
}

}  // namespace storage
