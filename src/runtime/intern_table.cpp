/*
 * Gives equal null-terminated arrays one shared copy. internArray measures the array up to and
 * including its first all-zero element, hashes those bytes and looks for an entry in the hash
 * chain with the same hash, length and bytes. On a miss it allocates one block, an InternEntry
 * header followed by the copied bytes, and inserts it. The table is a function-local static
 * created on first use. clearInternTable and the table's destructor detach each bucket's chain and
 * free every entry.
 */
#include "runtime/intern_table.h"

#include "runtime/chained_hash_table.h"

#include "base/hash.h"

#include <cstring>
#include <new>

namespace {

// Header of one allocation; the interned bytes follow it.
struct InternEntry : HashEntry {
    uint32_t bytes;
    unsigned char* data() { return reinterpret_cast<unsigned char*>(this + 1); }
};
// data() starts right after the header, so a header size that is a multiple of pointer alignment
// keeps interned pointer arrays aligned.
static_assert(sizeof(InternEntry) % alignof(void*) == 0, "interned data must be aligned");

struct InternTable {
    ChainedHashTable table;
    ~InternTable() { clear(); }
    void clear() {
        for (uint32_t b = 0; b < table.getBucketCount(); ++b) {
            HashEntry* e = table.detachBucket(b);
            while (e != nullptr) {
                HashEntry* next = e->next;
                // Entries are built by placement new on raw operator new memory, so they are
                // destroyed and freed in two matching steps.
                static_cast<InternEntry*>(e)->~InternEntry();
                ::operator delete(e);
                e = next;
            }
        }
    }
};

InternTable& internTable() {
    static InternTable instance;
    return instance;
}

bool isZero(const unsigned char* element, size_t size) {
    for (size_t k = 0; k < size; ++k) {
        if (element[k] != 0) return false;
    }
    return true;
}

// Bytes of the array up to and including its terminating element.
size_t lengthOf(const unsigned char* array, size_t elementSize) {
    size_t n = 0;
    while (!isZero(array + n, elementSize)) n += elementSize;
    return n + elementSize;
}

}  // namespace

const void* internArray(const void* array, size_t elementSize) {
    const auto* bytes = static_cast<const unsigned char*>(array);
    const size_t length = lengthOf(bytes, elementSize);
    const uint32_t hash = base::hashBytes(bytes, static_cast<uint32_t>(length), 0);
    ChainedHashTable& table = internTable().table;
    for (HashEntry* e = table.chainOf(hash); e != nullptr; e = e->next) {
        auto* entry = static_cast<InternEntry*>(e);
        // Comparing hash and length first avoids most memcmp calls.
        if (entry->hash != hash || entry->bytes != length) continue;
        // Passing an already interned array matches by pointer, without comparing bytes.
        if (entry->data() == bytes || std::memcmp(entry->data(), bytes, length) == 0) return entry->data();
    }
    // One allocation holds the header and the array, so the data lives exactly as long as its
    // entry.
    auto* entry = new (::operator new(sizeof(InternEntry) + length)) InternEntry();
    entry->hash = hash;
    entry->bytes = static_cast<uint32_t>(length);
    std::memcpy(entry->data(), bytes, length);
    table.insert(entry);
    return entry->data();
}

void clearInternTable() { internTable().clear(); }

uint32_t getInternedCount() { return internTable().table.size(); }
