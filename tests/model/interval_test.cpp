/*
 * Tests interval_t, a closed integer range. The default is empty, stored as the inverted pair
 * (INT32_MAX, INT32_MIN), so a hull with it returns the other interval, and the intersection of
 * disjoint ranges keeps its inverted bounds.
 */
#include "model/interval.h"

#include <gtest/gtest.h>

using VESK::interval_t;

TEST(Interval, DefaultIsTheNeutralEmptyInterval) {
    interval_t empty;
    EXPECT_TRUE(empty.isVoid());
    EXPECT_EQ(empty.count(), 0);
    EXPECT_FALSE(empty.includes(0));
    EXPECT_EQ(empty.hull(interval_t(3, 7)), interval_t(3, 7));
    EXPECT_EQ(empty, interval_t(2147483647, -2147483647 - 1));
}

TEST(Interval, IntersectionAndHull) {
    EXPECT_EQ(interval_t(0, 5) & interval_t(3, 9), interval_t(3, 5));
    interval_t apart = interval_t(0, 2) & interval_t(5, 9);
    EXPECT_EQ(apart, interval_t(5, 2));
    EXPECT_TRUE(apart.isVoid());
    EXPECT_EQ(interval_t(0, 5) | interval_t(3, 9), interval_t(0, 9));
    EXPECT_TRUE(interval_t(0, 5).includes(0));
    EXPECT_TRUE(interval_t(0, 5).includes(5));
    EXPECT_FALSE(interval_t(0, 5).includes(6));
    EXPECT_EQ(interval_t(4), interval_t(4, 4));
}

// count is hi - lo + 1 in 64 bits: for the full range, 2147483647 - (-2147483648) + 1 =
// 4294967296, which int32 arithmetic could not hold.
TEST(Interval, CountsWideIntervalsWithoutOverflow) {
    const int32_t lo = -2147483647 - 1, hi = 2147483647;
    EXPECT_EQ(interval_t(lo, hi).count(), 4294967296LL);
    EXPECT_EQ(interval_t(0, hi).count(), 2147483648LL);
    EXPECT_EQ(interval_t(lo, -1).count(), 2147483648LL);
    EXPECT_EQ(interval_t(-1, 1).count(), 3);
}
