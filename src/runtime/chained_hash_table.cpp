/*
 * Links caller-owned entries into buckets chosen by the top bits of their stored hash and doubles
 * the bucket array when the count passes the limit. insert, remove and detachBucket keep count_
 * equal to the number of linked entries, grow redistributes chains without rehashing, and Cursor
 * walks buckets in index order.
 */
#include "runtime/chained_hash_table.h"

#include <cassert>

// Starts with 4096 buckets, limit 8192 and shift 20, so a hash's top 12 bits pick its bucket.
ChainedHashTable::ChainedHashTable()
    : buckets_(1u << kInitialBits, nullptr),
      bucketCount_(1u << kInitialBits),
      limit_(2u << kInitialBits),
      shift_(32 - kInitialBits),
      count_(0) {}

void ChainedHashTable::insert(HashEntry* entry) {
    assert(!buckets_.empty());
    HashEntry*& head = buckets_[bucketOf(entry->hash)];
    entry->next = head;
    head = entry;
    // Growth stops at shift 2 (2^30 buckets); after that the count may exceed the limit.
    if (++count_ > limit_ && shift_ > 32 - kMaxBits) grow();
}

void ChainedHashTable::remove(HashEntry* entry) {
    HashEntry** link = &buckets_[bucketOf(entry->hash)];
    while (*link != entry) {
        assert(*link != nullptr && "entry is not in the table");
        link = &(*link)->next;
    }
    *link = entry->next;
    entry->next = nullptr;
    --count_;
}

HashEntry* ChainedHashTable::detachBucket(uint32_t index) {
    HashEntry* chain = buckets_[index];
    buckets_[index] = nullptr;
    // The chain is counted off one entry at a time so size() stays exact.
    for (HashEntry* e = chain; e != nullptr; e = e->next) --count_;
    return chain;
}

// Swapping with an empty vector releases the memory; begin() and the cursor check for the empty
// array.
void ChainedHashTable::destroy() { std::vector<HashEntry*>().swap(buckets_); }

// Splits old bucket i into new buckets 2i and 2i + 1 by bit `shift` of each
// hash (the new shift); entries are pushed at the head, so chains reverse.
void ChainedHashTable::grow() {
    std::vector<HashEntry*> wider(2 * static_cast<size_t>(bucketCount_), nullptr);
    const uint32_t newShift = shift_ - 1;
    for (uint32_t i = 0; i < bucketCount_; ++i) {
        HashEntry* e = buckets_[i];
        while (e != nullptr) {
            HashEntry* next = e->next;
            // Example: at shift 20, hash 0x00180000 is in bucket 1; bit 19 is set, so it lands in
            // bucket 3.
            HashEntry*& head = wider[2 * i + ((e->hash >> newShift) & 1u)];
            e->next = head;
            head = e;
            e = next;
        }
    }
    buckets_.swap(wider);
    shift_ = newShift;
    bucketCount_ *= 2;
    limit_ *= 2;
}

ChainedHashTable::Cursor& ChainedHashTable::Cursor::operator++() {
    entry_ = entry_->next;
    if (entry_ == nullptr) {
        ++bucket_;
        skipEmpty();
    }
    return *this;
}

void ChainedHashTable::Cursor::skipEmpty() {
    while (entry_ == nullptr && bucket_ < table_->bucketCount_ && !table_->buckets_.empty()) {
        entry_ = table_->buckets_[bucket_];
        if (entry_ == nullptr) ++bucket_;
    }
}
