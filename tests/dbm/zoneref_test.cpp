/*
 * Tests the reference-counted zone handle and the global structures behind it. These are
 * per-dimension free lists of matrix blocks, an intern table that merges equal blocks, a shared
 * unit zone, and chunk pools for federation nodes. A copied handle shares its block. Any operation
 * that would not change the zone keeps the shared block, while one that does change it copies
 * first, so other holders see no change. Empty handles carry a word value and no block. Further
 * tests pin the concrete-delay queries and valuation picking. A seeded random test compares handle
 * operations against the raw matrix functions.
 */
#include "dbm/zoneref.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/exceptions.h"
#include "base/hash.h"
#include "dbm/chunk_pool.h"
#include "dbm/matrix.h"
#include "dbm/transform.h"
#include "dbm/zone_library.h"
#include "zone_testing.h"

using namespace dbmtest;
using dbm::DiffConstraint;
using dbm::zoneref_t;

namespace {

constexpr uint32_t X = 1, Y = 2;

// Copies the n*n entries so they can be compared after the handle changes.
Matrix entries(const zoneref_t& z) {
    uint32_t n = z.getDimension();
    return Matrix(z.matrix(), z.matrix() + size_t(n) * n);
}

TEST(ZoneHandle, EmptyZoneWords) {
    // An empty handle's word is a fixed value that depends only on the dimension.
    EXPECT_EQ(zoneref_t(1).word(), 3u);
    EXPECT_EQ(zoneref_t(7).word(), 15u);
    EXPECT_TRUE(zoneref_t(7).isEmpty());
    EXPECT_EQ(zoneref_t(7).getDimension(), 7u);
}

TEST(ZoneHandle, HashValue) {
    // An empty handle's hash equals its word (15 for dimension 7, as above).
    EXPECT_EQ(zoneref_t(7).hashValue(), 15u);
    zoneref_t a = zoneOf(3, {{X, 0, le(4)}}), b = zoneOf(3, {{X, 0, le(4)}}), c = zoneOf(3, {});
    EXPECT_EQ(a.hashValue(), b.hashValue());
    EXPECT_NE(a.hashValue(), c.hashValue());
    // A non-empty zone hashes its first 36 matrix bytes with the given seed, 0 by default.
    EXPECT_EQ(a.hashValue(), base::hashBytes(a.matrix(), 36, 0));
    EXPECT_EQ(a.hashValue(5), base::hashBytes(a.matrix(), 36, 5));
}

TEST(ZoneHandle, CopySharesAndReleaseCounts) {
    zoneref_t a = zoneOf(3, {{X, 0, le(4)}});
    // A fresh zone owns its block alone.
    EXPECT_EQ(a.block()->refCount, 1);
    {
        // Copying shares the block and raises the count; leaving the scope lowers it again.
        zoneref_t b = a;
        EXPECT_EQ(b.word(), a.word());
        EXPECT_EQ(a.block()->refCount, 2);
    }
    EXPECT_EQ(a.block()->refCount, 1);
}

TEST(ZoneHandle, ReleasedBlockIsReusedForTheSameDimension) {
    dbm::MatrixBlock* first;
    {
        zoneref_t a = zoneOf(9, {});
        // Kept only as an address to compare with; the block is recycled when a goes out of scope.
        first = a.block();
    }
    zoneref_t b = zoneOf(9, {{X, 0, le(1)}});
    // The next allocation of dimension 9 takes the most recently released block.
    EXPECT_EQ(b.block(), first);
}

TEST(ZoneHandle, DimensionOutsideTheInfoWordIsRefused) {
    EXPECT_THROW(dbm::allocMatrixBlock(dbm::kMaxDimension + 1), RuntimeException);
    EXPECT_THROW(dbm::allocMatrixBlock(0), RuntimeException);
    // Building an empty handle of this dimension needs no block. Allocating one on reset throws
    // and leaves the handle empty.
    zoneref_t big(40000);
    EXPECT_THROW(big.resetToUnconstrained(), RuntimeException);
    EXPECT_TRUE(big.isEmpty());
}

TEST(ZoneHandle, RecyclingListsGrowForLargeDimensions) {
    // A dimension the lists do not cover yet, whatever the tests run before
    // (or an earlier repetition of this one) have allocated.
    dbm::MatrixFreeLists& lists = dbm::matrixFreeLists();
    // At least the current list count, so this dimension has no list yet and the allocation must
    // grow the lists.
    const uint32_t n = std::max(40u, lists.size);
    dbm::MatrixBlock* b = dbm::allocMatrixBlock(n);
    // Growth adds a margin of 8 above the requested dimension, and the new slot starts empty.
    EXPECT_EQ(lists.size, n + 8);
    EXPECT_EQ(lists.lists[n], nullptr);
    // info is set to n before recycling; the block then lands on list n, as checked below.
    b->info = n;
    dbm::recycleMatrixBlock(b);
    // Recycling into an existing slot does not grow the lists again.
    EXPECT_EQ(lists.size, n + 8);
    EXPECT_EQ(lists.lists[n], b);
    EXPECT_EQ(b->nextBlock(), nullptr);
}

class InternTableTest : public ::testing::Test {
protected:
    // The table is global and shared by all tests, so the tests compare counts with the count at
    // their start.
    dbm::MatrixInternTable& table = dbm::matrixInternTable();
};

TEST_F(InternTableTest, EqualBlocksBecomeOne) {
    uint32_t before = table.count();
    zoneref_t a = zoneOf(3, {{X, 0, le(4)}});
    zoneref_t b = zoneOf(3, {{X, 0, le(4)}});
    dbm::MatrixBlock* second = b.block();
    // Two equal zones built separately start in different blocks.
    ASSERT_NE(a.word(), b.word());
    a.deduplicate();
    EXPECT_EQ(table.count(), before + 1);
    // The second deduplication finds the first block, shares it, and sends its own block back to
    // the free list of dimension 3.
    b.deduplicate();
    EXPECT_EQ(a.word(), b.word());
    EXPECT_EQ(a.block()->refCount, 2);
    EXPECT_EQ(table.count(), before + 1);
    EXPECT_EQ(dbm::matrixFreeLists().lists[3], second) << "the duplicate went back to its list";
}

TEST_F(InternTableTest, WritingAnInternedSoleOwnerUnlinksWithoutCopy) {
    uint32_t before = table.count();
    zoneref_t a = zoneOf(3, {{X, 0, le(4)}, {Y, 0, le(5)}});
    a.deduplicate();
    dbm::MatrixBlock* b = a.block();
    EXPECT_TRUE(b->isInterned());
    // With a single owner, asking to write takes the block out of the table instead of copying it.
    a.mutableMatrix();
    EXPECT_EQ(a.block(), b);
    EXPECT_FALSE(b->isInterned());
    EXPECT_EQ(table.count(), before);
}

TEST_F(InternTableTest, SharedBlockIsCopiedOnWrite) {
    zoneref_t a = zoneOf(3, {{X, 0, le(4)}});
    zoneref_t b = a;
    // b shares a's block, so writing through b copies it; afterwards each block has one owner and
    // equal entries.
    b.mutableMatrix();
    EXPECT_NE(a.word(), b.word());
    EXPECT_EQ(a.block()->refCount, 1);
    EXPECT_EQ(b.block()->refCount, 1);
    EXPECT_EQ(entries(a), entries(b));
}

TEST_F(InternTableTest, ReleasingAnInternedBlockUnlinksIt) {
    uint32_t before = table.count();
    {
        zoneref_t a = zoneOf(4, {{X, 0, le(2)}});
        a.deduplicate();
        EXPECT_EQ(table.count(), before + 1);
    }
    // Releasing the last reference to an interned block removes it from the table.
    EXPECT_EQ(table.count(), before);
}

TEST_F(InternTableTest, GrowsAndKeepsEveryBlockFindable) {
    uint32_t before = table.count();
    uint32_t maskBefore = table.mask();
    std::vector<zoneref_t> zones;
    // Enough distinct zones to force the table to grow at least once.
    const int kZones = 40000;
    zones.reserve(kZones);
    for (int k = 0; k < kZones; ++k) {
        zoneref_t z = zoneOf(2, {{X, 0, le(k)}});
        z.deduplicate();
        zones.push_back(z);
    }
    EXPECT_GT(table.mask(), maskBefore);
    EXPECT_EQ(table.count(), before + kZones);
    // Every 97th zone is rebuilt and deduplicated again; it must find the same block after the
    // growth.
    for (int k = 0; k < kZones; k += 97) {
        zoneref_t again = zoneOf(2, {{X, 0, le(k)}});
        again.deduplicate();
        EXPECT_EQ(again.word(), zones[k].word());
    }
    // Dropping every handle must remove each of the blocks from the table.
    zones.clear();
    EXPECT_EQ(table.count(), before);
}

TEST(ZoneLibrary, UnitZoneIsSharedAndInterned) {
    const zoneref_t& unit = dbm::matrixFreeLists().unitZone;
    ASSERT_FALSE(unit.isEmpty());
    EXPECT_TRUE(unit.block()->isInterned());
    EXPECT_EQ(unit.at(0, 0), le(0));
    // The unit zone's count is read so that the extra reference from z can be checked.
    int32_t count = unit.block()->refCount;
    zoneref_t z(1);
    z.resetToOrigin();
    // In dimension 1 the origin and the unconstrained zone have the same single entry, so both
    // resets hand out the shared unit zone instead of a new block.
    EXPECT_EQ(z.word(), unit.word());
    EXPECT_EQ(unit.block()->refCount, count + 1);
    zoneref_t u(1);
    u.resetToUnconstrained();
    EXPECT_EQ(u.word(), unit.word());
}

TEST(ZoneLibrary, ExitReleasesInReverseOrderWithLiveZones) {
    // Zones and nodes still alive at exit, one of them sharing the unit zone
    // and one interned: the teardown must end the process cleanly.
    EXPECT_EXIT(
        {
            static zoneref_t* held = new zoneref_t(1);
            held->resetToOrigin();
            static zoneref_t interned(3);
            interned.resetToUnconstrained();
            interned.deduplicate();
            dbm::newFedNode(nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ZoneLibrary, FederationPoolsHandOutChunks) {
    dbm::ChunkPool& nodes = dbm::fedNodePool();
    EXPECT_EQ(nodes.itemsPerChunk(), dbm::kFedNodesPerChunk);
    EXPECT_EQ(dbm::fedHeaderPool().itemsPerChunk(), dbm::kFedHeadersPerChunk);
    uint32_t chunks = nodes.chunkCount();
    std::vector<dbm::FedNode*> taken;
    // One more node than a chunk holds forces at least one new chunk.
    for (uint32_t k = 0; k < dbm::kFedNodesPerChunk + 1; ++k) taken.push_back(dbm::newFedNode(nullptr));
    EXPECT_GE(nodes.chunkCount(), chunks + 1);
    EXPECT_EQ(taken[1]->next, nullptr);
    // A fresh node has no successor, and its zone has the same word as an empty handle of
    // dimension 1 (see EmptyZoneWords).
    EXPECT_EQ(taken[1]->zone.word(), 3u);
    dbm::FedNode* linked = dbm::newFedNode(taken[0]);
    EXPECT_EQ(linked->next, taken[0]);
    taken.push_back(linked);
    for (auto* node : taken) nodes.give(node);
    // After all nodes are given back, the last one given is handed out first.
    EXPECT_EQ(dbm::newFedNode(nullptr), linked) << "the free list is last in, first out";
}

TEST(ZoneHandle, FromLowerBounds) {
    int32_t lower[] = {0, 3, dbm::kInactiveClock};
    zoneref_t z = zoneref_t::fromLowerBounds(lower, 3);
    // A lower bound of 3 becomes the strict x > 3.
    EXPECT_EQ(z.at(0, X), lt(-3));
    // The inactive clock gets only the lower bound x >= 0.
    EXPECT_EQ(z.at(0, Y), le(0));
    EXPECT_EQ(z.at(X, 0), INF);
    EXPECT_EQ(z.block()->refCount, 1);
    EXPECT_FALSE(z.block()->isInterned());
    int32_t tooBig[] = {0, dbm::kMaxConstant + 1};
    // Constants above kMaxConstant are refused with an exception.
    EXPECT_THROW(zoneref_t::fromLowerBounds(tooBig, 2), RuntimeException);
}

TEST(ZoneHandle, AssignMatrix) {
    zoneref_t a = zoneOf(3, {{X, 0, le(4)}});
    zoneref_t shared = a;
    Matrix same = entries(a);
    a.assignMatrix(same.data(), 3);
    // Assigning entries equal to the current ones leaves the shared block in place.
    EXPECT_EQ(a.word(), shared.word()) << "equal entries: nothing changes";
    Matrix other = initial(3);
    a.assignMatrix(other.data(), 3);
    EXPECT_NE(a.word(), shared.word());
    EXPECT_EQ(entries(a), other);
    dbm::MatrixBlock* own = a.block();
    Matrix third = entries(shared);
    a.assignMatrix(third.data(), 3);
    // a now owns its block alone, so new entries are written into it.
    EXPECT_EQ(a.block(), own) << "a sole owner writes in place";
    Matrix two = initial(2);
    // A different dimension is accepted and changes the handle's dimension.
    a.assignMatrix(two.data(), 2);
    EXPECT_EQ(a.getDimension(), 2u);
}

TEST(ZoneHandle, ResetsKeepSharedBlocksThatAlreadyMatch) {
    zoneref_t a(3);
    a.resetToOrigin();
    zoneref_t b = a;
    // b already holds the origin, so resetting it keeps the shared block.
    b.resetToOrigin();
    EXPECT_EQ(a.word(), b.word());
    b.resetToUnconstrained();
    EXPECT_NE(a.word(), b.word());
    // The holder that did not match gets a new block; the other keeps the origin.
    EXPECT_TRUE(dbm::isInitMatrix(b.matrix(), 3));
    zoneref_t c = b;
    c.resetToUnconstrained();
    EXPECT_EQ(c.word(), b.word());
    c.resetToOrigin();
    EXPECT_EQ(c.at(X, 0), le(0));
    EXPECT_TRUE(dbm::isInitMatrix(b.matrix(), 3));
}

TEST(ZoneHandle, Relation) {
    zoneref_t e3(3), e3b(3), e4(4);
    zoneref_t small = zoneOf(3, {{X, 0, le(2)}}), big = zoneOf(3, {});
    EXPECT_EQ(e3.relation(e3b), dbm::Equal);
    // Empty zones of the same dimension are equal; those of different dimensions are unrelated.
    EXPECT_EQ(e3.relation(e4), dbm::Different);
    // An empty zone is a subset of any non-empty zone of its dimension.
    EXPECT_EQ(e3.relation(small), dbm::Subset);
    EXPECT_EQ(small.relation(e3), dbm::Superset);
    EXPECT_EQ(small.relation(big), dbm::Subset);
    EXPECT_EQ(big.relation(small), dbm::Superset);
    EXPECT_EQ(small.relation(zoneOf(3, {{X, 0, le(2)}})), dbm::Equal);
    EXPECT_EQ(small.relation(zoneOf(4, {})), dbm::Different);
    double v[3] = {0, 1, 5};
    EXPECT_TRUE(small.containsRealPoint(v));
    // x = 1, y = 5 lies in x <= 2, but in no point of an empty zone.
    EXPECT_FALSE(e3.containsRealPoint(v));
}

// The shortcut tests: an operation that does not change a shared zone copies
// nothing; one that does copies and leaves the other holder untouched.
class CopyOnWrite : public ::testing::Test {
protected:
    // x in [1,5], y <= 7 and x <= y, shared with holder.
    zoneref_t original = zoneOf(3, {{X, 0, le(5)}, {0, X, le(-1)}, {Y, 0, le(7)}, {X, Y, le(0)}});
    zoneref_t holder = original;
    Matrix before = entries(original);

    // Requires that z still shares holder's block, so nothing was copied.
    void expectUnchangedShared(const zoneref_t& z) {
        EXPECT_EQ(z.word(), holder.word());
        EXPECT_EQ(holder.block()->refCount, 2);
    }
    // Requires that z left holder's block, which is now held only by holder with its entries
    // unchanged.
    void expectCopied(const zoneref_t& z) {
        EXPECT_NE(z.word(), holder.word());
        EXPECT_EQ(holder.block()->refCount, 1);
        EXPECT_EQ(entries(holder), before);
    }
};

TEST_F(CopyOnWrite, RestrictBoundNotTighterCopiesNothing) {
    EXPECT_TRUE(original.restrictBound(X, 0, le(5)));
    // Bounds equal to or looser than the current x <= 5 return true and copy nothing.
    EXPECT_TRUE(original.restrictBound(X, 0, le(9)));
    expectUnchangedShared(original);
    EXPECT_TRUE(original.restrictBound(X, 0, le(3)));
    expectCopied(original);
    EXPECT_EQ(original.at(X, 0), le(3));
}

TEST_F(CopyOnWrite, RestrictBoundThatContradictsEmpties) {
    // x >= 6 contradicts x <= 5. The handle becomes empty and drops its reference, leaving holder
    // as sole owner.
    EXPECT_FALSE(original.restrictBound(0, X, le(-6)));
    EXPECT_EQ(original.word(), 7u);
    EXPECT_EQ(holder.block()->refCount, 1);
}

TEST_F(CopyOnWrite, RestrictBoundOnSoleOwnerReleasesBlock) {
    // Replacing holder makes original the sole owner of the block.
    holder = zoneref_t(3);
    dbm::MatrixBlock* block = original.block();
    EXPECT_FALSE(original.restrictBound(0, X, le(-6)));
    EXPECT_EQ(original.word(), 7u);
    // Becoming empty sends the sole owner's block back to the free list.
    EXPECT_EQ(dbm::matrixFreeLists().lists[3], block);
}

TEST_F(CopyOnWrite, RestrictAllShortcutAndEmptiness) {
    DiffConstraint loose[] = {{X, 0, le(6)}, {0, X, le(0)}};
    // Constraints already implied, or an empty list, change nothing.
    EXPECT_TRUE(original.restrictAll(loose, 2));
    expectUnchangedShared(original);
    EXPECT_TRUE(original.restrictAll(loose, 0));
    DiffConstraint two[] = {{X, 0, le(4)}, {Y, 0, le(4)}};
    EXPECT_TRUE(original.restrictAll(two, 2));
    expectCopied(original);
    zoneref_t again = holder;
    DiffConstraint clash[] = {{Y, 0, le(2)}, {0, X, le(-3)}};  // x >= 3 > y and x <= y
    EXPECT_FALSE(again.restrictAll(clash, 2));
    EXPECT_TRUE(again.isEmpty());
    EXPECT_EQ(holder.block()->refCount, 1);
}

TEST_F(CopyOnWrite, RestrictClockValue) {
    // Fixes x to 3, which needs a copy because the block is shared.
    EXPECT_TRUE(original.restrictClockValue(X, 3));
    expectCopied(original);
    EXPECT_EQ(original.at(X, 0), le(3));
    EXPECT_EQ(original.at(0, X), le(-3));
    EXPECT_EQ(original.at(0, Y), le(-3)) << "x <= y carries x == 3 to y";
    zoneref_t other = holder;
    // x == 9 contradicts x <= 5, so the zone becomes empty.
    EXPECT_FALSE(other.restrictClockValue(X, 9));
    EXPECT_TRUE(other.isEmpty());
}

TEST_F(CopyOnWrite, ClientConstantsOutsideTheRangeAreRejected) {
    // Out-of-range constants throw before any copy is made.
    EXPECT_THROW(original.restrictClockValue(X, dbm::kMaxConstant + 1), RuntimeException);
    EXPECT_THROW(original.assignClock(X, INT32_MIN), RuntimeException);
    expectUnchangedShared(original);
}

TEST_F(CopyOnWrite, IntersectWithMatrix) {
    Matrix sub = entries(zoneOf(3, {{X, 0, le(2)}, {0, X, le(-1)}, {Y, 0, le(7)}, {X, Y, le(0)}}));
    // A true result means the given matrix is the intersection itself; the handle stays as it was,
    // and a caller assigns the matrix, as the random test below does.
    EXPECT_TRUE(original.intersectWithMatrix(sub.data(), 3));
    expectUnchangedShared(original);
    Matrix super = initial(3);
    // False with no change: the handle already holds the intersection.
    EXPECT_FALSE(original.intersectWithMatrix(super.data(), 3));
    expectUnchangedShared(original);
    Matrix disjoint = entries(zoneOf(3, {{0, X, lt(-5)}}));
    // x > 5 cannot meet x <= 5, so the handle becomes empty.
    EXPECT_FALSE(original.intersectWithMatrix(disjoint.data(), 3));
    EXPECT_TRUE(original.isEmpty());
    zoneref_t crossing = holder;
    Matrix other = entries(zoneOf(3, {{Y, 0, le(3)}}));
    // The intersection differs from both operands. It is computed into a copy, and y <= 3 with x
    // <= y tightens x to x <= 3.
    EXPECT_FALSE(crossing.intersectWithMatrix(other.data(), 3));
    EXPECT_EQ(crossing.at(Y, 0), le(3));
    EXPECT_EQ(crossing.at(X, 0), le(3));
    EXPECT_EQ(entries(holder), before);
}

TEST_F(CopyOnWrite, Hull) {
    zoneref_t inside = zoneOf(3, {{X, 0, le(2)}, {0, X, le(-1)}, {Y, 0, le(7)}, {X, Y, le(0)}});
    // A zone already inside original leaves the hull, and the shared block, unchanged.
    original.hullWith(inside);
    expectUnchangedShared(original);
    zoneref_t outside = zoneOf(3, {{X, 0, le(9)}, {X, Y, le(0)}});
    original.hullWith(outside);
    expectCopied(original);
    EXPECT_EQ(original.at(X, 0), le(9));
    // The hull takes the looser bounds: x <= 9, and x's lower bound back to 0.
    EXPECT_EQ(original.at(0, X), le(0));
    zoneref_t empty(3);
    empty.hullWith(holder);
    // The hull of an empty zone with holder shares holder's block.
    EXPECT_EQ(empty.word(), holder.word());
    zoneref_t fromRaw(3);
    // An empty handle takes a raw matrix as it is.
    fromRaw.hullWithMatrix(before.data());
    EXPECT_EQ(entries(fromRaw), before);
    holder.hullWith(zoneref_t(3));
    EXPECT_EQ(entries(holder), before);
}

TEST_F(CopyOnWrite, DelayAndPast) {
    // Delay drops the finite upper bounds, so the shared block is copied.
    original.toFuture();
    expectCopied(original);
    zoneref_t future = original;
    // A zone already delayed is unchanged by a second delay.
    future.toFuture();
    EXPECT_EQ(future.word(), original.word());
    zoneref_t past = zoneOf(3, {{X, 0, le(5)}});
    zoneref_t pastHolder = past;
    // x <= 5 with lower bound 0 is already closed downward, so past keeps the shared block.
    past.toPast();
    EXPECT_EQ(past.word(), pastHolder.word());
    zoneref_t fixed = zoneOf(3, {{X, 0, le(5)}, {0, X, le(-5)}});
    zoneref_t fixedHolder = fixed;
    // x == 5 loses its lower bound, which needs a copy; the holder keeps x >= 5.
    fixed.toPast();
    EXPECT_NE(fixed.word(), fixedHolder.word());
    EXPECT_EQ(fixed.at(0, X), le(0));
    EXPECT_EQ(fixedHolder.at(0, X), le(-5));
}

TEST_F(CopyOnWrite, ClockUpdates) {
    zoneref_t eq = zoneOf(3, {{X, Y, le(0)}, {Y, X, le(0)}, {X, 0, le(3)}});
    zoneref_t eqHolder = eq;
    // With x == y, exchanging or copying gives the same zone and copies nothing; copying a clock
    // onto itself also changes nothing.
    eq.exchangeClocks(X, Y);
    EXPECT_EQ(eq.word(), eqHolder.word()) << "equal clocks: exchanging copies nothing";
    eq.copyClock(X, Y);
    EXPECT_EQ(eq.word(), eqHolder.word());
    eq.copyClock(X, X);
    EXPECT_EQ(eq.word(), eqHolder.word());

    zoneref_t released = zoneOf(3, {{Y, 0, le(4)}});
    zoneref_t releasedHolder = released;
    // x is unconstrained, so releasing it changes nothing; releasing y drops y <= 4 and needs a
    // copy.
    released.releaseClock(X);
    EXPECT_EQ(released.word(), releasedHolder.word());
    released.releaseClock(Y);
    EXPECT_NE(released.word(), releasedHolder.word());
    EXPECT_EQ(released.at(Y, 0), INF);

    zoneref_t zero(3);
    zero.resetToOrigin();
    zoneref_t zeroHolder = zero;
    // At the origin x is already 0; assigning 2 copies and sets x - y == 2.
    zero.assignClock(X, 0);
    EXPECT_EQ(zero.word(), zeroHolder.word());
    zero.assignClock(X, 2);
    EXPECT_NE(zero.word(), zeroHolder.word());
    EXPECT_EQ(zero.at(X, Y), le(2));
    EXPECT_EQ(zero.at(Y, X), le(-2));

    original.exchangeClocks(X, Y);
    expectCopied(original);
    // x's upper bound 5 moves to y.
    EXPECT_EQ(original.at(Y, 0), le(5));
}

struct EnterCase {
    // Expected results: the delay, the exact bound behind it, the strictness flag and the return
    // value.
    EncodedBound lower;  // entry (0, x)
    double x, delay, exact;
    int strict;
    bool result;
};

TEST(ConcreteDelays, DelayToEnter) {
    const EnterCase cases[] = {
        {le(-3), 1, 2, 2, 0, true},
        {le(-3), 4, 0, 0, 0, true},
        {lt(-3), 1, 2 + 2e-6, 2, 1, true},
    };
    for (const auto& c : cases) {
        zoneref_t z = zoneOf(2, {{0, X, c.lower}});
        double v[2] = {0, c.x}, delay = -1, exact = -1;
        uint8_t strict = 9;
        EXPECT_EQ(z.delayToEnter(v, 2, &delay, &exact, &strict), c.result);
        EXPECT_NEAR(delay, c.delay, 1e-9);
        EXPECT_EQ(exact, c.exact);
        EXPECT_EQ(strict, c.strict);
        if (c.strict) {
            EXPECT_GT(delay, 2.0);
        }
    }
    zoneref_t empty(2);
    double v[2] = {0, 1}, delay = 0;
    EXPECT_FALSE(empty.delayToEnter(v, 2, &delay));
    // An empty zone is never entered; the delay is set to infinity.
    EXPECT_TRUE(std::isinf(delay));
    zoneref_t bounded = zoneOf(2, {{X, 0, le(3)}});
    double late[2] = {0, 5};
    EXPECT_FALSE(bounded.delayToEnter(late, 2, &delay)) << "time never brings x back below 3";
}

TEST(ConcreteDelays, DelayToEnterWithStoppedClock) {
    // y stands still at 0 while x advances; y >= 1 can never be reached.
    zoneref_t z = zoneOf(3, {{0, Y, le(-1)}});
    double v[3] = {0, 0, 0}, delay = 0;
    uint32_t stopped = 1u << Y;
    // With y stopped at 0, y >= 1 is never reached; without the mask, y reaches 1 after a delay of
    // 1.
    EXPECT_FALSE(z.delayToEnter(v, 3, &delay, nullptr, nullptr, &stopped));
    EXPECT_TRUE(z.delayToEnter(v, 3, &delay));
    EXPECT_EQ(delay, 1.0);
}

TEST(ConcreteDelays, DelayToLeave) {
    zoneref_t le4 = zoneOf(2, {{X, 0, le(4)}}), lt4 = zoneOf(2, {{X, 0, lt(4)}});
    double v[2] = {0, 1}, delay, exact;
    uint8_t strict;
    EXPECT_TRUE(le4.delayToLeave(v, 2, &delay, &exact, &strict));
    // From x = 1, x <= 4 is left after exactly 3, a non-strict bound.
    EXPECT_EQ(delay, 3.0);
    EXPECT_EQ(strict, 0);
    EXPECT_TRUE(lt4.delayToLeave(v, 2, &delay, &exact, &strict));
    // For x < 4 the delay is just below 3, while exact is 3 and strict is set.
    EXPECT_LT(delay, 3.0);
    EXPECT_GT(delay, 3.0 - 1e-5);
    EXPECT_EQ(exact, 3.0);
    EXPECT_EQ(strict, 1);
    double beyond[2] = {0, 5};
    // A valuation already outside cannot leave.
    EXPECT_FALSE(le4.delayToLeave(beyond, 2, &delay));
    uint32_t stopped = 1u << X;
    EXPECT_TRUE(le4.delayToLeave(v, 2, &delay, nullptr, nullptr, &stopped));
    // With x stopped, x <= 4 is never left: the result is true, with an infinite delay.
    EXPECT_TRUE(std::isinf(delay));
    EXPECT_FALSE(zoneref_t(2).delayToLeave(v, 2, &delay));
}

struct PickCase {
    EncodedBound lower, upper;
    double expected;
};

TEST(ConcreteDelays, PickValuation) {
    // The pinned choices: the midpoint of (1,2), the lower end of [1,2], the upper end of (1,2],
    // and the lower end plus 1 when there is no upper bound.
    const PickCase cases[] = {
        {lt(-1), lt(2), 1.5},
        {le(-1), le(2), 1},
        {lt(-1), le(2), 2},
        {lt(-1), INF, 2},
    };
    for (const auto& c : cases) {
        zoneref_t z = zoneOf(2, {{0, X, c.lower}, {X, 0, c.upper}});
        double out[2] = {-1, -1};
        z.pickValuation(out);
        EXPECT_EQ(out[0], 0.0);
        EXPECT_EQ(out[1], c.expected);
    }
    double out[2];
    // An empty zone throws out_of_range with a fixed message.
    try {
        zoneref_t(2).pickValuation(out);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "No clock valuation for empty DBMs");
    }
}

TEST(ConcreteDelays, PickValuationRespectsDifferencesAndFixedClocks) {
    // 2 < y - x < 3 and x fixed to 0.5 by the caller: y is chosen in (2.5, 3.5).
    zoneref_t z = zoneOf(3, {{Y, X, lt(3)}, {X, Y, lt(-2)}});
    double out[3] = {0, 0.5, 0};
    // A set flag marks y as the clock to choose; x's given 0.5 is used as it stands.
    uint8_t flags[3] = {0, 0, 1};
    z.pickValuation(out, flags);
    EXPECT_EQ(out[2], 3.0);
    // The chosen clock's flag is cleared after picking.
    EXPECT_EQ(flags[2], 0);
    double none[3];
    // Without flags every clock is chosen, and the result must lie in the zone.
    z.pickValuation(none);
    EXPECT_TRUE(z.containsRealPoint(none));
}

// On random zones: a picked valuation lies in the zone, and a valuation moved
// by the delay to enter lies in it too.
TEST(ConcreteDelays, RandomZonesPickAndEnter) {
    std::mt19937 rng(99);
    int entered = 0;
    for (int round = 0; round < 2000; ++round) {
        uint32_t n = 2 + rng() % 4;
        Matrix m = randomZone(rng, n, 5, 8);
        zoneref_t z(n);
        z.assignMatrix(m.data(), n);
        std::vector<double> out(n);
        ASSERT_NO_THROW(z.pickValuation(out.data())) << "round " << round;
        ASSERT_TRUE(z.containsRealPoint(out.data()));
        std::vector<double> v(n, 0.0);
        for (uint32_t i = 1; i < n; ++i) v[i] = (rng() % 20) / 2.0;
        double delay;
        if (z.delayToEnter(v.data(), n, &delay)) {
            // Every clock advances by the same delay, as in delay without stopped clocks.
            for (uint32_t i = 1; i < n; ++i) v[i] += delay;
            ASSERT_TRUE(z.containsRealPoint(v.data())) << "round " << round;
            ++entered;
        }
    }
    // Requires enough rounds that actually entered, so the check above is not empty.
    EXPECT_GT(entered, 100);
}

// Random operations on shared and private handles agree with the raw
// functions applied to plain matrices, and never change another holder.
TEST(ZoneHandleProperties, OperationsMatchRawMatricesAndRespectSharing) {
    std::mt19937 rng(4242);
    for (int round = 0; round < 3000; ++round) {
        uint32_t n = 2 + rng() % 5;
        Matrix m = randomZone(rng, n, 4, 8);
        zoneref_t z(n);
        z.assignMatrix(m.data(), n);
        zoneref_t other = z;
        // other either shares z's block or is an empty handle, so both shared and sole-owner paths
        // run.
        if (rng() & 1) other = zoneref_t(n);  // private block half of the time
        // Interning a quarter of the time covers writes to interned blocks.
        if (rng() % 4 == 0) z.deduplicate();
        Matrix expected = m;
        bool nonEmpty = true;
        uint32_t a = 1 + rng() % (n - 1), b = 1 + rng() % (n - 1);
        switch (rng() % 7) {
        case 0: {
            DiffConstraint cs[2] = {randomConstraint(rng, n, 8), randomConstraint(rng, n, 8)};
            uint32_t count = 1 + rng() % 2;
            nonEmpty = dbm::restrictMatrixAll(expected.data(), n, cs, count);
            ASSERT_EQ(z.restrictAll(cs, count), nonEmpty);
            break;
        }
        case 1: {
            DiffConstraint c = randomConstraint(rng, n, 8);
            nonEmpty = dbm::restrictMatrixAll(expected.data(), n, &c, 1);
            ASSERT_EQ(z.restrictBound(c.i, c.j, c.bound), nonEmpty);
            break;
        }
        case 2: {
            int32_t v = int32_t(rng() % 8);
            DiffConstraint cs[2] = {{a, 0, le(v)}, {0, a, le(-v)}};
            nonEmpty = dbm::restrictMatrixAll(expected.data(), n, cs, 2);
            ASSERT_EQ(z.restrictClockValue(a, v), nonEmpty);
            break;
        }
        case 3: {
            Matrix s = randomZone(rng, n, 3, 8);
            nonEmpty = dbm::intersectMatrices(expected.data(), s.data(), n);
            // A true result means s itself is the intersection and must be assigned, as in
            // IntersectWithMatrix.
            if (z.intersectWithMatrix(s.data(), n)) z.assignMatrix(s.data(), n);
            ASSERT_EQ(!z.isEmpty(), nonEmpty);
            break;
        }
        case 4:
            dbm::releaseClockInMatrix(expected.data(), n, a);
            z.releaseClock(a);
            break;
        case 5:
            dbm::copyClockInMatrix(expected.data(), n, a, b);
            z.copyClock(a, b);
            break;
        default:
            dbm::toPastMatrix(expected.data(), n, 1);
            z.toPast();
            break;
        }
        ASSERT_EQ(z.isEmpty(), !nonEmpty) << "round " << round;
        if (nonEmpty) {
            ASSERT_EQ(entries(z), expected) << "round " << round;
        }
        // A holder that shared z's block must still see the original entries.
        if (!other.isEmpty()) {
            ASSERT_EQ(entries(other), m) << "round " << round;
        }
    }
}

}  // namespace
