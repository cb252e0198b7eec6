// The process-wide interning table of null-terminated arrays.
//
// intern gives every null-terminated array (of 32-bit words, or of pointers
// such as the Edge pointers of a transition) one canonical copy, so that
// equal arrays are stored once and compared by pointer. Representation: a
// ChainedHashTable of entries, each one allocation holding the chain link, the
// hash of the array's bytes (terminator included, base::hashBytes with seed
// 0), the byte length, and the copied array itself. Arrays of different
// element sizes never match each other. Interned arrays stay valid until
// clearInternTable, which runs when the server drops its model
// (server/process_tables.h).
#pragma once

#include <cstddef>
#include <cstdint>

// Finds or inserts the array of elementSize-byte elements ending with the
// first all-zero element; answers the canonical copy.
const void* internArray(const void* array, size_t elementSize);
// Frees every interned array; the table keeps its buckets.
void clearInternTable();
// Number of arrays interned now.
uint32_t getInternedCount();

inline const int32_t* intern(const int32_t* words) {
    return static_cast<const int32_t*>(internArray(words, sizeof(int32_t)));
}

template <typename T>
T* const* intern(T* const* list) {
    return static_cast<T* const*>(internArray(list, sizeof(T*)));
}

// True for the same array; otherwise whether the arrays agree element by
// element up to a common terminator.
template <typename T>
bool equalNullTerminated(const T* a, const T* b) {
    if (a == b) return true;
    for (;; ++a, ++b) {
        if (*a != *b) return false;
        if (*a == T()) return true;
    }
}

// Number of entries of a null-terminated list, the terminator included.
template <typename T>
size_t countNullTerminated(const T* list) {
    size_t n = 1;
    while (*list++ != T()) ++n;
    return n;
}
