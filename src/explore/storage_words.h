// Handles and entry words shared by the discrete and zone storages.
//
// Storages intern vectors and zones in blocks of 32-bit words taken from a
// base::DataAllocator. Such a block is only 4-byte aligned, so the chain links
// that the tables keep inside their entries (one pointer each, kLinkWords
// words) are read and written with memcpy rather than through a pointer type.
//
// A Handle is one machine word: either a self-contained value (the compact
// forms of the discrete storages, with non-zero low bits) or the address of a
// 32-bit word inside an entry (low two bits clear). 0 is the empty vector or
// the dimension-1 zone.
#pragma once

#include <cstdint>
#include <cstring>

namespace storage {

using Handle = uintptr_t;

// Words that one link (a pointer) takes inside an entry.
constexpr uint32_t kLinkWords = sizeof(void*) / sizeof(uint32_t);

inline uint32_t* loadLink(const uint32_t* at) {
    uint32_t* p;
    std::memcpy(&p, at, sizeof p);
    return p;
}

inline void storeLink(uint32_t* at, uint32_t* p) { std::memcpy(at, &p, sizeof p); }

inline uint32_t* wordsOf(Handle h) { return reinterpret_cast<uint32_t*>(h); }
inline Handle handleOf(const uint32_t* p) { return reinterpret_cast<Handle>(p); }

}  // namespace storage
