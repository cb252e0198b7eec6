/*
 * Tests hashBytes, growth of chained hash tables and helpers on plain word arrays. The chain tests
 * build a table by hand with buckets chosen by hash & mask, grow it, then walk every bucket to
 * check that each entry sits where its hash points and none was lost.
 */
#include "base/hash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

TEST(HashBytes, KnownValues) {
    const unsigned char zeros[4] = {0, 0, 0, 0};
    const unsigned char abc[3] = {0x61, 0x62, 0x63};
    // Zero length with seed zero gives zero; the other values are fixed reference results.
    EXPECT_EQ(base::hashBytes(zeros, 0, 0), 0u);
    EXPECT_EQ(base::hashBytes(zeros, 4, 0), 0xb469b2ccu);
    EXPECT_EQ(base::hashBytes(abc, 3, 0), 0xd4f20b6fu);
}

TEST(HashBytes, SeedChainsAndLengthMatters) {
    uint32_t words[3] = {1, 2, 3};
    uint32_t h1 = base::hashBytes(words, 12, 0);
    // Passing a hash back in as the seed changes the result, as does hashing fewer bytes; the same
    // input and seed repeat exactly.
    EXPECT_NE(base::hashBytes(words, 12, h1), h1);
    EXPECT_NE(base::hashBytes(words, 8, 0), h1);
    EXPECT_EQ(base::hashBytes(words, 12, 0), h1);
}

// Entries with user payload after the chain fields.
struct Single : base::ChainEntry {
    int id;
};
struct Linked : base::LinkedChainEntry {
    int id;
};

class ChainTableTest : public ::testing::Test {
protected:
    static constexpr int kEntries = 200;
    std::vector<Single> singles = std::vector<Single>(kEntries);
    std::vector<Linked> linked = std::vector<Linked>(kEntries);

    void SetUp() override {
        std::mt19937 rng(7);
        for (int k = 0; k < kEntries; ++k) {
            singles[k].hash = rng();
            singles[k].id = k;
            linked[k].info = singles[k].hash;
            linked[k].id = k;
        }
    }
    // Pushes each entry at the head of bucket hash & mask. For linked entries, the old head's
    // prevLink moves to the new entry's next field, and the new entry's prevLink points at the
    // bucket slot.
    template <typename Entry, typename Base>
    static Base** build(std::vector<Entry>& entries, uint32_t mask, bool backLinks) {
        Base** buckets = new Base*[mask + 1]();
        for (auto& e : entries) {
            uint32_t h = hashOf(e);
            Base*& head = buckets[h & mask];
            e.next = head;
            if constexpr (std::is_same_v<Base, base::LinkedChainEntry>) {
                if (head) head->prevLink = &e.next;
                e.prevLink = &head;
            }
            (void)backLinks;
            head = &e;
        }
        return buckets;
    }
    static uint32_t hashOf(const Single& e) { return e.hash; }
    static uint32_t hashOf(const Linked& e) { return e.info; }
};

TEST_F(ChainTableTest, SinglyLinkedGrowthFromOneBucket) {
    uint32_t mask = 0;
    auto** buckets = build<Single, base::ChainEntry>(singles, mask, false);
    base::growChainTable(buckets, mask);
    EXPECT_EQ(mask, 1u);
    int seen = 0;
    for (uint32_t b = 0; b <= mask; ++b)
        for (auto* e = buckets[b]; e; e = e->next, ++seen) EXPECT_EQ(e->hash & 1, b);
    EXPECT_EQ(seen, kEntries);
    // Each growth doubles the table: mask 1 becomes 3, 7, 15, 31, then 63.
    for (int round = 0; round < 5; ++round) base::growChainTable(buckets, mask);
    EXPECT_EQ(mask, 63u);
    seen = 0;
    for (uint32_t b = 0; b <= mask; ++b)
        for (auto* e = buckets[b]; e; e = e->next, ++seen) EXPECT_EQ(e->hash & mask, b);
    EXPECT_EQ(seen, kEntries);
    delete[] buckets;
}

TEST_F(ChainTableTest, DoublyLinkedGrowthKeepsBackLinks) {
    uint32_t mask = 3;
    auto** buckets = build<Linked, base::LinkedChainEntry>(linked, mask, true);
    base::growLinkedChainTable(buckets, mask);
    base::growLinkedChainTable(buckets, mask);
    EXPECT_EQ(mask, 15u);
    int seen = 0;
    for (uint32_t b = 0; b <= mask; ++b) {
        base::LinkedChainEntry** link = &buckets[b];
        for (auto* e = buckets[b]; e; e = e->next, ++seen) {
            EXPECT_EQ(e->info & mask, b);
            // prevLink holds the address of whatever points at the entry: the bucket slot for the
            // first entry, the previous entry's next field otherwise.
            EXPECT_EQ(e->prevLink, link);  // walking back reaches the bucket head
            link = &e->next;
        }
    }
    EXPECT_EQ(seen, kEntries);
    delete[] buckets;
}

TEST(WordArrays, CopyFillCompareAllRemainders) {
    // Counts cover zero, one and values either side of multiples of 8; each vector has one word
    // past the count that must stay untouched.
    for (size_t count : {0u, 1u, 7u, 8u, 9u, 17u, 64u}) {
        std::vector<uint32_t> a(count + 1, 0xdead), b(count + 1, 0);
        for (size_t k = 0; k < count; ++k) a[k] = uint32_t(k * 3 + 1);
        base::copyWords(b.data(), a.data(), count);
        EXPECT_EQ(b[count], 0u) << "copy ran past the count";
        EXPECT_TRUE(base::equalWords(a.data(), b.data(), count));
        if (count > 0) {
            b[count - 1] ^= 1;
            EXPECT_FALSE(base::equalWords(a.data(), b.data(), count)) << count;
        }
        base::fillWords(b.data(), count, 5u);
        EXPECT_EQ(base::differsFromValue(b.data(), count, 5u), 0u);
        EXPECT_EQ(b[count], 0u) << "fill ran past the count";
        if (count > 0) {
            b[0] = 6;
            EXPECT_NE(base::differsFromValue(b.data(), count, 5u), 0u);
        }
    }
}

TEST(WordArrays, EqualWordsPointerCases) {
    uint32_t a[2] = {1, 2};
    // Equal pointers are equal whatever the count; one null pointer is unequal, and two are equal.
    EXPECT_TRUE(base::equalWords(a, a, 1000));
    EXPECT_FALSE(base::equalWords(a, nullptr, 2));
    EXPECT_FALSE(base::equalWords(nullptr, a, 2));
    EXPECT_TRUE(base::equalWords(static_cast<const uint32_t*>(nullptr), nullptr, 2));
    EXPECT_EQ(base::differsFromValue(a, 0, 7u), 0u);
}

TEST(WordArrays, IndexSetBits) {
    // Word 0 has bits 0 and 2 set, and word 1 has bit 1, which is global bit 33. Their slots get
    // ordinals 0, 1 and 2, the count 3 is returned, and the slots of clear bits keep 99.
    uint32_t bits[2] = {0x5, 0x2};
    uint32_t index[64];
    base::fillWords(index, 64, 99u);
    EXPECT_EQ(base::indexSetBits(bits, 2, index), 3u);
    EXPECT_EQ(index[0], 0u);
    EXPECT_EQ(index[2], 1u);
    EXPECT_EQ(index[33], 2u);
    EXPECT_EQ(index[1], 99u);
}

TEST(WordArrays, NextDouble) {
    // A step far below the spacing of doubles near 1.0 still reaches the adjacent double, while
    // 0.5 from 2.0 is added exactly; infinities and NaN pass through, and a zero step throws.
    double up = base::nextDoubleAbove(1.0, 1e-20);
    EXPECT_GT(up, 1.0);
    EXPECT_EQ(up, std::nextafter(1.0, 2.0));
    double down = base::nextDoubleBelow(1.0, 1e-20);
    EXPECT_LT(down, 1.0);
    EXPECT_EQ(base::nextDoubleAbove(2.0, 0.5), 2.5);
    double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(base::nextDoubleAbove(inf, 1.0), inf);
    EXPECT_EQ(base::nextDoubleBelow(-inf, 1.0), -inf);
    EXPECT_TRUE(std::isnan(base::nextDoubleAbove(std::nan(""), 1.0)));
    EXPECT_THROW(base::nextDoubleAbove(1.0, 0.0), std::invalid_argument);
}

TEST(WordArrays, SortWordsUnsignedOrder) {
    std::mt19937 rng(11);
    for (size_t count : {0u, 1u, 2u, 3u, 10u, 1000u}) {
        std::vector<uint32_t> v(count);
        for (auto& x : v) x = rng() % 50 == 0 ? 0xffffffffu : rng() % 100;
        std::vector<uint32_t> expected = v;
        std::sort(expected.begin(), expected.end());
        base::sortWords(v.data(), v.size());
        EXPECT_EQ(v, expected);
    }
    // 0xffffffff sorts last, so the order is unsigned.
    uint32_t pair[2] = {0xffffffffu, 1};
    base::sortWords(pair, 2);
    EXPECT_EQ(pair[0], 1u);
}

}  // namespace
