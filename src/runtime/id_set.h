// A set of variable ids: what a run-time expression reads and writes.
//
// Representation: one 64-bit slot, held as two 32-bit words:
//   both words 0      the empty set
//   first word 1      one id, the second word
//   otherwise         the two halves of a pointer (low half first) to a heap
//                     block: its size, its capacity, then the ids
// A block is at least 4-aligned, so the low half of its address is even and
// never 1, and a non-null address is never both halves 0. So an expression
// that reads one variable (every Variable reads itself) holds its set in the
// slot, with nothing on the heap.
//
// Invariant: the ids are ascending and distinct; iteration runs in that
// order, as over a std::set. Owner: the expression that holds it; a copy
// copies the block.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

class IdSet {
public:
    using value_type = int32_t;
    using const_iterator = const int32_t*;
    using iterator = const int32_t*;

    IdSet() = default;
    IdSet(const IdSet& other);
    IdSet(IdSet&& other) noexcept;
    IdSet& operator=(const IdSet& other);
    IdSet& operator=(IdSet&& other) noexcept;
    IdSet& operator=(const std::set<int32_t>& ids);
    ~IdSet() { clear(); }

    const int32_t* begin() const;
    const int32_t* end() const { return begin() + size(); }
    bool empty() const { return words_[0] == 0 && words_[1] == 0; }
    size_t size() const;
    size_t count(int32_t id) const { return std::binary_search(begin(), end(), id) ? 1 : 0; }
    bool operator==(const IdSet& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }
    bool operator==(const std::set<int32_t>& ids) const { return std::equal(begin(), end(), ids.begin(), ids.end()); }

    void insert(int32_t id);
    // Adds every id of the range (any order, repeats allowed).
    template <typename Iterator>
    void insert(Iterator first, Iterator last) {
        std::vector<int32_t> ids(first, last);
        if (!std::is_sorted(ids.begin(), ids.end())) std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        merge(ids.data(), ids.size(), 0);
    }
    void clear();

private:
    static constexpr int32_t kOneTag = 1;

    // The heap block, or null when the set lives in the slot.
    int32_t* block() const;
    void setBlock(int32_t* block);
    // Replaces the contents by n ascending, distinct ids.
    void assign(const int32_t* ids, size_t n);
    // Adds n ascending, distinct ids; a new block gets at least that
    // capacity.
    void merge(const int32_t* ids, size_t n, size_t capacity);

    alignas(8) int32_t words_[2] = {0, 0};
};
