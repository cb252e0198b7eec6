/*
 * Hands out 16-byte-aligned object slots by bumping an offset through one current chunk. A chunk
 * is a kChunkBytes region mapped at an address that is a multiple of its size, so release finds a
 * slot's chunk by masking the slot's address. Each chunk's header counts its live slots and the
 * bytes carved so far. allocate opens a fresh chunk when the current one cannot fit the request,
 * and release unmaps a chunk that is not current once its count reaches zero. The current pointer
 * and the chunk counter are file-wide state shared by every call, with no locking.
 */
#include "runtime/variable_arena.h"

#include "runtime/runtime_errors.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVELT_ARENA_POISONING 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORVELT_ARENA_POISONING 1
#endif

#ifdef ORVELT_ARENA_POISONING
#include <sanitizer/asan_interface.h>
#define ARENA_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define ARENA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define ARENA_POISON(p, n) ((void)(p), (void)(n))
#define ARENA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace variable_arena {

namespace {

// The start of every chunk; objects follow it.
struct alignas(16) ChunkHeader {
    size_t live = 0;  // objects carved and not released
    size_t used = 0;  // bytes carved, the header included
};

constexpr size_t kAlign = 16;

ChunkHeader* current = nullptr;
size_t chunks = 0;

// Rounds up to a multiple of 16 with a mask, which works because kAlign is a power of two: 1
// becomes 16, 16 stays 16 and 17 becomes 32.
size_t rounded(size_t size) { return (size + kAlign - 1) & ~(kAlign - 1); }

ChunkHeader* chunkOf(void* p) {
    // Clearing the low 20 bits of the address gives the chunk's start, because every chunk is
    // aligned to kChunkBytes; a slot at chunk+0x3A10 maps back to chunk.
    return reinterpret_cast<ChunkHeader*>(reinterpret_cast<uintptr_t>(p) & ~(uintptr_t{kChunkBytes} - 1));
}

char* bytesOf(ChunkHeader* chunk) { return reinterpret_cast<char*>(chunk); }

// A chunk of fresh pages aligned to its size: twice its size mapped, the
// parts before and after the aligned chunk unmapped again. Pages are made
// resident only when written, and an empty chunk goes back to the system.
void* mapAlignedChunk() {
    void* mapped = mmap(nullptr, 2 * kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    // Mapping twice the chunk size guarantees an aligned start inside the region. If the mapping
    // starts 0x1000 past a boundary, aligned lands kChunkBytes-0x1000 later, and the region still
    // reaches aligned+kChunkBytes.
    const uintptr_t aligned = (start + kChunkBytes - 1) & ~(uintptr_t{kChunkBytes} - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    // The tail is whatever follows the aligned chunk; the head and the tail together always come
    // to kChunkBytes.
    const uintptr_t tail = start + 2 * kChunkBytes - (aligned + kChunkBytes);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + kChunkBytes), tail);
    return reinterpret_cast<void*>(aligned);
}

ChunkHeader* newChunk() {
    void* memory = mapAlignedChunk();
    ++chunks;
    auto* chunk = new (memory) ChunkHeader();
    // Carving starts right after the header, which is aligned to 16, so every slot is 16-aligned.
    chunk->used = sizeof(ChunkHeader);
    ARENA_POISON(bytesOf(chunk) + chunk->used, kChunkBytes - chunk->used);
    return chunk;
}

void freeChunk(ChunkHeader* chunk) {
    ARENA_UNPOISON(bytesOf(chunk), kChunkBytes);
    chunk->~ChunkHeader();
    munmap(chunk, kChunkBytes);
    --chunks;
}

}  // namespace

void* allocate(size_t size) {
    if (size == 0 || size > kMaxObjectBytes) throw Bug("Variable arena: object size out of range");
    const size_t bytes = rounded(size);
    // The test counts bytes before adding them, so a request that ends exactly at the chunk's end
    // still fits.
    if (current == nullptr || current->used + bytes > kChunkBytes) {
        // The new chunk is mapped before the old one is freed, so a failing mmap throws with
        // current left as it was. An old chunk that still holds live slots stays mapped until
        // release empties it.
        ChunkHeader* fresh = newChunk();
        if (current != nullptr && current->live == 0) freeChunk(current);
        current = fresh;
    }
    char* p = bytesOf(current) + current->used;
    current->used += bytes;
    ++current->live;
    ARENA_UNPOISON(p, bytes);
    return p;
}

void release(void* p, size_t size) noexcept {
    ChunkHeader* chunk = chunkOf(p);
    const size_t bytes = rounded(size);
    ARENA_POISON(p, bytes);
    // The count drops before any check, so releasing the last live slot of any chunk sees zero.
    --chunk->live;
    if (chunk == current) {
        if (chunk->live == 0) {
            // The current chunk is never unmapped here; once emptied, it is rewound to just past
            // its header so that the next allocate reuses it from the start.
            chunk->used = sizeof(ChunkHeader);
        } else if (static_cast<char*>(p) + bytes == bytesOf(chunk) + chunk->used) {
            chunk->used -= bytes;
        }
        return;
    }
    // A chunk that is no longer current goes back to the system once it has emptied.
    if (chunk->live == 0) freeChunk(chunk);
}

size_t chunkCount() { return chunks; }

}  // namespace variable_arena
