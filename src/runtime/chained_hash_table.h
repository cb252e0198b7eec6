// Intrusive chained hash table.
//
// The table stores no keys and computes no hashes: a caller's entry begins with
// a HashEntry (the chain link, then the 32-bit hash) and the caller does its own
// comparisons while walking a bucket. Entries belong to the caller; the table
// only links them.
//
// Representation: an array of 2^bits bucket heads (null when empty). The bucket
// of a hash is its top `bits` bits, hash >> shift with shift = 32 - bits, so
// when the table doubles every bucket i splits into the neighbouring buckets 2i
// and 2i + 1 by the next lower hash bit, without hashing again. The table
// doubles when the entry count exceeds limit = 2 * bucketCount, which keeps the
// average chain length at most two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct HashEntry {
    HashEntry* next = nullptr;
    uint32_t hash = 0;
};

class ChainedHashTable {
public:
    static constexpr uint32_t kInitialBits = 12;

    ChainedHashTable();
    ~ChainedHashTable() { destroy(); }
    ChainedHashTable(const ChainedHashTable&) = delete;
    ChainedHashTable& operator=(const ChainedHashTable&) = delete;

    uint32_t bucketOf(uint32_t hash) const { return hash >> shift_; }
    // Head of the chain of a bucket. Pre: index < getBucketCount().
    HashEntry* bucketHead(uint32_t index) const { return buckets_[index]; }
    // Head of the chain that an entry with this hash would be in.
    HashEntry* chainOf(uint32_t hash) const { return buckets_[bucketOf(hash)]; }

    // Links the entry at the head of its bucket; doubles the table when the
    // count then exceeds the limit. Pre: entry is not linked; its hash is set.
    void insert(HashEntry* entry);
    // Unlinks a linked entry and clears its link. Pre: entry is in the table.
    void remove(HashEntry* entry);
    // Empties a bucket and answers its chain (null when it was empty).
    HashEntry* detachBucket(uint32_t index);
    // Frees the bucket array; the entries stay with their owner. The table
    // must not be used afterwards.
    void destroy();

    uint32_t size() const { return count_; }
    uint32_t getBucketCount() const { return bucketCount_; }
    uint32_t getLimit() const { return limit_; }
    uint32_t getShift() const { return shift_; }

    // Visits every entry bucket by bucket, each chain from its head. The entry
    // under the cursor must not be unlinked while the cursor stands on it.
    class Cursor {
    public:
        Cursor(const ChainedHashTable* table, uint32_t bucket, HashEntry* entry)
            : table_(table), bucket_(bucket), entry_(entry) {
            skipEmpty();
        }
        HashEntry* operator*() const { return entry_; }
        Cursor& operator++();
        bool operator==(const Cursor& other) const { return entry_ == other.entry_; }
        uint32_t getBucket() const { return bucket_; }

    private:
        void skipEmpty();
        const ChainedHashTable* table_;
        uint32_t bucket_;
        HashEntry* entry_;
    };
    Cursor begin() const { return Cursor(this, 0, buckets_.empty() ? nullptr : buckets_[0]); }
    Cursor end() const { return Cursor(this, bucketCount_, nullptr); }

private:
    static constexpr uint32_t kMaxBits = 30;  // beyond this the limit no longer fits
    void grow();

    std::vector<HashEntry*> buckets_;
    uint32_t bucketCount_;
    uint32_t limit_;
    uint32_t shift_;
    uint32_t count_;
};
