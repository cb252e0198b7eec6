/*
 * Checks the write side: the minimal-graph analysis and the dropping of implicit lower bounds, the
 * exact words of each layout for hand-picked zones, and that size, dimension, decoding and
 * equality agree with what was written. Entries are indexed k = i·n + j, and bounds follow the
 * encoding seen in the expectations, where le(c) is 2c+1 and lt(c) is 2c, so le(5) is 11. Further
 * tests cover the move of the constraint count into its own word at 1024, a failing allocation,
 * and writing through the shared allocator.
 */
#include "dbm/encoded.h"
#include "dbm/min_graph.h"

#include "dbm/encoded_testing.h"

#include <gtest/gtest.h>

#include <bit>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace encoded_testing;
using dbm::encodedSizeInWords;

// halves() builds the expected word from two 16-bit bounds. That word matches what is in memory
// only when the low half comes first.
static_assert(std::endian::native == std::endian::little, "expected words assume the low half first");

// Keeps the low 16 bits of each value, so negatives become their 16-bit two's complement. For
// example, halves(1, 11) is 0x000b0001.
constexpr uint32_t halves(int32_t first, int32_t second) {
    return (static_cast<uint32_t>(first) & 0xffff) | (static_cast<uint32_t>(second) << 16);
}

// Clocks 1..m lie in [2, 4] with pairwise distance at most 1: every bound
// among them, to and from the reference clock, belongs to the minimal graph
// (m·(m+1) constraints); the other clocks of n are unconstrained.
Matrix denseCluster(uint32_t n, uint32_t m) {
    Matrix D(n * n);
    dbm::initMatrix(D.data(), n);
    for (uint32_t i = 1; i <= m; ++i) {
        // Entry (i,0) is the upper bound x_i <= 4.
        D[i * n] = le(4);
        // Entry (0,i) is x_0 - x_i <= -2, which is the lower bound x_i >= 2.
        D[i] = le(-2);
        for (uint32_t j = 1; j <= m; ++j)
            if (i != j) D[i * n + j] = le(1);
    }
    EXPECT_TRUE(dbm::closeMatrix(D.data(), n));
    return D;
}

// ---------------------------------------------------------------- minimal graph

std::vector<uint32_t> graphEntries(const Matrix& D, uint32_t n, bool dropLower) {
    // Every bit starts set, so any bit the analysis fails to clear shows up as an extra entry. The
    // spare word lies past the n·n bits and is never read back.
    std::vector<uint32_t> bits(dbm::minGraphWords(n) + 1, 0xffffffffu);
    uint32_t count = dbm::analyseMinimalGraph(D.data(), n, bits.data());
    if (dropLower) count = dbm::dropImplicitLowerBounds(D.data(), n, bits.data(), count);
    std::vector<uint32_t> entries;
    for (uint32_t k = 0; k < n * n; ++k)
        if (dbm::minGraphBit(bits.data(), k)) entries.push_back(k);
    // The returned count must equal the number of set bits.
    EXPECT_EQ(count, entries.size());
    return entries;
}

TEST(MinimalGraph, DimensionOneHasNoConstraints) {
    Matrix D = zone(1);
    // The bits start set to check that the analysis clears them even when it keeps nothing.
    uint32_t bits = 0xffffffffu;
    EXPECT_EQ(dbm::analyseMinimalGraph(D.data(), 1, &bits), 0u);
    EXPECT_EQ(bits, 0u);
}

// For n = 2, entry 1 is (0,1), the lower bound x1 >= 0, and entry 2 is (1,0), the upper bound.
// Dropping removes the lower bound, since x1 >= 0 is implicit.
TEST(MinimalGraph, DimensionTwoKeepsTheLowerBoundAndAFiniteUpperBound) {
    EXPECT_EQ(graphEntries(zone(2), 2, false), (std::vector<uint32_t>{1}));
    EXPECT_EQ(graphEntries(zone(2, {{1, 0, le(5)}}), 2, false), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(graphEntries(zone(2, {{1, 0, le(5)}}), 2, true), (std::vector<uint32_t>{2}));
}

TEST(MinimalGraph, ZeroCycleClassBecomesOneCycle) {
    // x1 = x2 = 0: one class {0, 1, 2}, cycle (0,1), (1,2), (2,0).
    Matrix D = zone(3, {{1, 0, le(0)}, {2, 0, le(0)}});
    EXPECT_EQ(graphEntries(D, 3, false), (std::vector<uint32_t>{1, 5, 6}));
    // Only (0,1) is dropped: it is the implicit x1 >= 0, while (1,2) and (2,0) hold the cycle.
    EXPECT_EQ(graphEntries(D, 3, true), (std::vector<uint32_t>{5, 6}));
}

TEST(MinimalGraph, ClassesAreJoinedThroughTheirLeaders) {
    // x1 = x2 (class {1, 2}), x1 <= 3, x3 unconstrained.
    Matrix D = zone(4, {{1, 2, le(0)}, {2, 1, le(0)}, {1, 0, le(3)}});
    // (0,1) lower bound of the leader, (0,3), (1,0), the class cycle (1,2), (2,1).
    EXPECT_EQ(graphEntries(D, 4, false), (std::vector<uint32_t>{1, 3, 4, 6, 9}));
}

TEST(MinimalGraph, EdgesImpliedByAThirdClockAreLeftOut) {
    Matrix D = zone(3, {{1, 0, le(5)}, {2, 0, le(7)}, {0, 1, le(-1)}});
    // Kept: (0,1), (0,2), (1,0), (2,0); (1,2) and (2,1) follow through clock 0.
    EXPECT_EQ(graphEntries(D, 3, false), (std::vector<uint32_t>{1, 2, 3, 6}));
    // (0,2) is x2 >= 0 and is dropped, but (0,1) is x1 >= 1 and stays.
    EXPECT_EQ(graphEntries(D, 3, true), (std::vector<uint32_t>{1, 3, 6}));
}

TEST(MinimalGraph, UnconstrainedZoneHasOnlyImplicitLowerBounds) {
    // n = 40 spreads the bits over several words. Each of the n-1 lower bounds x_i >= 0 is kept by
    // the analysis and then dropped.
    for (uint32_t n : {2u, 3u, 7u, 40u}) {
        Matrix D = zone(n);
        std::vector<uint32_t> bits(dbm::minGraphWords(n));
        uint32_t count = dbm::analyseMinimalGraph(D.data(), n, bits.data());
        EXPECT_EQ(count, n - 1) << n;
        EXPECT_EQ(dbm::dropImplicitLowerBounds(D.data(), n, bits.data(), count), 0u) << n;
    }
}

TEST(MinimalGraph, DroppingLowerBoundsTwiceDropsNothingMore) {
    Matrix D = zone(3, {{1, 0, le(5)}});
    std::vector<uint32_t> bits(1);
    uint32_t count = dbm::analyseMinimalGraph(D.data(), 3, bits.data());
    count = dbm::dropImplicitLowerBounds(D.data(), 3, bits.data(), count);
    // A second drop must find nothing left to remove.
    EXPECT_EQ(dbm::dropImplicitLowerBounds(D.data(), 3, bits.data(), count), count);
}

TEST(MinimalGraph, DenseClusterKeepsEveryBound) {
    Matrix D = denseCluster(5, 4);
    // m = 4 gives 4·5 = 20 bounds, none of them implicit.
    EXPECT_EQ(graphEntries(D, 5, true).size(), 20u);
}

// ---------------------------------------------------------------- written forms

struct FormCase {
    std::string name;
    uint32_t n;
    Matrix D;
    bool minimal;
    bool allow16;
    // A single word means only the header is compared; the length of the rest is checked by the
    // size test.
    std::vector<uint32_t> expected;  // full form, or just the header when the form is long
};

// gtest prints a failing case by its name rather than its bytes.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

constexpr uint32_t kPairs = 0x60000;   // minimal flag + pair-list flag
constexpr uint32_t kMatrix = 0x40000;  // minimal flag
constexpr uint32_t k16 = 0x10000;
// The constraint count sits from bit 22 up.
constexpr uint32_t count(uint32_t c) { return c << 22; }

std::vector<FormCase> formCases() {
    const Matrix x1le5_10 = zone(10, {{1, 0, le(5)}});
    const Matrix tie3 = zone(3, {{1, 0, le(5)}, {2, 0, le(7)}, {0, 1, le(-1)}});
    const Matrix copy3 = zone(3, {{1, 0, le(2)}, {2, 0, le(3)}});
    // Copies keep the off-diagonal entries row by row. For copy3 that is (0,1)=1, (0,2)=1,
    // (1,0)=le(2)=5, (1,2)=5, (2,0)=le(3)=7, (2,1)=7. Per these cases, 16-bit bounds run from
    // -32766 to 32765: lt(16383)=32766 and le(-16384)=-32767 force 32 bits. In the bit-matrix
    // case, 0x60 sets bits 5 and 6, and halves(1, 1) holds their two le(0) bounds. In pair lists,
    // bits 19 to 20 select 4-, 8- or 16-bit indices for dimensions 16, 17 and 257. A pair stores i
    // in the low field and j above it, so (256,0) is 256 and three pairs pack as 0x030201, with
    // the last 16-bit bound padded.
    return {
        {"dim1_copy", 1, zone(1), false, true, {1}},
        {"dim1_minimal", 1, zone(1), true, true, {1 | kPairs}},
        {"dim2_free_copy", 2, zone(2), false, false, {2 | kPairs}},
        {"dim2_free_minimal", 2, zone(2), true, true, {2 | kPairs}},
        {"dim2_le5", 2, zone(2, {{1, 0, le(5)}}), false, true, {2 | k16, halves(1, 11)}},
        {"dim2_le5_16bit_not_asked", 2, zone(2, {{1, 0, le(5)}}), false, false, {2, 1, 11}},
        {"dim2_le4_16bit_not_asked", 2, zone(2, {{1, 0, le(4)}}), false, false, {2, 1, 9}},
        {"dim2_le5_minimal_16bit_not_asked", 2, zone(2, {{1, 0, le(5)}}), true, false, {2, 1, 11}},
        {"dim2_le5_minimal", 2, zone(2, {{1, 0, le(5)}}), true, true, {2 | k16, halves(1, 11)}},
        {"dim2_le16382", 2, zone(2, {{1, 0, le(16382)}}), false, true, {2 | k16, halves(1, 32765)}},
        {"dim2_lt16383", 2, zone(2, {{1, 0, lt(16383)}}), false, true, {2, 1, 32766}},
        {"dim2_lower_bound", 2, zone(2, {{0, 1, le(-3)}}), true, true, {2 | k16, halves(-5, 0x7ffe)}},
        {"dim2_eq16382",
         2,
         zone(2, {{1, 0, le(16382)}, {0, 1, le(-16382)}}),
         false,
         true,
         {2 | k16, halves(-32763, 32765)}},
        {"dim2_gt16383", 2, zone(2, {{0, 1, lt(-16383)}}), false, true, {2 | k16, halves(-32766, 0x7ffe)}},
        {"dim2_ge16384", 2, zone(2, {{0, 1, le(-16384)}}), false, true, {2, uint32_t(-32767), 0x7ffffffe}},
        {"dim3_copy16", 3, copy3, false, true, {3 | k16, halves(1, 1), halves(5, 5), halves(7, 7)}},
        {"dim3_copy32", 3, copy3, false, false, {3, 1, 1, 5, 5, 7, 7}},
        {"dim3_free_copy",
         3,
         zone(3),
         false,
         true,
         {3 | k16, halves(1, 1), halves(0x7ffe, 0x7ffe), halves(0x7ffe, 0x7ffe)}},
        {"dim3_free_minimal", 3, zone(3), true, false, {3 | kPairs}},
        // The marks 32765 and 2 OR to 32767, yet each bound fits 16 bits.
        {"dim3_mark_is_the_largest",
         3,
         zone(3, {{1, 0, le(16382)}, {2, 0, lt(1)}}),
         false,
         true,
         {3 | k16, halves(1, 1), halves(32765, 32765), halves(2, 2)}},
        {"dim3_marks_8192_and_8191",
         3,
         zone(3, {{1, 0, le(8192)}, {2, 0, le(8191)}}),
         false,
         true,
         {3 | k16, halves(1, 1), halves(16385, 16385), halves(16383, 16383)}},
        {"dim3_one_bound_too_large",
         3,
         zone(3, {{1, 0, lt(16383)}, {2, 0, lt(1)}}),
         false,
         true,
         {3, 1, 1, 32766, 32766, 2, 2}},
        {"dim3_tie_goes_to_copy", 3, tie3, true, true, {3 | k16, halves(-1, 1), halves(11, 11), halves(15, 13)}},
        {"dim3_zero_class_bit_matrix",
         3,
         zone(3, {{1, 0, le(0)}, {2, 0, le(0)}}),
         true,
         true,
         {3 | kMatrix | k16 | count(2), halves(1, 1), 0x60}},
        {"dim10_pair_list16", 10, x1le5_10, true, true, {10 | kPairs | k16 | count(1), 11, 1}},
        {"dim10_pair_list32", 10, x1le5_10, true, false, {10 | kPairs | count(1), 11, 1}},
        {"dim10_three_pairs_padded",
         10,
         zone(10, {{1, 0, le(5)}, {2, 0, le(6)}, {3, 0, le(7)}}),
         true,
         true,
         {10 | kPairs | k16 | count(3), halves(11, 13), 15, 0x030201}},
        {"dim16_four_bit_indices", 16, zone(16, {{1, 0, le(5)}}), true, true, {16 | kPairs | k16 | count(1), 11, 1}},
        {"dim17_eight_bit_indices",
         17,
         zone(17, {{1, 0, le(5)}}),
         true,
         true,
         {17 | kPairs | k16 | (1u << 19) | count(1), 11, 1}},
        {"dim17_pair_above_15",
         17,
         zone(17, {{16, 0, le(5)}}),
         true,
         true,
         {17 | kPairs | k16 | (1u << 19) | count(1), 11, 16}},
        {"dim257_sixteen_bit_indices",
         257,
         zone(257, {{256, 0, le(5)}}),
         true,
         true,
         {257 | kPairs | k16 | (2u << 19) | count(1), 11, 256}},
        {"dim8_bit_matrix16", 8, denseCluster(8, 3), true, true, {8 | kMatrix | k16 | count(12)}},
        {"dim8_bit_matrix32", 8, denseCluster(8, 3), true, false, {8 | kMatrix | count(12)}},
        {"dim5_dense_copy", 5, denseCluster(5, 4), true, true, {5 | k16}},
    };
}

class WrittenForm : public ::testing::TestWithParam<FormCase> {
protected:
    RecordingArena arena;
};

TEST_P(WrittenForm, HasTheExpectedWords) {
    const FormCase& c = GetParam();
    Written w = write(arena, c.D, c.n, c.minimal, c.allow16);
    // Long forms list only their header, so only that word is compared.
    if (c.expected.size() == 1) EXPECT_EQ(w.form[0], c.expected[0]);
    else
        EXPECT_EQ(words(w), c.expected);
}

TEST_P(WrittenForm, SizeInWordsIsWhatTheWriterFilled) {
    const FormCase& c = GetParam();
    Written w = write(arena, c.D, c.n, c.minimal, c.allow16);
    EXPECT_EQ(encodedSizeInWords(w.form), w.words);
    EXPECT_EQ(dbm::encodedDimension(w.form), c.n);
    // The writer must ask the arena exactly once, for its final size.
    EXPECT_EQ(arena.requests, 1);
}

TEST_P(WrittenForm, DecodesUnchangedAndComparesEqual) {
    const FormCase& c = GetParam();
    Written w = write(arena, c.D, c.n, c.minimal, c.allow16);
    EXPECT_EQ(decode(w, c.n), c.D);
    EXPECT_TRUE(dbm::equalsEncoded(c.D.data(), c.n, w.form));
    Matrix scratch(c.n * c.n);
    EXPECT_EQ(dbm::compareWithEncoded(c.D.data(), c.n, w.form, scratch.data()), dbm::Equal);
    EXPECT_EQ(dbm::compareWithEncoded(c.D.data(), c.n, w.form, nullptr), dbm::Subset);
}

TEST_P(WrittenForm, AnalysedEqualityAgrees) {
    const FormCase& c = GetParam();
    Written w = write(arena, c.D, c.n, c.minimal, c.allow16);
    std::vector<uint32_t> bits(dbm::minGraphWords(c.n) + 1);
    uint32_t n = c.n;
    uint32_t count = dbm::analyseMinimalGraph(c.D.data(), n, bits.data());
    EXPECT_TRUE(dbm::equalsEncodedAnalysed(c.D.data(), n, bits.data(), count, w.form));
    // The same analysis is used twice, so the first call must leave bits and count usable.
    EXPECT_TRUE(dbm::equalsEncodedAnalysed(c.D.data(), n, bits.data(), count, w.form));  // reused analysis
}

INSTANTIATE_TEST_SUITE_P(Forms, WrittenForm, ::testing::ValuesIn(formCases()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- count word

class ConstraintCount : public ::testing::Test {
protected:
    // denseCluster(100, 32) has 32·33 = 1056 constraints; each loosened
    // direction x_a - x_b <= 2 becomes implied through the reference clock.
    static Matrix withCount(uint32_t constraints) {
        const uint32_t n = 100;
        Matrix D = denseCluster(n, 32);
        // A cluster of 32 clocks has 32·33 = 1056 bounds. Each loosened entry removes one: with
        // x_a <= 4 and x_b >= 2, the bound x_a - x_b <= 2 follows through the reference clock.
        uint32_t loosen = 1056 - constraints;
        for (uint32_t k = 0; k < loosen; ++k) {
            // Both directions of the pairs (1,2), (3,4), ..., (31,32), then (1,3), (1,4), ...
            uint32_t a = 1 + k / 2 * 2, b = a + 1;
            if (k % 2) std::swap(a, b);
            if (k >= 32) a = 1, b = 3 + (k - 32);
            D[a * n + b] = le(2);
        }
        EXPECT_TRUE(dbm::closeMatrix(D.data(), n));
        return D;
    }
    RecordingArena arena;
};

TEST_F(ConstraintCount, From1024OnTheCountHasAWordOfItsOwn) {
    Matrix D = withCount(1024);
    EXPECT_EQ(graphEntries(D, 100, true).size(), 1024u);
    Written w = write(arena, D, 100, true, true);
    // Bit 21 marks a separate count word. The count no longer fits the header field that holds
    // 1023 in the next test.
    EXPECT_EQ(w.form[0], 100u | kMatrix | k16 | (1u << 21));
    EXPECT_EQ(w.form[1], 1024u);
    // Header and count word, then 1024 16-bit bounds in 512 words, then 100·100 = 10000 bits,
    // which need 313 words.
    EXPECT_EQ(w.words, 2u + 512u + 313u);
    EXPECT_EQ(encodedSizeInWords(w.form), w.words);
    EXPECT_EQ(decode(w, 100), D);
    EXPECT_TRUE(dbm::equalsEncoded(D.data(), 100, w.form));
}

TEST_F(ConstraintCount, BelowThat1023SitsInTheHeader) {
    Matrix D = withCount(1023);
    Written w = write(arena, D, 100, true, false);
    EXPECT_EQ(w.form[0], 100u | kMatrix | count(1023));
    // Header only, then 1023 bounds at one 32-bit word each, then the same 313 words of bits.
    EXPECT_EQ(w.words, 1u + 1023u + 313u);
    EXPECT_EQ(encodedSizeInWords(w.form), w.words);
    EXPECT_EQ(decode(w, 100), D);
}

// ---------------------------------------------------------------- allocation

uint32_t* failingAllocate(uint32_t, void*) { throw std::bad_alloc(); }

TEST(EncodedWriter, AllocationFailurePropagates) {
    Matrix D = zone(3, {{1, 0, le(2)}});
    // Both the copy path and the minimal path must let bad_alloc through. The null context and
    // release are never used, since no allocation succeeds.
    EXPECT_THROW(dbm::writeEncoded(D.data(), 3, false, true, nullptr, failingAllocate, nullptr, 3), std::bad_alloc);
    EXPECT_THROW(dbm::writeEncoded(D.data(), 3, true, true, nullptr, failingAllocate, nullptr, 3), std::bad_alloc);
}

TEST(EncodedWriter, WritesIntoTheSharedDataAllocator) {
    base::DataAllocator pool;
    Matrix D = zone(4, {{1, 0, le(2)}, {3, 2, lt(7)}});
    // The pool is the context for base::allocateWords and base::releaseWords, and 3 leading words
    // come before the form.
    uint32_t* block = dbm::writeEncoded(D.data(), 4, true, true, &pool, base::allocateWords, base::releaseWords, 3);
    const uint32_t* form = block + 3;
    uint32_t size = encodedSizeInWords(form);
    EXPECT_TRUE(dbm::equalsEncoded(D.data(), 4, form));
    pool.deallocate(block, 3 + size);
    // Freeing exactly 3 + size words and getting the same block back for that size shows the
    // writer asked for that size and no more.
    EXPECT_EQ(pool.allocate(3 + size), block);  // the exact size was taken
}

}  // namespace
