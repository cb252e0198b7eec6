/*
 * Tests a global table that interns null-terminated arrays of words or pointers. Interning returns
 * a pointer to the table's own copy, equal arrays get the same copy, and only the entries up to
 * the first 0 or null take part. The fixture clears the table after each test, so counts do not
 * carry over between tests. The helpers equalNullTerminated and countNullTerminated are also
 * checked on their own.
 */
#include "runtime/intern_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct EdgeStub {
    int id;
};

class InternTableTest : public ::testing::Test {
protected:
    void TearDown() override { clearInternTable(); }
};

TEST_F(InternTableTest, EqualArraysShareOneCopy) {
    EdgeStub a{1}, b{2};
    EdgeStub* first[] = {&a, &b, nullptr};
    EdgeStub* second[] = {&a, &b, nullptr};
    EdgeStub* const* interned = intern(first);
    EXPECT_NE(interned, first) << "the table keeps its own copy";
    EXPECT_EQ(intern(second), interned);
    EXPECT_EQ(intern(interned), interned) << "interning the copy answers the copy";
    EXPECT_EQ(interned[0], &a);
    EXPECT_EQ(interned[1], &b);
    EXPECT_EQ(interned[2], nullptr);
}

TEST_F(InternTableTest, OnlyTheWordsUpToTheTerminatorCount) {
    const int32_t a[] = {4, 5, 0, 7};
    const int32_t b[] = {4, 5, 0, 9};
    const int32_t c[] = {4, 5, 6, 0};
    // a and b match up to their 0, so the trailing 7 and 9 are ignored. c differs at its third
    // word, which gives two entries in total.
    EXPECT_EQ(intern(a), intern(b));
    EXPECT_NE(intern(a), intern(c));
    EXPECT_EQ(getInternedCount(), 2u);
}

TEST_F(InternTableTest, ClearingEmptiesTheTable) {
    const int32_t a[] = {1, 0};
    intern(a);
    clearInternTable();
    EXPECT_EQ(getInternedCount(), 0u);
    EXPECT_EQ(intern(a)[0], 1);
}

// Ten thousand arrays force the table to grow. Every pointer handed out earlier must still be the
// one returned for equal input.
TEST_F(InternTableTest, ManyArraysSurviveTableGrowth) {
    std::vector<const int32_t*> copies;
    for (int32_t k = 1; k <= 10000; ++k) {
        const int32_t words[] = {k, k * 7, 0};
        copies.push_back(intern(words));
    }
    EXPECT_EQ(getInternedCount(), 10000u);
    for (int32_t k = 1; k <= 10000; ++k) {
        const int32_t words[] = {k, k * 7, 0};
        ASSERT_EQ(intern(words), copies[k - 1]);
    }
}

TEST(EqualNullTerminated, ComparesUpToTheCommonTerminator) {
    const int32_t a[] = {1, 2, 0};
    const int32_t same[] = {1, 2, 0, 5};
    const int32_t longer[] = {1, 2, 3, 0};
    EXPECT_TRUE(equalNullTerminated(a, a));
    EXPECT_TRUE(equalNullTerminated(a, same));
    EXPECT_FALSE(equalNullTerminated(a, longer));
    EXPECT_FALSE(equalNullTerminated(longer, a));
}

// The count includes the terminating null, so a list holding only the terminator counts 1.
TEST(CountNullTerminated, CountsTheTerminator) {
    int x = 0;
    int* list[] = {&x, &x, nullptr};
    EXPECT_EQ(countNullTerminated(list), 3u);
    int* empty[] = {nullptr};
    EXPECT_EQ(countNullTerminated(empty), 1u);
}

}  // namespace
