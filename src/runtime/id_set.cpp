/*
 * Implements the two-word slot of IdSet: block and setBlock pack a heap pointer into the words,
 * assign and merge build their new storage before clear releases the old, and insert shifts in
 * place while a block has room, else merges into a larger block.
 */
#include "runtime/id_set.h"

#include <cstring>
#include <new>

namespace {

// A heap block: size, capacity, then capacity ids.
int32_t* newIdBlock(size_t capacity) {
    // Raw storage of capacity + 2 words, released by operator delete in clear.
    auto* block = static_cast<int32_t*>(::operator new((capacity + 2) * sizeof(int32_t)));
    block[0] = 0;
    block[1] = static_cast<int32_t>(capacity);
    return block;
}

}  // namespace

IdSet::IdSet(const IdSet& other) { assign(other.begin(), other.size()); }

IdSet::IdSet(IdSet&& other) noexcept {
    std::memcpy(words_, other.words_, sizeof words_);
    // The source is left empty, so its destructor frees nothing.
    other.words_[0] = other.words_[1] = 0;
}

IdSet& IdSet::operator=(const IdSet& other) {
    if (this != &other) assign(other.begin(), other.size());
    return *this;
}

IdSet& IdSet::operator=(IdSet&& other) noexcept {
    if (this != &other) {
        // Releases this set's own block before taking the other's.
        clear();
        std::memcpy(words_, other.words_, sizeof words_);
        other.words_[0] = other.words_[1] = 0;
    }
    return *this;
}

IdSet& IdSet::operator=(const std::set<int32_t>& ids) {
    const std::vector<int32_t> ascending(ids.begin(), ids.end());
    assign(ascending.data(), ascending.size());
    return *this;
}

int32_t* IdSet::block() const {
    // A one-id slot or the empty set holds no pointer.
    if (words_[0] == kOneTag || empty()) return nullptr;
    const uint64_t bits = uint64_t{static_cast<uint32_t>(words_[0])} | uint64_t{static_cast<uint32_t>(words_[1])} << 32;
    return reinterpret_cast<int32_t*>(static_cast<uintptr_t>(bits));
}

void IdSet::setBlock(int32_t* block) {
    const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(block));
    words_[0] = static_cast<int32_t>(static_cast<uint32_t>(bits));
    words_[1] = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
}

const int32_t* IdSet::begin() const {
    if (const int32_t* b = block()) return b + 2;
    return &words_[1];
}

size_t IdSet::size() const {
    if (const int32_t* b = block()) return static_cast<size_t>(b[0]);
    return words_[0] == kOneTag ? 1 : 0;
}

void IdSet::clear() {
    if (int32_t* b = block()) ::operator delete(b);
    words_[0] = words_[1] = 0;
}

void IdSet::assign(const int32_t* ids, size_t n) {
    // ids may point into this set's own block: copy before releasing it.
    if (n == 1) {
        const int32_t id = ids[0];
        clear();
        words_[0] = kOneTag;
        words_[1] = id;
        return;
    }
    // n = 0 leaves fresh null, so the set ends empty.
    int32_t* fresh = nullptr;
    if (n > 1) {
        fresh = newIdBlock(n);
        std::copy(ids, ids + n, fresh + 2);
        fresh[0] = static_cast<int32_t>(n);
    }
    clear();
    if (fresh != nullptr) setBlock(fresh);
}

void IdSet::insert(int32_t id) {
    const int32_t* first = begin();
    const size_t n = size();
    const int32_t* at = std::lower_bound(first, first + n, id);
    if (at != first + n && *at == id) return;
    int32_t* b = block();
    // With spare capacity the tail moves up one place and the id goes in at its sorted position.
    if (b != nullptr && static_cast<size_t>(b[0]) < static_cast<size_t>(b[1])) {
        int32_t* ids = b + 2;
        const size_t k = static_cast<size_t>(at - ids);
        std::copy_backward(ids + k, ids + n, ids + n + 1);
        ids[k] = id;
        ++b[0];
        return;
    }
    // Otherwise a new block of twice the size, at least 4: a one-id slot becomes a block of
    // capacity 4.
    merge(&id, 1, std::max<size_t>(2 * n, 4));
}

void IdSet::merge(const int32_t* ids, size_t n, size_t capacity) {
    if (n == 0) return;
    const size_t held = size();
    if (held == 0) {
        assign(ids, n);
        return;
    }
    int32_t* fresh = newIdBlock(std::max(capacity, held + n));
    // Both runs are ascending and distinct, so set_union keeps that order and counts a shared id
    // once; the old ids are read before clear releases them.
    int32_t* out = std::set_union(begin(), end(), ids, ids + n, fresh + 2);
    fresh[0] = static_cast<int32_t>(out - (fresh + 2));
    clear();
    setBlock(fresh);
}
