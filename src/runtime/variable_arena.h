// Storage of Variable objects (the operator new and delete of Variable).
//
// A model may have millions of variables, one object per array element, all
// made while it loads and all released together when it goes. Instead of a heap
// block each (with its header, and a call into the heap allocator per element),
// variables are carved one after the other from chunks of kChunkBytes, pages
// mapped from the system and aligned to their size, so that an object finds its
// chunk by its address. Pages become resident only when written, so a small
// model holds little of its chunk. A chunk's header counts the live objects in
// it; the release of the last one frees the chunk, and releasing the object
// carved last from the current chunk gives its bytes back at once (temporary
// variables made and erased while compiling). Other released bytes are not
// reused until their chunk is empty.
//
// Single-threaded, like the engine: the current chunk is process-wide.
// Under the address sanitizer the bytes of a chunk that hold no live object
// are poisoned, so a use after release is still caught.
#pragma once

#include <cstddef>

namespace variable_arena {

inline constexpr size_t kChunkBytes = size_t{1} << 20;
// Objects above this size are an internal fault (a Variable is far smaller).
inline constexpr size_t kMaxObjectBytes = 1024;

// Pre: 0 < size <= kMaxObjectBytes. Throws std::bad_alloc.
void* allocate(size_t size);
// Pre: p came from allocate(size) and was not released.
void release(void* p, size_t size) noexcept;

// Chunks now held (live objects, or the current chunk); for tests.
size_t chunkCount();

}  // namespace variable_arena
