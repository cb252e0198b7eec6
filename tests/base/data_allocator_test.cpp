/*
 * Tests a word allocator that carves uint32_t blocks from fixed-size pools. Released blocks go on
 * per-size last-in-first-out free lists kept in a growable table, but a block released right at
 * the carving point goes back to the pool itself. The global operator new is replaced so that
 * large pool and table allocations can be made to fail, and those tests check that a refused
 * request leaves the allocator usable. Each fixture starts from a fresh allocator, so block
 * addresses follow from the order of calls.
 */
#include "base/data_allocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

// This test binary routes the global allocator through malloc so that the
// allocator's failure paths can be exercised: while refuseLargeBlocks is set,
// every request of 1 MiB or more (pools, grown free-list tables) fails.
namespace {
// Only the DataAllocatorFailure fixture sets this, and its TearDown clears it so that a failed
// assertion cannot leave later tests refusing.
bool refuseLargeBlocks = false;
}

// A zero-byte request is passed to malloc as one byte, because malloc(0) may return null, which
// would be thrown here as a failure.
void* operator new(std::size_t size) {
    if (refuseLargeBlocks && size >= (std::size_t{1} << 20)) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The array form forwards here so that arrays of 1 MiB or more are refused too; every delete form
// frees with std::free to match.
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using base::DataAllocator;

class DataAllocatorTest : public ::testing::Test {
protected:
    DataAllocator alloc;
};

TEST_F(DataAllocatorTest, ZeroWordsAllocatesNothingAndReleasesNothing) {
    EXPECT_EQ(alloc.allocate(0), nullptr);
    uint32_t* a = alloc.allocate(5);
    alloc.deallocate(a, 0);
    // a is still in use: the next block follows it.
    EXPECT_EQ(alloc.allocate(5), a + 5);
}

// a is the most recently carved block, so releasing it moves the carving point back to a, and a
// request of any size (37 here) starts there.
TEST_F(DataAllocatorTest, ReleasingTheLastCarvedBlockReturnsItsWordsToThePool) {
    uint32_t* a = alloc.allocate(10);
    alloc.deallocate(a, 10);
    EXPECT_EQ(alloc.allocate(37), a);
}

// b follows a, so a goes on the size-7 list; the 6-word request misses that list and is carved at
// b + 3, one 7-word request takes a back, and the next finds the list empty.
TEST_F(DataAllocatorTest, ReleasedBlockIsReusedOnlyForItsOwnSize) {
    uint32_t* a = alloc.allocate(7);
    uint32_t* b = alloc.allocate(3);
    alloc.deallocate(a, 7);
    uint32_t* c = alloc.allocate(6);
    EXPECT_EQ(c, b + 3);  // another size is carved afresh
    EXPECT_EQ(alloc.allocate(7), a);
    EXPECT_EQ(alloc.allocate(7), c + 6);  // the list is empty again
}

TEST_F(DataAllocatorTest, FreeListsAreLastInFirstOut) {
    uint32_t* a = alloc.allocate(4);
    uint32_t* b = alloc.allocate(4);
    alloc.allocate(1);
    alloc.deallocate(a, 4);
    alloc.deallocate(b, 4);
    EXPECT_EQ(alloc.allocate(4), b);
    EXPECT_EQ(alloc.allocate(4), a);
}

// A listed block holds its link inside its own words, so a one-word block must hold it without
// writing past its end.
TEST_F(DataAllocatorTest, OneWordBlocksCanBeListedAndReused) {
    uint32_t* a = alloc.allocate(1);
    uint32_t* b = alloc.allocate(1);
    a[0] = 11;
    b[0] = 22;
    alloc.deallocate(a, 1);
    EXPECT_EQ(b[0], 22u);  // listing a must not spill into b
    EXPECT_EQ(alloc.allocate(1), a);
}

// The table starts with 145 lists; listing a 200-word block grows it to 200 + 8 = 208. The
// one-word block keeps a from being the last carved.
TEST_F(DataAllocatorTest, TableGrowsToTheReleasedSizePlusEight) {
    EXPECT_EQ(alloc.freeListTableSize(), 145u);
    uint32_t* a = alloc.allocate(200);
    alloc.allocate(1);
    alloc.deallocate(a, 200);
    EXPECT_EQ(alloc.freeListTableSize(), 208u);
    EXPECT_EQ(alloc.allocate(200), a);
}

TEST_F(DataAllocatorTest, BlocksKeepTheirContents) {
    std::vector<uint32_t*> blocks;
    for (uint32_t n = 1; n <= 64; ++n) {
        uint32_t* b = alloc.allocate(n);
        for (uint32_t k = 0; k < n; ++k) b[k] = n * 1000 + k;
        blocks.push_back(b);
    }
    for (uint32_t n = 2; n <= 64; n += 2) alloc.deallocate(blocks[n - 1], n);
    for (uint32_t n = 2; n <= 64; n += 2) blocks[n - 1] = alloc.allocate(n);
    for (uint32_t n = 1; n <= 64; n += 2)
        for (uint32_t k = 0; k < n; ++k) ASSERT_EQ(blocks[n - 1][k], n * 1000 + k);
}

// A request of rest + 1 cannot fit, so a second pool opens and the rest is listed under its own
// size, which the request of exactly rest gets back.
TEST_F(DataAllocatorTest, RestOfAnExhaustedPoolBecomesAFreeBlock) {
    const uint32_t used = 1000;
    const uint32_t rest = DataAllocator::kPoolWords - used;
    uint32_t* first = alloc.allocate(used);
    uint32_t* big = alloc.allocate(rest + 1);  // does not fit: a new pool
    EXPECT_EQ(alloc.poolCount(), 2u);
    EXPECT_NE(big, first + used);
    EXPECT_EQ(alloc.allocate(rest), first + used);
}

// The whole-pool request takes a second pool entirely, so even 2 words need a third.
TEST_F(DataAllocatorTest, RequestOfAWholePoolFillsAFreshPool) {
    alloc.allocate(3);
    uint32_t* whole = alloc.allocate(DataAllocator::kPoolWords);
    whole[0] = 1;
    whole[DataAllocator::kPoolWords - 1] = 2;
    EXPECT_EQ(alloc.poolCount(), 2u);
    uint32_t* next = alloc.allocate(2);  // the full pool serves nothing more
    EXPECT_EQ(alloc.poolCount(), 3u);
    EXPECT_NE(next, whole + DataAllocator::kPoolWords);
}

TEST_F(DataAllocatorTest, RequestBeyondAPoolIsRefusedAndChangesNothing) {
    uint32_t* a = alloc.allocate(8);
    EXPECT_THROW(alloc.allocate(DataAllocator::kPoolWords + 1), std::bad_alloc);
    EXPECT_THROW(alloc.allocate(0xffffffffu), std::bad_alloc);
    EXPECT_EQ(alloc.poolCount(), 1u);
    EXPECT_EQ(alloc.allocate(8), a + 8);
}

class DataAllocatorFailure : public DataAllocatorTest {
protected:
    void TearDown() override { refuseLargeBlocks = false; }
};

// The 10-word rest is listed before the new pool is asked for, so it survives the refusal; a
// 3-word request then has no list entry and no room, and throws.
TEST_F(DataAllocatorFailure, FailedPoolLeavesTheOldRestListedAndTheAllocatorUsable) {
    uint32_t* first = alloc.allocate(DataAllocator::kPoolWords - 10);
    refuseLargeBlocks = true;
    EXPECT_THROW(alloc.allocate(20), std::bad_alloc);
    EXPECT_EQ(alloc.poolCount(), 1u);
    EXPECT_EQ(alloc.allocate(10), first + DataAllocator::kPoolWords - 10);  // the rest, from its list
    EXPECT_THROW(alloc.allocate(3), std::bad_alloc);                        // nothing left to carve
    refuseLargeBlocks = false;
    uint32_t* fresh = alloc.allocate(20);
    EXPECT_EQ(alloc.poolCount(), 2u);
    EXPECT_EQ(alloc.allocate(3), fresh + 20);
}

// Growing the table to list the rest is refused, so the table keeps 145 entries and carving
// continues at first + 1000.
TEST_F(DataAllocatorFailure, FailedTableGrowthLeavesTheRestInThePool) {
    uint32_t* first = alloc.allocate(1000);
    refuseLargeBlocks = true;  // listing the huge rest needs a huge table
    EXPECT_THROW(alloc.allocate(DataAllocator::kPoolWords), std::bad_alloc);
    EXPECT_EQ(alloc.freeListTableSize(), 145u);
    EXPECT_EQ(alloc.allocate(8), first + 1000);  // still carved from the first pool
}

TEST(DataAllocatorCallbacks, ForwardToTheAllocator) {
    DataAllocator alloc;
    uint32_t* a = base::allocateWords(6, &alloc);
    ASSERT_NE(a, nullptr);
    base::releaseWords(a, 6, &alloc);
    EXPECT_EQ(alloc.allocate(6), a);
    EXPECT_EQ(base::allocateWords(0, &alloc), nullptr);
}

TEST(DataAllocatorCounting, IsASharedCountedObject) {
    base::ObjectRef<DataAllocator> ref(new DataAllocator);
    EXPECT_EQ(ref->getReferenceCount(), 1);
    base::ObjectRef<DataAllocator> other = ref;
    EXPECT_EQ(ref->getReferenceCount(), 2);
}

}  // namespace
