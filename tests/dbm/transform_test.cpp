/*
 * Checks the raw transformations on closed zone matrices: delay with and without stopped clocks,
 * past, clock assignment, release, copy and exchange, the four extrapolations, and real-point
 * containment. Entry `i*n + j` bounds clock i minus clock j, and index 0 is the reference clock,
 * so `(x,0)` is x's upper bound and `(0,x)` is minus its lower bound. The fixed examples compare
 * each result with a zone built by closing a short list of constraints. The seeded property tests
 * check several rules. Every transformation keeps a zone closed, and extrapolations only widen it.
 * The stopped-clock variants match the plain ones when nothing is stopped. Lower/upper-plus
 * extrapolation equals its entry rules followed by the reference closure.
 */
#include "dbm/transform.h"

#include <gtest/gtest.h>

#include "zone_testing.h"

using namespace dbmtest;
using dbm::DiffConstraint;

namespace {

// The constant that marks an inactive clock in the arrays of maximal constants passed to the
// extrapolations.
constexpr int32_t MARK = dbm::kInactiveClock;

// A closed zone of dimension n from a list of constraints.
Matrix zoneOf(uint32_t n, std::initializer_list<DiffConstraint> cs) {
    // The bounds are written before any closure, so a constraint tighter than one implied by
    // another is only reconciled by the closure below.
    Matrix m = initial(n);
    for (const auto& c : cs) m[c.i * n + c.j] = std::min(m[c.i * n + c.j], c.bound);
    // The closure must find the zone non-empty; otherwise the expectation fails, though the matrix
    // is still returned.
    EXPECT_TRUE(referenceClose(m, n));
    return m;
}

// Clock indices; index 0 is the reference clock.
constexpr uint32_t X = 1, Y = 2;

TEST(Transform, DelayAndDelayWithStoppedClock) {
    const uint32_t n = 3;
    // x is fixed to 1 and y to 3.
    Matrix m = zoneOf(n, {{X, 0, le(1)}, {0, X, le(-1)}, {Y, 0, le(3)}, {0, Y, le(-3)}});
    Matrix future = m;
    dbm::toFutureMatrix(future.data(), n);
    // Delay drops both upper bounds but keeps the lower bounds and the fixed difference: y - x ==
    // 2 gives y-x <= 2 and x-y <= -2.
    EXPECT_EQ(future, zoneOf(n, {{0, X, le(-1)}, {0, Y, le(-3)}, {Y, X, le(2)}, {X, Y, le(-2)}}));

    // A bit mask over clock indices: bit Y set means y stands still while x advances.
    uint32_t stopped = 1u << Y;
    dbm::toFutureMatrixExcept(m.data(), n, &stopped);
    // x may grow past 1 while y stays at 3, so x's upper bound and the bound on x - y both become
    // infinite.
    EXPECT_EQ(m[X * n + 0], INF);
    EXPECT_EQ(m[X * n + Y], INF);
    // y keeps both bounds, and y - x can only shrink while x advances, so its bound of 2 stays.
    EXPECT_EQ(m[Y * n + 0], le(3));
    EXPECT_EQ(m[0 * n + Y], le(-3));
    EXPECT_EQ(m[Y * n + X], le(2));
    EXPECT_EQ(m[0 * n + X], le(-1));
}

TEST(Transform, Past) {
    const uint32_t n = 2;
    Matrix m = zoneOf(n, {{X, 0, le(5)}, {0, X, le(-5)}});
    // x == 5 going back in time keeps x <= 5 and loses the lower bound. An unconstrained zone is
    // unchanged.
    dbm::toPastMatrix(m.data(), n, 1);
    EXPECT_EQ(m, zoneOf(n, {{X, 0, le(5)}}));
    Matrix unbounded = initial(n);
    dbm::toPastMatrix(unbounded.data(), n, 1);
    EXPECT_EQ(unbounded, initial(n));
    uint32_t none = 0;
    Matrix again = zoneOf(n, {{X, 0, le(5)}, {0, X, le(-5)}});
    // An all-zero mask stops no clock, so the result equals plain past.
    dbm::toPastMatrixExcept(again.data(), n, &none);
    EXPECT_EQ(again, zoneOf(n, {{X, 0, le(5)}}));
}

TEST(Transform, AssignReleaseCopyExchange) {
    const uint32_t n = 3;
    Matrix m = zoneOf(n, {{Y, 0, le(4)}});
    // x := 0 with y in [0,4] gives y - x <= 4 and x - y <= 0, the latter because y is never
    // negative.
    dbm::assignClockInMatrix(m.data(), n, X, 0);
    EXPECT_EQ(m[Y * n + X], le(4));
    EXPECT_EQ(m[X * n + Y], le(0));
    EXPECT_EQ(m, zoneOf(n, {{Y, 0, le(4)}, {X, 0, le(0)}}));

    // Releasing x removes every constraint on it, giving back the zone before the assignment.
    dbm::releaseClockInMatrix(m.data(), n, X);
    EXPECT_EQ(m, zoneOf(n, {{Y, 0, le(4)}}));

    Matrix c = zoneOf(n, {{Y, 0, le(4)}, {0, Y, lt(-1)}});
    // x takes y's value: x - y == 0 in both directions, and x inherits y <= 4 and the strict y >
    // 1.
    dbm::copyClockInMatrix(c.data(), n, X, Y);
    EXPECT_EQ(c[X * n + Y], le(0));
    EXPECT_EQ(c[Y * n + X], le(0));
    EXPECT_EQ(c[X * n + 0], le(4));
    EXPECT_EQ(c[0 * n + X], lt(-1));

    Matrix e = zoneOf(n, {{X, 0, le(2)}, {0, Y, le(-7)}});
    // Exchanging swaps the rows and columns of x and y: x <= 2, y >= 7 becomes y <= 2, x >= 7.
    dbm::exchangeClocksInMatrix(e.data(), n, X, Y);
    EXPECT_EQ(e, zoneOf(n, {{Y, 0, le(2)}, {0, X, le(-7)}}));
}

TEST(Transform, ExtrapolateMaxExamples) {
    const uint32_t n = 2;
    int32_t two[] = {0, 2}, minusOne[] = {0, -1};
    Matrix lower = zoneOf(n, {{0, X, le(-5)}});
    // The lower bound 5 exceeds x's maximum 2 and is widened to the strict x > 2. The upper bound
    // 7 exceeds it as well and is dropped altogether.
    dbm::extrapolateMax(lower.data(), n, two);
    EXPECT_EQ(lower, zoneOf(n, {{0, X, lt(-2)}}));
    Matrix upper = zoneOf(n, {{X, 0, le(7)}});
    dbm::extrapolateMax(upper.data(), n, two);
    EXPECT_EQ(upper, initial(n));
    Matrix negative = zoneOf(n, {{0, X, le(-5)}});
    // With maximum -1, even a lower bound is dropped, leaving the unconstrained zone.
    dbm::extrapolateMax(negative.data(), n, minusOne);
    EXPECT_EQ(negative, initial(n));
}

TEST(Transform, ExtrapolateMaxPlusExample) {
    const uint32_t n = 3;
    int32_t max[] = {0, 2, 20};
    Matrix m = zoneOf(n, {{0, X, le(-5)}, {Y, 0, le(10)}, {Y, X, le(1)}});
    // x > 5 becomes x > 2. The bound y - x <= 1 is dropped because x's lower bound exceeds its
    // maximum. Closing y <= 10 with x > 2 then gives y - x < 8, which is what the expected zone
    // holds.
    dbm::extrapolateMaxPlus(m.data(), n, max);
    EXPECT_EQ(m, zoneOf(n, {{0, X, lt(-2)}, {Y, 0, le(10)}, {Y, X, lt(8)}}));
}

TEST(Transform, ExtrapolationsKeepReleasedInactiveClock) {
    const uint32_t n = 3;
    Matrix base = zoneOf(n, {{X, 0, le(3)}, {0, X, le(-1)}, {Y, 0, le(9)}, {0, Y, le(-8)}});
    // y is released first, so its row and column hold no bounds; the inactive mark on y must leave
    // them that way.
    dbm::releaseClockInMatrix(base.data(), n, Y);
    int32_t max[] = {0, 5, MARK};
    using Fn = void (*)(EncodedBound*, uint32_t, const int32_t*, const int32_t*);
    // The two single-constant extrapolations are wrapped to the two-array signature and ignore the
    // second array; each function gets the same array as both L and U.
    Fn fns[] = {
        [](EncodedBound* D, uint32_t d, const int32_t* l, const int32_t*) { dbm::extrapolateMax(D, d, l); },
        [](EncodedBound* D, uint32_t d, const int32_t* l, const int32_t*) { dbm::extrapolateMaxPlus(D, d, l); },
        dbm::extrapolateLowerUpper,
        dbm::extrapolateLowerUpperPlus,
    };
    for (Fn fn : fns) {
        Matrix m = base;
        fn(m.data(), n, max, max);
        // x lies in [1,3], within its constant 5, so nothing else changes either.
        EXPECT_EQ(m, base);
    }
}

TEST(Transform, ExtrapolateLowerUpperSeparatesTheConstants) {
    const uint32_t n = 2;
    // x in [5, 7]: with L = 10 the lower bound stays; with U = 3 the upper
    // bound goes; U below the lower bound widens it to x > 3.
    int32_t L[] = {0, 10}, U[] = {0, 3};
    Matrix m = zoneOf(n, {{0, X, le(-5)}, {X, 0, le(7)}});
    dbm::extrapolateLowerUpper(m.data(), n, L, U);
    EXPECT_EQ(m, zoneOf(n, {{0, X, lt(-3)}, {X, 0, le(7)}}));
    Matrix p = zoneOf(n, {{0, X, le(-5)}, {X, 0, le(7)}});
    int32_t L2[] = {0, 7};
    // With L = 7 the upper bound 7 is not above L and stays; the lower bound 5 is above U = 3 and
    // widens to x > 3.
    dbm::extrapolateLowerUpperPlus(p.data(), n, L2, U);
    EXPECT_EQ(p, zoneOf(n, {{0, X, lt(-3)}, {X, 0, le(7)}}));
    int32_t L3[] = {0, 4};
    // With L = 4 the upper bound 7 now exceeds L and is dropped; the earlier x > 3 stays.
    dbm::extrapolateLowerUpperPlus(p.data(), n, L3, U);
    EXPECT_EQ(p, zoneOf(n, {{0, X, lt(-3)}}));
}

TEST(Transform, RealPointTolerance) {
    const uint32_t n = 2;
    Matrix le3 = zoneOf(n, {{X, 0, le(3)}}), lt3 = zoneOf(n, {{X, 0, lt(3)}});
    // The valuation array includes the reference clock at index 0.
    double v[2] = {0, 3};
    EXPECT_TRUE(dbm::containsRealPoint(v, le3.data(), n));
    // 2e-14 above a non-strict 3 counts as outside.
    v[1] = 3 + 2e-14;
    EXPECT_FALSE(dbm::containsRealPoint(v, le3.data(), n));
    // 2e-14 below a strict 3 counts as inside, but 5e-15 below it counts as outside, which pins
    // where the tolerance lies for strict bounds.
    v[1] = 3 - 2e-14;
    EXPECT_TRUE(dbm::containsRealPoint(v, lt3.data(), n));
    v[1] = 3 - 5e-15;
    EXPECT_FALSE(dbm::containsRealPoint(v, lt3.data(), n));
    v[1] = -1;
    EXPECT_FALSE(dbm::containsRealPoint(v, le3.data(), n));
    // In dimension 0 there is no constraint to check, so any valuation is accepted.
    EXPECT_TRUE(dbm::containsRealPoint(v, nullptr, 0));
}

// Every transformation leaves a closed zone closed; extrapolations only widen.
class TransformProperties : public ::testing::Test {
protected:
    // Fixed seed, so every run draws the same zones.
    std::mt19937 rng{77};
    // Closes a copy with the reference closure; the zone must come out non-empty and identical, so
    // it was already closed.
    void expectClosed(const Matrix& m, uint32_t n, const char* what) {
        Matrix c = m;
        ASSERT_TRUE(referenceClose(c, n)) << what;
        ASSERT_EQ(c, m) << what;
    }
    std::vector<int32_t> randomConstants(uint32_t n) {
        std::vector<int32_t> max(n, 0);
        // Each clock gets the inactive mark about one time in five, and otherwise a constant in
        // [-1, 10]. Index 0 stays 0.
        for (uint32_t k = 1; k < n; ++k) max[k] = rng() % 5 == 0 ? MARK : int32_t(rng() % 12) - 1;
        return max;
    }
};

TEST_F(TransformProperties, ResultsAreClosed) {
    for (int round = 0; round < 2000; ++round) {
        uint32_t n = 2 + rng() % 5;
        Matrix m = randomZone(rng, n, 5, 10);
        // a and b may coincide; the copy and exchange tests then cover a clock paired with itself.
        uint32_t a = 1 + rng() % (n - 1), b = 1 + rng() % (n - 1);
        Matrix t = m;
        dbm::toFutureMatrix(t.data(), n);
        expectClosed(t, n, "future");
        t = m;
        dbm::toPastMatrix(t.data(), n, 1);
        expectClosed(t, n, "past");
        t = m;
        dbm::releaseClockInMatrix(t.data(), n, a);
        expectClosed(t, n, "release");
        t = m;
        dbm::assignClockInMatrix(t.data(), n, a, int32_t(rng() % 9));
        expectClosed(t, n, "assign");
        t = m;
        dbm::copyClockInMatrix(t.data(), n, a, b);
        expectClosed(t, n, "copy");
        t = m;
        dbm::exchangeClocksInMatrix(t.data(), n, a, b);
        expectClosed(t, n, "exchange");
        // Exchanging twice must restore the original matrix exactly.
        dbm::exchangeClocksInMatrix(t.data(), n, a, b);
        ASSERT_EQ(t, m);
    }
}

TEST_F(TransformProperties, StoppedVariantsWithoutStoppedClocksMatchPlainOnes) {
    // A mask of zero stops no clock.
    const uint32_t none[1] = {0};
    for (int round = 0; round < 2000; ++round) {
        uint32_t n = 2 + rng() % 5;
        Matrix m = randomZone(rng, n, 5, 10);
        Matrix a = m, b = m;
        dbm::toPastMatrix(a.data(), n, 1);
        dbm::toPastMatrixExcept(b.data(), n, none);
        ASSERT_EQ(a, b) << "round " << round;
        a = m;
        b = m;
        dbm::toFutureMatrix(a.data(), n);
        dbm::toFutureMatrixExcept(b.data(), n, none);
        ASSERT_EQ(a, b);
    }
}

// A stopped clock keeps its value while the others advance: every point of
// the delayed zone is reached from a point of the zone.
TEST_F(TransformProperties, DelayWithStoppedClocksKeepsTheirValues) {
    for (int round = 0; round < 500; ++round) {
        uint32_t n = 3 + rng() % 3;
        Matrix m = randomZone(rng, n, 4, 6);
        // Exactly one non-reference clock is stopped.
        uint32_t stopped = 1u << (1 + rng() % (n - 1));
        Matrix f = m;
        dbm::toFutureMatrixExcept(f.data(), n, &stopped);
        // The delayed zone must contain the original.
        ASSERT_TRUE(dbm::isSubsetMatrix(m.data(), f.data(), n));
        for (uint32_t k = 1; k < n; ++k) {
            if (!(stopped >> k & 1)) continue;
            // Row k, column 0 is the stopped clock's upper bound; row 0, column k holds its lower
            // bound. Neither may move.
            ASSERT_EQ(f[k * n], m[k * n]) << "upper bound of a stopped clock";
            ASSERT_EQ(f[k], m[k]) << "lower bound of a stopped clock";
        }
    }
}

// Lower/upper extrapolation against its rules applied entry by entry to a
// copy and then closed by the reference closure. Constants may be present
// on one side only (a clock only compared from below in a location, as in
// x > k, has no upper constant), and clocks are not released beforehand.
TEST_F(TransformProperties, LowerUpperPlusIsItsRulesThenClosure) {
    // A lower-bound entry holds minus the bound, so its constant is negated. The negation is done
    // in 64 bits so it cannot overflow.
    auto exceeds = [](EncodedBound lowerEntry, int32_t c) { return -int64_t(dbm::constantOf(lowerEntry)) > c; };
    for (int round = 0; round < 4000; ++round) {
        uint32_t n = 2 + rng() % 6;
        Matrix m = randomZone(rng, n, 2 + int(rng() % 6), 15);
        // Half the rounds delay the zone first, so infinite upper bounds are also covered.
        if (rng() % 2) dbm::toFutureMatrix(m.data(), n);
        std::vector<int32_t> L = randomConstants(n), U = randomConstants(n);
        Matrix expected = m;
        // An entry (i,j) becomes infinite in three cases: when clock i's lower bound exceeds L_i,
        // when the entry's own constant exceeds L_i, or when j is a clock whose lower bound
        // exceeds U_j. Each rule reads the input m, not the partly updated copy.
        for (uint32_t i = 1; i < n; ++i) {
            for (uint32_t j = 0; j < n; ++j) {
                if (j == i) continue;
                const EncodedBound b = m[i * n + j];
                const bool aboveL = b != dbm::kInfinity && dbm::constantOf(b) > L[i];
                if (exceeds(m[i], L[i]) || aboveL || (j != 0 && exceeds(m[j], U[j]))) {
                    expected[i * n + j] = dbm::kInfinity;
                }
            }
        }
        // A lower bound above U_j becomes the strict x > U_j. For a negative U_j it becomes x >=
        // 0, since a clock is never negative.
        for (uint32_t j = 1; j < n; ++j) {
            if (exceeds(m[j], U[j])) expected[j] = U[j] < 0 ? dbm::kLeZero : lt(-U[j]);
        }
        // Closing the expected matrix must not find it empty.
        ASSERT_TRUE(referenceClose(expected, n));
        Matrix r = m;
        dbm::extrapolateLowerUpperPlus(r.data(), n, L.data(), U.data());
        ASSERT_EQ(r, expected) << "round " << round;
    }
}

TEST_F(TransformProperties, ExtrapolationsWidenAndStayClosed) {
    for (int round = 0; round < 2000; ++round) {
        uint32_t n = 2 + rng() % 5;
        Matrix m = randomZone(rng, n, 5, 15);
        std::vector<int32_t> L = randomConstants(n), U = randomConstants(n);
        // Here a clock marked on one side is marked on both and released first, which the
        // extrapolations take as given for inactive clocks.
        for (uint32_t k = 1; k < n; ++k)
            if (L[k] == MARK || U[k] == MARK) L[k] = U[k] = MARK;
        for (uint32_t k = 1; k < n; ++k)
            if (L[k] == MARK) dbm::releaseClockInMatrix(m.data(), n, k);
        Matrix results[4] = {m, m, m, m};
        dbm::extrapolateMax(results[0].data(), n, U.data());
        dbm::extrapolateMaxPlus(results[1].data(), n, U.data());
        dbm::extrapolateLowerUpper(results[2].data(), n, L.data(), U.data());
        dbm::extrapolateLowerUpperPlus(results[3].data(), n, L.data(), U.data());
        for (const Matrix& r : results) {
            expectClosed(r, n, "extrapolation");
            // Widening: the original must lie inside every result.
            ASSERT_TRUE(dbm::isSubsetMatrix(m.data(), r.data(), n)) << "round " << round;
        }
    }
}

}  // namespace
