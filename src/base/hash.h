// Hashing and word-array utilities.
//
// Zones, discrete states and stored vectors are arrays of 32-bit words. This
// header gives the one hash of such arrays (a MurmurHash2 variant, chained
// through its seed), the doubling of chained hash tables whose entries carry
// their own hash word, and the copy/fill/compare loops over word arrays.
//
// Chained tables: an array of bucket heads and a mask (bucket count - 1, the
// count a power of two); an entry lives in bucket (hash word & mask). Two entry
// layouts are supported:
//   ChainEntry       {next, hash}           singly linked
//   LinkedChainEntry {next, prevLink, info} doubly linked; prevLink is the
//                     address of the word that points at the entry
// Users put their own fields after these. Bit strings are word arrays in which
// bit j of word i stands for element 32*i + j.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace base {

// 32-bit hash of len bytes at data, chained through seed.
uint32_t hashBytes(const void* data, uint32_t len, uint32_t seed);

struct ChainEntry {
    ChainEntry* next;
    uint32_t hash;
};

struct LinkedChainEntry {
    LinkedChainEntry* next;
    LinkedChainEntry** prevLink;
    uint32_t info;
};

// Double a table of singly linked entries: 2n buckets, mask 2n - 1. Entries of
// old bucket i move to i or i + n by bit n of their hash word. Throws
// std::bad_alloc (table unchanged) when the new array cannot be had.
void growChainTable(ChainEntry**& buckets, uint32_t& mask);

// The same for doubly linked entries; back links are rewritten.
void growLinkedChainTable(LinkedChainEntry**& buckets, uint32_t& mask);

// Pre: the ranges do not overlap.
inline void copyWords(uint32_t* dst, const uint32_t* src, size_t count) {
    size_t rest = count & 7;
    for (size_t k = 0; k < rest; ++k) dst[k] = src[k];
    for (size_t k = rest; k < count; k += 8) {
        dst[k] = src[k];
        dst[k + 1] = src[k + 1];
        dst[k + 2] = src[k + 2];
        dst[k + 3] = src[k + 3];
        dst[k + 4] = src[k + 4];
        dst[k + 5] = src[k + 5];
        dst[k + 6] = src[k + 6];
        dst[k + 7] = src[k + 7];
    }
}
inline void copyWords(int32_t* dst, const int32_t* src, size_t count) {
    copyWords(reinterpret_cast<uint32_t*>(dst), reinterpret_cast<const uint32_t*>(src), count);
}

// Beyond this many words memcpy copies faster than the unrolled loop.
constexpr size_t kWordLoopLimit = 179;

// copyWords for short ranges, memcpy for long ones. Pre: no overlap.
inline void copyWordRange(int32_t* dst, const int32_t* src, size_t count) {
    if (count <= kWordLoopLimit) {
        copyWords(dst, src, count);
    } else {
        std::memcpy(dst, src, count * sizeof(int32_t));
    }
}

inline void fillWords(uint32_t* dst, size_t count, uint32_t value) {
    size_t rest = count & 7;
    for (size_t k = 0; k < rest; ++k) dst[k] = value;
    for (size_t k = rest; k < count; k += 8) {
        dst[k] = value;
        dst[k + 1] = value;
        dst[k + 2] = value;
        dst[k + 3] = value;
        dst[k + 4] = value;
        dst[k + 5] = value;
        dst[k + 6] = value;
        dst[k + 7] = value;
    }
}
inline void fillWords(int32_t* dst, size_t count, int32_t value) {
    fillWords(reinterpret_cast<uint32_t*>(dst), count, static_cast<uint32_t>(value));
}

// Zero when every word equals value (also for count 0); non-zero otherwise.
uint32_t differsFromValue(const uint32_t* a, size_t count, uint32_t value);

// True for the same pointer twice (any count), false when exactly one is null,
// else whether the count words are equal. Stops at the first differing block.
inline bool equalWords(const uint32_t* a, const uint32_t* b, size_t count) {
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    size_t rest = count & 7;
    for (size_t k = 0; k < rest; ++k)
        if (a[k] != b[k]) return false;
    for (size_t k = rest; k < count; k += 8) {
        uint32_t diff = (a[k] ^ b[k]) | (a[k + 1] ^ b[k + 1]) | (a[k + 2] ^ b[k + 2]) | (a[k + 3] ^ b[k + 3]) |
                        (a[k + 4] ^ b[k + 4]) | (a[k + 5] ^ b[k + 5]) | (a[k + 6] ^ b[k + 6]) | (a[k + 7] ^ b[k + 7]);
        if (diff) return false;
    }
    return true;
}
inline bool equalWords(const int32_t* a, const int32_t* b, size_t count) {
    return equalWords(reinterpret_cast<const uint32_t*>(a), reinterpret_cast<const uint32_t*>(b), count);
}

// Writes 0, 1, 2, ... into index[32*i + j] for every set bit j of bits[i], in
// order; entries of clear bits are untouched. Returns the number of set bits.
uint32_t indexSetBits(const uint32_t* bits, uint32_t words, uint32_t* index);

// The first a + step*2^k (k = 0, 1, ...) strictly above a; a unchanged when it
// is infinite, NaN stays NaN. Pre: step > 0 (std::invalid_argument otherwise).
double nextDoubleAbove(double a, double step);
// Mirror image: the first a - step*2^k strictly below a.
double nextDoubleBelow(double a, double step);

// Sorts count words into ascending unsigned order in place.
void sortWords(uint32_t* a, size_t count);

}  // namespace base
