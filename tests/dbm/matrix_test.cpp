/*
 * Checks the encoded bound arithmetic and the matrix routines of dbm/matrix.h, first against
 * worked cases, then against referenceClose from zone_testing.h on random zones. A matrix of
 * dimension n is stored row by row, with entry i * n + j bounding x_i - x_j and clock 0 as the
 * reference. Routines that find a zone empty are checked to write -1 into entry 0. Each random
 * test applies a fast routine and the reference to copies of one zone and requires the same matrix
 * and the same emptiness verdict.
 */
#include "dbm/matrix.h"

#include <gtest/gtest.h>

#include "base/exceptions.h"
#include "zone_testing.h"

using namespace dbmtest;
using dbm::DiffConstraint;

namespace {

struct SumCase {
    EncodedBound a, b, sum;
};

TEST(EncodedBound, SumsOfBounds) {
    const SumCase cases[] = {
        {le(3), lt(2), lt(5)},  {le(3), le(2), le(5)}, {lt(3), lt(2), lt(5)},
        {le(-3), le(3), le(0)}, {lt(0), le(0), lt(0)},
    };
    // The sum is strict when either addend is strict: le(3) + lt(2) is lt(5), and lt(0) + le(0)
    // stays lt(0).
    for (const auto& c : cases) EXPECT_EQ(dbm::addBounds(c.a, c.b), c.sum) << c.a << " + " << c.b;
    // These pin two bounds to fixed integers. constantOf gives back a negative strict constant,
    // and complementBound negates the constant and flips strictness, le(2) to lt(-2).
    EXPECT_EQ(le(3), 7);
    EXPECT_EQ(lt(2), 4);
    EXPECT_EQ(dbm::constantOf(INF), 1073741823);
    EXPECT_EQ(dbm::constantOf(lt(-3)), -3);
    EXPECT_EQ(dbm::complementBound(le(2)), lt(-2));
    EXPECT_EQ(dbm::complementBound(lt(2)), le(-2));
}

TEST(EncodedBound, PairTest) {
    EXPECT_FALSE(dbm::contradicts(le(2), le(-2)));  // x - y == 2 is possible
    // lt(2) on x - y with le(-2) on y - x asks for x - y < 2 and x - y >= 2 at once.
    EXPECT_TRUE(dbm::contradicts(lt(2), le(-2)));
}

TEST(EncodedBound, SumsNearTheLimitsSaturate) {
    EncodedBound big = le(dbm::kMaxConstant);
    EXPECT_EQ(big, dbm::kMaxFinite);
    // The two largest finite bounds add to INF instead of wrapping, and the two smallest stop at
    // kMinBound. kMinBound paired with INF is still no contradiction.
    EXPECT_EQ(dbm::addBounds(big, big), INF);
    EncodedBound small = le(dbm::kMinConstant);
    EXPECT_EQ(dbm::addBounds(small, small), dbm::kMinBound);
    EXPECT_FALSE(dbm::contradicts(dbm::kMinBound, INF));
}

TEST(EncodedBound, ConstantsOutsideTheRangeAreRejected) {
    EXPECT_EQ(dbm::makeBound(dbm::kMaxConstant, false), dbm::kMaxFinite);
    EXPECT_EQ(dbm::makeBound(-5, true), lt(-5));
    // One past either end of the constant range throws RuntimeException, as do INT32_MAX and
    // INT64_MIN, while the ends themselves are accepted.
    EXPECT_THROW(dbm::makeBound(int64_t(dbm::kMaxConstant) + 1, false), RuntimeException);
    EXPECT_THROW(dbm::makeBound(int64_t(dbm::kMinConstant) - 1, true), RuntimeException);
    EXPECT_THROW(dbm::makeBound(INT32_MAX, true), RuntimeException);
    EXPECT_THROW(dbm::checkConstant(INT64_MIN), RuntimeException);
}

// Chains of bounds at the ends of the constant range: sums saturate instead
// of wrapping around (a wrapped sum would invent a tight bound or emptiness).
TEST(Matrix, ClosureNearTheLimitsSaturates) {
    const uint32_t n = 4;
    // Closing pivot 2 before the full closure checks a second path through the same chain.
    for (uint32_t pivotFirst : {0u, 1u}) {
        Matrix up = initial(n), down = initial(n);
        up[1 * n + 2] = le(dbm::kMaxConstant);
        up[2 * n + 3] = le(dbm::kMaxConstant);
        down[1 * n + 2] = le(dbm::kMinConstant);
        down[2 * n + 3] = le(dbm::kMinConstant);
        if (pivotFirst) {
            ASSERT_TRUE(dbm::closePivot(up.data(), n, 2));
            ASSERT_TRUE(dbm::closePivot(down.data(), n, 2));
        }
        ASSERT_TRUE(dbm::closeMatrix(up.data(), n));
        // up chains x1 - x2 and x2 - x3 at the largest constant. Their sum is past the range, so
        // x1 - x3 stays INF.
        EXPECT_EQ(up[1 * n + 3], INF);
        ASSERT_TRUE(dbm::closeMatrix(down.data(), n));
        // In down, x0 - x2 comes out as exactly le(kMinConstant), while the entries reaching clock
        // 3 stop at kMinBound.
        EXPECT_EQ(down[1 * n + 3], dbm::kMinBound);
        EXPECT_EQ(down[0 * n + 3], dbm::kMinBound);
        EXPECT_EQ(down[0 * n + 2], le(dbm::kMinConstant));
    }
    Matrix m = initial(n);
    DiffConstraint cs[] = {{1, 2, le(dbm::kMinConstant)}, {2, 3, le(dbm::kMinConstant)}, {3, 0, le(dbm::kMaxConstant)}};
    // The three constraints together are contradictory, so restriction must report emptiness
    // rather than wrap.
    EXPECT_FALSE(dbm::restrictMatrixAll(m.data(), n, cs, 3)) << "x1 <= x3 - 2147483644 < 0";
    m = initial(n);
    EXPECT_TRUE(dbm::restrictMatrixAll(m.data(), n, cs + 1, 2));
    // The last two alone are consistent and close without wrapping.
    EXPECT_EQ(m[0 * n + 3], le(dbm::kMinConstant));
    EXPECT_EQ(m[2 * n + 0], le(0));
}

TEST(Matrix, InitAndShapeTests) {
    for (uint32_t n : {1u, 2u, 5u}) {
        Matrix m = initial(n);
        EXPECT_TRUE(dbm::isInitMatrix(m.data(), n));
        EXPECT_TRUE(dbm::hasNoUpperBounds(m.data(), n));
        EXPECT_TRUE(dbm::lowerBoundsAtMostZero(m.data(), n));
        EXPECT_TRUE(referenceClose(m, n));
        EXPECT_EQ(m, initial(n)) << "initial zone is closed";
        if (n > 2) {
            // A bound between two clocks, a strict lower bound on the last clock and an upper
            // bound on clock 2 each break one of the shape tests.
            m[2 * n + 1] = le(3);
            EXPECT_FALSE(dbm::isInitMatrix(m.data(), n));
            m = initial(n);
            m[n - 1] = lt(-1);
            EXPECT_FALSE(dbm::isInitMatrix(m.data(), n));
            EXPECT_FALSE(dbm::lowerBoundsAtMostZero(m.data(), n));
            m = initial(n);
            m[2 * n] = le(4);
            EXPECT_FALSE(dbm::hasNoUpperBounds(m.data(), n));
        }
    }
}

// With only the reference clock, each routine here succeeds and leaves the matrix as it was.
TEST(Matrix, DimensionOne) {
    Matrix a = initial(1), b = initial(1);
    EXPECT_EQ(dbm::compareMatrices(a.data(), b.data(), 1), dbm::Equal);
    EXPECT_TRUE(dbm::isSubsetMatrix(a.data(), b.data(), 1));
    EXPECT_TRUE(dbm::intersectMatrices(a.data(), b.data(), 1));
    uint32_t touched = 1;
    EXPECT_TRUE(dbm::closeTouched(a.data(), 1, &touched));
    EXPECT_TRUE(dbm::lowerBoundsAtMostZero(a.data(), 1));
    dbm::hullIntoMatrix(a.data(), b.data(), 1);
    dbm::closeAfterPair(a.data(), 1, 0, 0);
    EXPECT_EQ(a, initial(1));
}

TEST(Matrix, RestrictContradictionMarksEmpty) {
    const uint32_t n = 3;
    Matrix m = initial(n);
    DiffConstraint upper{1, 0, le(3)};
    ASSERT_TRUE(dbm::restrictMatrixAll(m.data(), n, &upper, 1));
    DiffConstraint lower{0, 1, le(-4)};  // x >= 4 against x <= 3
    EXPECT_FALSE(dbm::restrictMatrixAll(m.data(), n, &lower, 1));
    // The empty result is marked by -1 in entry 0.
    EXPECT_EQ(m[0], -1);
}

TEST(Matrix, RestrictNotTighterChangesNothing) {
    const uint32_t n = 3;
    Matrix m = initial(n);
    DiffConstraint c{1, 0, le(3)};
    ASSERT_TRUE(dbm::restrictMatrixAll(m.data(), n, &c, 1));
    Matrix before = m;
    DiffConstraint weaker[] = {{1, 0, le(5)}, {1, 0, le(3)}, {0, 1, le(0)}};
    // le(5) is looser, le(3) is equal and x >= 0 already holds, so true is returned and no entry
    // changes.
    EXPECT_TRUE(dbm::restrictMatrixAll(m.data(), n, weaker, 3));
    EXPECT_EQ(m, before);
}

TEST(Matrix, TwoConstraintsContradictOnlyTogether) {
    const uint32_t n = 3;
    Matrix m = initial(n);
    // x - y <= -1 and y - x <= 0... plus y <= 2, x >= 3: together empty.
    DiffConstraint cs[] = {{2, 0, le(2)}, {0, 1, le(-3)}, {1, 2, le(0)}};
    // y <= 2 and x - y <= 0 give x <= 2, against x >= 3.
    EXPECT_FALSE(dbm::restrictMatrixAll(m.data(), n, cs, 3));
}

TEST(Matrix, NegativeCycleAtTheLastPivot) {
    // Cycle 1 -> 2 -> 3 -> 1 of weight -1 that no pivot before 3 closes.
    const uint32_t n = 4;
    Matrix m = initial(n);
    m[1 * n + 2] = le(0);
    m[2 * n + 3] = le(0);
    m[3 * n + 1] = le(-1);
    // Closure returns false and marks entry 0 with -1.
    EXPECT_FALSE(dbm::closeMatrix(m.data(), n));
    EXPECT_EQ(m[0], -1);
}

TEST(Matrix, RelationOfSubZones) {
    const uint32_t n = 3;
    Matrix a = initial(n), b = initial(n), c = initial(n);
    DiffConstraint xle5{1, 0, le(5)}, yle5{2, 0, le(5)};
    ASSERT_TRUE(dbm::restrictMatrixAll(b.data(), n, &xle5, 1));
    ASSERT_TRUE(dbm::restrictMatrixAll(c.data(), n, &yle5, 1));
    // Superset says the first zone contains the second. x <= 5 and y <= 5 contain neither each
    // other, so the result is Different.
    EXPECT_EQ(dbm::compareMatrices(a.data(), b.data(), n), dbm::Superset);
    EXPECT_EQ(dbm::compareMatrices(b.data(), a.data(), n), dbm::Subset);
    EXPECT_EQ(dbm::compareMatrices(b.data(), c.data(), n), dbm::Different);
    EXPECT_EQ(dbm::compareMatrices(b.data(), b.data(), n), dbm::Equal);
    EXPECT_TRUE(dbm::isSubsetMatrix(b.data(), a.data(), n));
    EXPECT_FALSE(dbm::isSubsetMatrix(a.data(), b.data(), n));
    EXPECT_FALSE(dbm::isSubsetMatrix(b.data(), c.data(), n));
}

TEST(Matrix, IntersectionOfDisjointZones) {
    const uint32_t n = 2;
    Matrix a = initial(n), b = initial(n);
    DiffConstraint xle2{1, 0, le(2)}, xgt2{0, 1, lt(-2)};
    ASSERT_TRUE(dbm::restrictMatrixAll(a.data(), n, &xle2, 1));
    ASSERT_TRUE(dbm::restrictMatrixAll(b.data(), n, &xgt2, 1));
    // x <= 2 and x > 2 clash in one pair of entries, so both tests see it, and the intersection
    // marks a empty.
    EXPECT_FALSE(dbm::matricesIntersect(a.data(), b.data(), n));
    EXPECT_FALSE(dbm::intersectMatrices(a.data(), b.data(), n));
    EXPECT_EQ(a[0], -1);
}

// The pairwise test looks at two entries at a time; a contradiction that needs
// a cycle through four clocks (alternating between the zones) escapes it, and
// only the intersection itself finds it.
TEST(Matrix, PairwiseIntersectionTestMissesLongerCycles) {
    const uint32_t n = 5;
    Matrix a = initial(n), b = initial(n);
    // a: x1 <= x2 - 5, x3 < x4 - 10;  b: x2 <= x3 + 8, x4 < x1 - 10.
    DiffConstraint inA[] = {{1, 2, le(-5)}, {3, 4, lt(-10)}};
    DiffConstraint inB[] = {{2, 3, le(8)}, {4, 1, lt(-10)}};
    ASSERT_TRUE(dbm::restrictMatrixAll(a.data(), n, inA, 2));
    ASSERT_TRUE(dbm::restrictMatrixAll(b.data(), n, inB, 2));
    // Worked: around 1 -> 2 -> 3 -> 4 -> 1 the constants sum to -5 + 8 - 10 - 10 = -17, a negative
    // cycle. Yet no single pair of entries contradicts.
    EXPECT_TRUE(dbm::matricesIntersect(a.data(), b.data(), n));
    EXPECT_FALSE(dbm::intersectMatrices(a.data(), b.data(), n));
}

// Cross-checks of the fast paths against the reference closure on random zones.
class MatrixProperties : public ::testing::Test {
protected:
    // A fixed seed makes every round repeatable.
    std::mt19937 rng{20240611};
    static constexpr int kRounds = 3000;
    uint32_t randomDim() { return 2 + rng() % 6; }
};

TEST_F(MatrixProperties, LocalReclosureAfterOneEntryEqualsFullClosure) {
    int checked = 0;
    for (int round = 0; round < kRounds; ++round) {
        uint32_t n = randomDim();
        Matrix m = randomZone(rng, n);
        DiffConstraint c = randomConstraint(rng, n, 12);
        // Only constraints that tighten the entry without contradicting the opposite entry are
        // tried, so the result stays nonempty and the matrices can be compared.
        if (c.bound >= m[c.i * n + c.j] || dbm::contradicts(c.bound, m[c.j * n + c.i])) continue;
        Matrix expected = m;
        expected[c.i * n + c.j] = c.bound;
        ASSERT_TRUE(referenceClose(expected, n));
        m[c.i * n + c.j] = c.bound;
        dbm::closeAfterPair(m.data(), n, c.i, c.j);
        ASSERT_EQ(m, expected) << "round " << round;
        ++checked;
    }
    // The filter must leave over a quarter of the rounds checked.
    EXPECT_GT(checked, kRounds / 4);
}

TEST_F(MatrixProperties, RestrictAllEqualsFullClosure) {
    int empties = 0;
    for (int round = 0; round < kRounds; ++round) {
        uint32_t n = randomDim();
        Matrix m = randomZone(rng, n);
        DiffConstraint cs[3];
        uint32_t count = 1 + rng() % 3;
        for (uint32_t k = 0; k < count; ++k) cs[k] = randomConstraint(rng, n, 12);
        Matrix expected = m;
        for (uint32_t k = 0; k < count; ++k) {
            EncodedBound& e = expected[cs[k].i * n + cs[k].j];
            // expected keeps the tighter of each constraint and the current entry, and the
            // reference then closes it.
            if (cs[k].bound < e) e = cs[k].bound;
        }
        bool nonEmpty = referenceClose(expected, n);
        ASSERT_EQ(dbm::restrictMatrixAll(m.data(), n, cs, count), nonEmpty) << "round " << round;
        if (nonEmpty) {
            ASSERT_EQ(m, expected) << "round " << round;
        }
        empties += !nonEmpty;
    }
    // At least one round must come out empty, so the false path is exercised too.
    EXPECT_GT(empties, 0);
}

TEST_F(MatrixProperties, IntersectionEqualsClosureOfMinimum) {
    for (int round = 0; round < kRounds; ++round) {
        uint32_t n = randomDim();
        Matrix a = randomZone(rng, n), b = randomZone(rng, n);
        Matrix expected(a.size());
        for (size_t k = 0; k < a.size(); ++k) expected[k] = std::min(a[k], b[k]);
        bool nonEmpty = referenceClose(expected, n);
        // The pairwise test never calls intersecting zones disjoint.
        if (!dbm::matricesIntersect(a.data(), b.data(), n)) {
            ASSERT_FALSE(nonEmpty);
        }
        // intersectMatrices must agree on emptiness and, when the result is nonempty, leave a as
        // the closed entrywise minimum.
        ASSERT_EQ(dbm::intersectMatrices(a.data(), b.data(), n), nonEmpty);
        if (nonEmpty) {
            ASSERT_EQ(a, expected);
        }
    }
}

TEST_F(MatrixProperties, RelationAgreesWithEntrywiseInclusionAndHullIsClosed) {
    for (int round = 0; round < kRounds; ++round) {
        uint32_t n = randomDim();
        Matrix a = randomZone(rng, n, 2, 4), b = randomZone(rng, n, 2, 4);
        bool aInB = dbm::isSubsetMatrix(a.data(), b.data(), n);
        bool bInA = dbm::isSubsetMatrix(b.data(), a.data(), n);
        // Bit 0 stands for b inside a and bit 1 for a inside b, so Equal sets both and Different
        // neither. This matches Superset for the unconstrained zone against x <= 5 above.
        int expected = (bInA ? 1 : 0) | (aInB ? 2 : 0);
        ASSERT_EQ(int(dbm::compareMatrices(a.data(), b.data(), n)), expected);
        Matrix hull = a;
        dbm::hullIntoMatrix(hull.data(), b.data(), n);
        Matrix closed = hull;
        ASSERT_TRUE(referenceClose(closed, n));
        // The hull must already be closed and must contain both zones.
        ASSERT_EQ(closed, hull);
        ASSERT_TRUE(dbm::isSubsetMatrix(a.data(), hull.data(), n));
        ASSERT_TRUE(dbm::isSubsetMatrix(b.data(), hull.data(), n));
    }
}

TEST_F(MatrixProperties, FullClosureMatchesReference) {
    for (int round = 0; round < kRounds; ++round) {
        uint32_t n = randomDim();
        Matrix m = initial(n);
        for (int k = 0; k < 5; ++k) {
            DiffConstraint c = randomConstraint(rng, n, 10);
            // Up to five constraints tighten entries directly with no closure, so closeMatrix
            // starts from an unclosed matrix.
            m[c.i * n + c.j] = std::min(m[c.i * n + c.j], c.bound);
        }
        Matrix expected = m;
        bool nonEmpty = referenceClose(expected, n);
        ASSERT_EQ(dbm::closeMatrix(m.data(), n), nonEmpty);
        if (nonEmpty) {
            ASSERT_EQ(m, expected);
        } else {
            ASSERT_EQ(m[0], -1);
        }
    }
}

}  // namespace
