/*
 * Tests a chained hash table that links caller-owned HashEntry nodes through their next field and
 * never copies them. An entry's bucket is the top bits of its 32-bit hash (hash >> shift), and
 * insertion pushes the entry onto the head of its chain. Once an insertion takes the size past the
 * limit of two entries per bucket, the bucket count doubles and every entry is relinked. The tests
 * also cover unlinking, detaching a whole bucket, and a cursor over all entries.
 */
#include "runtime/chained_hash_table.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Entries with well-spread hashes (a multiplicative sequence).
std::vector<HashEntry> makeEntries(size_t n) {
    std::vector<HashEntry> entries(n);
    for (size_t k = 0; k < n; ++k) entries[k].hash = static_cast<uint32_t>(k * 2654435761u);
    return entries;
}

bool isInItsBucket(const ChainedHashTable& table, const HashEntry* entry) {
    // Pointers are compared, not hashes, so only the exact node counts as found.
    for (HashEntry* e = table.chainOf(entry->hash); e != nullptr; e = e->next) {
        if (e == entry) return true;
    }
    return false;
}

TEST(ChainedHashTable, StartsWith4096BucketsAndBucketIsTheTopBits) {
    ChainedHashTable table;
    EXPECT_EQ(table.getBucketCount(), 4096u);
    EXPECT_EQ(table.getLimit(), 8192u);
    EXPECT_EQ(table.getShift(), 20u);
    EXPECT_EQ(table.size(), 0u);
    // 4096 buckets use 12 bits, so the shift is 32 − 12 = 20: 0xfff00000 >> 20 = 4095, and
    // 0x000fffff >> 20 = 0.
    EXPECT_EQ(table.bucketOf(0xfff00000u), 4095u);
    EXPECT_EQ(table.bucketOf(0x000fffffu), 0u);
}

TEST(ChainedHashTable, The8193rdInsertionDoublesAndEveryEntryIsStillFound) {
    ChainedHashTable table;
    std::vector<HashEntry> entries = makeEntries(8193);
    for (size_t k = 0; k < 8192; ++k) table.insert(&entries[k]);
    EXPECT_EQ(table.getBucketCount(), 4096u);
    // 8192 entries only reach the limit; the 8193rd passes it and doubles the table, giving shift
    // 19 and limit 16384, and every entry must sit in bucket hash >> 19.
    table.insert(&entries[8192]);
    EXPECT_EQ(table.getBucketCount(), 8192u);
    EXPECT_EQ(table.getShift(), 19u);
    EXPECT_EQ(table.getLimit(), 16384u);
    EXPECT_EQ(table.size(), 8193u);
    for (const HashEntry& e : entries) {
        ASSERT_EQ(table.bucketOf(e.hash), e.hash >> 19);
        ASSERT_TRUE(isInItsBucket(table, &e));
    }
}

TEST(ChainedHashTable, InsertLinksAtTheHeadAndRemoveUnlinks) {
    ChainedHashTable table;
    HashEntry a, b, c;
    a.hash = b.hash = c.hash = 0x12345678u;
    table.insert(&a);
    table.insert(&b);
    table.insert(&c);
    // The three equal hashes share one chain, newest first: c → b → a.
    EXPECT_EQ(table.chainOf(a.hash), &c);
    table.remove(&b);
    // Removing the middle node relinks c to a and clears the removed node's next.
    EXPECT_EQ(b.next, nullptr);
    EXPECT_EQ(c.next, &a);
    EXPECT_EQ(table.size(), 2u);
    table.remove(&c);
    table.remove(&a);
    EXPECT_EQ(table.chainOf(a.hash), nullptr);
    EXPECT_EQ(table.size(), 0u);
}

TEST(ChainedHashTable, DetachBucketHandsOverTheChain) {
    ChainedHashTable table;
    HashEntry a, b, other;
    a.hash = b.hash = 0x00100000u;  // bucket 1
    other.hash = 0x00200000u;       // bucket 2
    table.insert(&a);
    table.insert(&b);
    table.insert(&other);
    // Detaching an empty bucket gives nullptr and leaves the size alone. 0x00100000 >> 20 = 1, so
    // detaching bucket 1 hands over b → a and subtracts both from the size.
    EXPECT_EQ(table.detachBucket(0), nullptr);
    EXPECT_EQ(table.size(), 3u);
    HashEntry* chain = table.detachBucket(1);
    EXPECT_EQ(chain, &b);
    EXPECT_EQ(chain->next, &a);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.bucketHead(1), nullptr);
}

TEST(ChainedHashTable, CursorVisitsEveryEntryOnce) {
    ChainedHashTable table;
    // 20000 entries force two doublings (at 8193 and at 16385), so the cursor runs over a relinked
    // table. A failed set insertion would mean an entry was visited twice.
    std::vector<HashEntry> entries = makeEntries(20000);
    for (HashEntry& e : entries) table.insert(&e);
    std::set<HashEntry*> seen;
    for (HashEntry* e : table) EXPECT_TRUE(seen.insert(e).second);
    EXPECT_EQ(seen.size(), entries.size());

    ChainedHashTable empty;
    EXPECT_TRUE(empty.begin() == empty.end());
}

}  // namespace
