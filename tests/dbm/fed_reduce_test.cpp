// Federation intersection, reduction (absorb and merge), inclusion and the
// zone-wise relation tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "fed_support.h"
#include "zone_testing.h"

using namespace fedtest;
using dbm::Relation;

namespace {

// Zone of one clock with a <= x <= b. A negative b leaves x unbounded above, so interval(4, -1) is
// x >= 4.
zoneref_t interval(int32_t a, int32_t b) {
    if (b < 0) return zoneOf(2, {loGe(1, a)});
    return zoneOf(2, {loGe(1, a), upLe(1, b)});
}

// A meet with itself keeps the zones. A meet with the empty federation clears only the copy g: f
// still has its two zones. An empty federation stays empty.
TEST(FedMeet, SelfEmptyAndTrivialCases) {
    fed_t f = fedOfList(2, {interval(0, 1), interval(3, 4)});
    const auto before = zonesOf(f);
    f.meetWith(f);
    EXPECT_EQ(zonesOf(f), before);
    fed_t g = f;
    g.meetWith(fed_t(2));
    EXPECT_TRUE(g.isEmpty());
    EXPECT_EQ(f.size(), 2u);
    fed_t e(2);
    e.meetWith(f);
    EXPECT_TRUE(e.isEmpty());
}

// [0,5] meets [0,1] and [4,inf) in two pieces. The expected text lists the later piece first and
// does not print a lower bound of 0.
TEST(FedMeet, WithTwoSeparateZones) {
    fed_t f{interval(0, 5)};
    f.meetWith(fedOfList(2, {interval(0, 1), interval(4, -1)}));
    EXPECT_EQ(text(f), "(4<=x && x<=5) || (x<=1)");
}

// The pieces [0,1] and (1,3] touch, so the result is reduced to the single zone [0,3].
TEST(FedMeet, WithTwoTouchingZonesMerges) {
    fed_t f{interval(0, 5)};
    f.meetWith(fedOfList(2, {interval(0, 1), zoneOf(2, {loGt(1, 1), upLe(1, 3)})}));
    EXPECT_EQ(text(f), "(x<=3)");
}

TEST(FedMeet, ZoneInsideSeveralZonesIsTakenOnce) {
    // Shared zones are not changed in place: each that includes the small zone
    // reports it, and only the first takes it.
    zoneref_t small = interval(2, 3), a = interval(0, 4), b = interval(1, 5), c = interval(7, 9);
    fed_t f = fedOfList(2, {a, b, c});
    f.meetWith(fed_t(small));
    ASSERT_EQ(f.size(), 1u);
    // This compares block addresses: the result holds the very block of small, not a copy of it.
    EXPECT_EQ(f.firstZone().matrix(), small.matrix());
}

// g holds the other operand and must keep its own bounds.
TEST(FedMeet, PrivateZonesAreIntersectedInPlace) {
    fed_t f(interval(0, 5));
    fed_t g = fedOfList(2, {interval(3, 9)});
    f.meetWith(g);
    EXPECT_EQ(text(f), "(3<=x && x<=5)");
    EXPECT_EQ(text(g), "(3<=x && x<=9)");
}

// One reduction case: the zones in list order, the start position and mode passed to
// absorbAndMerge, and the expected text.
struct MergeCase {
    const char* name;
    std::vector<zoneref_t> zones;
    uint32_t start;
    int mode;
    const char* expected;
};

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class AbsorbAndMergeTable : public ::testing::TestWithParam<MergeCase> {};

TEST_P(AbsorbAndMergeTable, Reduces) {
    const MergeCase& c = GetParam();
    // The dimension is taken from the first zone, so every case needs at least one zone.
    fed_t f = fedOfList(c.zones.front().getDimension(), c.zones);
    f.absorbAndMerge(c.start, c.mode);
    EXPECT_EQ(text(f), c.expected);
}

// Two clocks: A = [0,1]x[0,2]; B = [1,3]x[0,2] below the line x - y = 1;
// X holds the part of the hull above that line that A misses.
std::vector<zoneref_t> hullCoveredByThird() {
    zoneref_t x = zoneOf(3, {loGt(1, 1), upLe(1, 3), upLe(2, 2), lt(1, 2, 1)});
    zoneref_t a = zoneOf(3, {upLe(1, 1), upLe(2, 2)});
    zoneref_t b = zoneOf(3, {loGe(1, 1), upLe(1, 3), upLe(2, 2), le(2, 1, -1)});
    return {x, a, b};
}

// The same with X cut in two along y = 1: the piece of the hull outside A
// and B lies in X1 and X2 together but in neither alone.
std::vector<zoneref_t> hullCoveredByTwo() {
    // Both pieces keep the bounds of X. Because X1 has y <= 1 and X2 has y >= 1, they share the
    // line y = 1.
    std::vector<zoneref_t> zs = hullCoveredByThird();
    zoneref_t x1 = zs[0], x2 = zs[0];
    // Bound (2, 0) <= 1 means y <= 1.
    x1.restrictBound(2, 0, dbm::boundLe(1));
    // Bound (0, 2) <= -1 means -y <= -1, that is y >= 1.
    x2.restrictBound(0, 2, dbm::boundLe(-1));
    return {x1, x2, zs[1], zs[2]};
}

// "true" is the text of the unconstrained zone. For example, [0,2] and [2,inf) merge into it. In
// MergedHullIsComparedAgain, [0,1] and [1,3] merge into [0,3], which is then merged with [3,4]
// into [0,4]. With start 2, the first two zones are never compared with each other.
const MergeCase kMergeCases[] = {
    {"TouchingClosedMerge", {interval(0, 2), interval(2, -1)}, 0, 0, "true"},
    {"OppositeStrictnessMerge", {interval(0, 0), zoneOf(2, {loGt(1, 0)})}, 0, 0, "true"},
    {"StrictGapStaysApart", {zoneOf(2, {upLt(1, 1)}), zoneOf(2, {loGt(1, 1)})}, 0, 0, "(x<1) || (1<x)"},
    {"IncludedLaterZoneErased", {interval(0, 5), interval(1, 2)}, 0, 0, "(x<=5)"},
    {"IncludedEarlierZoneErased", {interval(1, 2), interval(0, 5)}, 0, 0, "(x<=5)"},
    {"EqualZonesKeepTheFirst", {interval(1, 2), interval(1, 2), interval(1, 2)}, 0, 1, "(1<=x && x<=2)"},
    {"StartSkipsEarlierPairs",
     {interval(0, 5), interval(1, 2), interval(7, 8)},
     2,
     0,
     "(x<=5) || (1<=x && x<=2) || (7<=x && x<=8)"},
    {"StartPastTheEnd", {interval(0, 5), interval(1, 2)}, 2, 0, "(x<=5) || (1<=x && x<=2)"},
    {"MergedHullIsComparedAgain", {interval(0, 1), interval(3, 4), interval(1, 3)}, 0, 0, "(x<=4)"},
    {"Mode0NeedsHullMinusBInA", hullCoveredByThird(), 2, 0,
     "(1<x && x-y<1 && y<=2) || (x<=1 && y<=2) || (x<=3 && y-x<=-1)"},
    {"Mode1AcceptsPiecesInAThirdZone", hullCoveredByThird(), 2, 1, "(x<=3 && y<=2)"},
    {"Mode1NeedsOneZonePerPiece", hullCoveredByTwo(), 3, 1,
     "(1<x && x-y<1 && y<=1) || (1<x && 1<=y && x-y<1 && y<=2) || (x<=1 && y<=2) || (x<=3 && y-x<=-1)"},
};

// Test names come from the case names.
INSTANTIATE_TEST_SUITE_P(Cases, AbsorbAndMergeTable, ::testing::ValuesIn(kMergeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Dimension 1 has only the reference clock, so the three equal origin zones must reduce to one.
TEST(FedReduce, DimensionOneKeepsOneZone) {
    zoneref_t unit(1);
    unit.resetToOrigin();
    fed_t f = fedOfList(1, {unit, unit, unit});
    f.absorbAndMerge(0, 0);
    EXPECT_EQ(f.size(), 1u);
}

TEST(FedInclusion, IsIncludedIn) {
    fed_t empty(2);
    fed_t f{interval(0, 3)};
    fed_t g = fedOfList(2, {interval(0, 1), zoneOf(2, {loGt(1, 1), upLe(1, 5)})});
    EXPECT_TRUE(empty.isIncludedIn(g));
    EXPECT_TRUE(empty.isIncludedIn(empty));
    EXPECT_FALSE(f.isIncludedIn(empty));
    EXPECT_TRUE(f.isIncludedIn(f));
    EXPECT_TRUE(f.isIncludedIn(g));
    EXPECT_FALSE(g.isIncludedIn(f));
    // f lies in g, but its zone [0,3] is covered only by g's two zones together. The zone-wise
    // comparison therefore gives Different.
    EXPECT_EQ(f.compareZoneWise(g), dbm::Different);

    fed_t two = fedOfList(2, {interval(0, 1), interval(2, 3)});
    EXPECT_TRUE(two.isIncludedIn(fed_t(interval(0, 4))));
    EXPECT_TRUE(two.isIncludedIn(g));
    // Here [2,3) falls in the gap between [0,1] and [3,4].
    EXPECT_FALSE(two.isIncludedIn(fedOfList(2, {interval(0, 1), interval(3, 4)})));
}

TEST(FedInclusion, ZoneIncludedInFederation) {
    fed_t g = fedOfList(2, {interval(0, 1), zoneOf(2, {loGt(1, 1), upLe(1, 5)})});
    // The expectations here and in FedRelation treat a zoneref_t built only from a dimension as
    // included in any federation, even an empty one.
    EXPECT_TRUE(dbm::isZoneIncludedIn(zoneref_t(2), fed_t(2)));
    EXPECT_FALSE(dbm::isZoneIncludedIn(interval(0, 1), fed_t(2)));
    EXPECT_TRUE(dbm::isZoneIncludedIn(interval(2, 3), g));
    // [0,5] lies in g only as the union of [0,1] and (1,5], not in either zone alone.
    EXPECT_TRUE(dbm::isZoneIncludedIn(interval(0, 5), g));
    EXPECT_FALSE(dbm::isZoneIncludedIn(interval(0, 6), g));
    EXPECT_FALSE(dbm::isZoneIncludedIn(interval(0, 6), fed_t(interval(0, 5))));
}

// Two lists of one-clock zones and the relation compareZoneWise must return. An empty list stands
// for the empty federation.
struct ZoneWiseCase {
    const char* name;
    std::vector<zoneref_t> a, b;
    Relation expected;
};

void PrintTo(const ZoneWiseCase& c, std::ostream* os) { *os << c.name; }

class CompareZoneWiseTable : public ::testing::TestWithParam<ZoneWiseCase> {};

TEST_P(CompareZoneWiseTable, Relates) {
    const ZoneWiseCase& c = GetParam();
    fed_t a = c.a.empty() ? fed_t(2) : fedOfList(2, c.a);
    fed_t b = c.b.empty() ? fed_t(2) : fedOfList(2, c.b);
    EXPECT_EQ(a.compareZoneWise(b), c.expected);
}

// SplitCover is Different because [0,3] needs both zones of the other side. ZoneWiseEqual shows
// that the order of zones does not matter.
const ZoneWiseCase kZoneWiseCases[] = {
    {"BothEmpty", {}, {}, dbm::Equal},
    {"EmptyFirst", {}, {interval(0, 1)}, dbm::Subset},
    {"EmptySecond", {interval(0, 1)}, {}, dbm::Superset},
    {"OneZoneEach", {interval(0, 1)}, {interval(0, 2)}, dbm::Subset},
    {"SplitCover", {interval(0, 3)}, {interval(0, 1), interval(1, 5)}, dbm::Different},
    {"ZoneWiseSubset", {interval(0, 1), interval(3, 4)}, {interval(0, 2), interval(3, 5)}, dbm::Subset},
    {"ZoneWiseSuperset",
     {interval(0, 2), interval(3, 5), interval(7, 8)},
     {interval(0, 1), interval(3, 4)},
     dbm::Superset},
    {"ZoneWiseEqual", {interval(0, 2), interval(3, 5)}, {interval(3, 5), interval(0, 2)}, dbm::Equal},
};

INSTANTIATE_TEST_SUITE_P(Cases, CompareZoneWiseTable, ::testing::ValuesIn(kZoneWiseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FedRelation, DimensionsAndSharing) {
    // Federations of different dimensions are Different, even when both are empty.
    EXPECT_EQ(fed_t(2).compareZoneWise(fed_t(3)), dbm::Different);
    fed_t f = fedOfList(2, {interval(0, 1), interval(3, 4)});
    fed_t g = f;
    EXPECT_EQ(f.compareZoneWise(g), dbm::Equal);
    EXPECT_EQ(fed_t(interval(0, 1)).compareZoneWise(fed_t(zoneOf(3, {}))), dbm::Different);
}

TEST(FedRelation, RelationWithMatrixAndWithinTests) {
    fed_t f = fedOfList(2, {interval(0, 1), interval(3, 4)});
    zoneref_t big = interval(0, 5), mid = interval(3, 4), tiny = interval(3, 3);
    // f lies inside [0,5], so Subset. [3,4] equals one of f's zones, so Superset. [3,3] lies in
    // that zone, so also Superset.
    EXPECT_EQ(f.relationWithMatrix(big.matrix()), dbm::Subset);
    EXPECT_EQ(f.relationWithMatrix(mid.matrix()), dbm::Superset);
    EXPECT_EQ(f.relationWithMatrix(tiny.matrix()), dbm::Superset);
    EXPECT_EQ(fed_t(2).relationWithMatrix(big.matrix()), dbm::Subset);
    EXPECT_TRUE(f.isWithinZone(big));
    EXPECT_FALSE(f.isWithinZone(mid));
    EXPECT_FALSE(f.isWithinZone(zoneref_t(2)));
    EXPECT_TRUE(fed_t(2).isWithinZone(zoneref_t(2)));
    EXPECT_TRUE(f.someZoneContains(tiny));
    // [1,3] spans the gap between f's zones, so no single zone contains it.
    EXPECT_FALSE(f.someZoneContains(interval(1, 3)));
    EXPECT_TRUE(f.someZoneContains(zoneref_t(2)));
    EXPECT_TRUE(f.isWithinMatrix(big.matrix(), 2));
    EXPECT_FALSE(f.isWithinMatrix(mid.matrix(), 2));
    EXPECT_TRUE(fed_t(2).isWithinMatrix(tiny.matrix(), 2));
}

TEST(FedRelation, Overlaps) {
    fed_t empty(2), other(2);
    EXPECT_TRUE(empty.overlaps(empty));
    EXPECT_FALSE(empty.overlaps(other));
    fed_t f = fedOfList(2, {interval(0, 1), interval(3, 4)});
    // [3,4] and [4,6] share x = 4. x > 4 misses both zones. (1,3) and [5,6] fall in the gaps.
    EXPECT_TRUE(f.overlaps(fed_t(interval(4, 6))));
    EXPECT_FALSE(f.overlaps(fed_t(zoneOf(2, {loGt(1, 4)}))));
    EXPECT_FALSE(f.overlaps(fedOfList(2, {zoneOf(2, {loGt(1, 1), upLt(1, 3)}), interval(5, 6)})));
}

// x1 <= x2 - 5 and x3 < x4 - 10 in one zone, x2 <= x3 + 8 and x4 < x1 - 10 in
// the other: no bound contradicts its transposed bound, but the cycle
// x1 -> x2 -> x3 -> x4 -> x1 through both zones sums to below zero.
TEST(FedRelation, OverlapsSeesAContradictionAroundACycleOfClocks) {
    const zoneref_t a = zoneOf(5, {le(1, 2, -5), lt(3, 4, -10)});
    const zoneref_t b = zoneOf(5, {le(2, 3, 8), lt(4, 1, -10)});
    // The pairwise test still reports an intersection. Around the cycle the bounds sum to -5 + 8 -
    // 10 - 10 = -17 < 0, so the meet is empty all the same.
    ASSERT_TRUE(dbm::matricesIntersect(a.matrix(), b.matrix(), 5));
    // Flipping the last bound to +10 makes the cycle sum -5 + 8 - 10 + 10 = 3, no longer negative.
    const zoneref_t nearB = zoneOf(5, {le(2, 3, 8), lt(4, 1, 10)});  // meets a
    struct Case {
        const char* name;
        std::vector<zoneref_t> left, right;
        bool overlap;
    } cases[] = {
        {"cycle", {a}, {b}, false},
        // x1 <= 2 misses b (there x1 > 10); x1 >= 3, x4 <= 5 misses a (there x4 > 10).
        {"cycle_among_others", {zoneOf(5, {upLe(1, 2)}), a}, {b, zoneOf(5, {loGe(1, 3), upLe(4, 5)})}, false},
        {"one_pair_meets", {a, zoneOf(5, {upLe(1, 2)})}, {b, nearB}, true},
        {"same_zone", {a}, {a}, true},
    };
    // overlaps is checked in both directions and must agree with whether the meet is non-empty.
    for (const Case& c : cases) {
        const fed_t f = fedOfList(5, c.left), g = fedOfList(5, c.right);
        EXPECT_EQ(f.overlaps(g), c.overlap) << c.name;
        EXPECT_EQ(g.overlaps(f), c.overlap) << c.name;
        fed_t m = f;
        m.meetWith(g);
        EXPECT_EQ(!m.isEmpty(), c.overlap) << c.name;
    }
}

// Random federations of one to five clocks against the plain closure of the
// entry-wise minimum of every pair of their zones.
TEST(FedRelation, OverlapsAgreesWithTheReferenceClosure) {
    // A fixed seed makes the 3000 rounds repeatable.
    std::mt19937 rng(4711);
    auto randomFed = [&rng](uint32_t n) {
        std::vector<zoneref_t> zones;
        // One to three zones per federation.
        for (uint32_t k = 1 + rng() % 3; k > 0; --k) {
            const dbmtest::Matrix m = dbmtest::randomZone(rng, n, 5, 12);
            zoneref_t z(n);
            z.resetToUnconstrained();
            // Rebuilds the random matrix one bound at a time. Getting m back unchanged shows that
            // m was already closed and non-empty.
            for (uint32_t i = 0; i < n; ++i) {
                for (uint32_t j = 0; j < n; ++j) {
                    if (i != j && m[i * n + j] != dbm::kInfinity) {
                        EXPECT_TRUE(z.restrictBound(i, j, m[i * n + j]));
                    }
                }
            }
            EXPECT_EQ(entries(z), m);
            zones.push_back(z);
        }
        return fedOfList(n, zones);
    };
    int disjointPassingPairTest = 0;
    for (int round = 0; round < 3000; ++round) {
        // Dimension 2 to 6, so one to five clocks.
        const uint32_t n = 2 + rng() % 5;
        const fed_t f = randomFed(n), g = randomFed(n);
        bool expected = false, pairwise = false;
        for (const zoneref_t& a : f) {
            for (const zoneref_t& b : g) {
                dbmtest::Matrix meet = entries(a);
                // The entry-wise minimum is the unclosed meet of the pair. A true result from
                // referenceClose counts as a non-empty meet.
                for (size_t k = 0; k < meet.size(); ++k) meet[k] = std::min(meet[k], b.matrix()[k]);
                expected |= dbmtest::referenceClose(meet, n);
                pairwise |= dbm::matricesIntersect(a.matrix(), b.matrix(), n);
            }
        }
        ASSERT_EQ(f.overlaps(g), expected) << "round " << round << ": " << n << " clocks";
        // Counts rounds where the pairwise test reports an intersection although no pair's meet is
        // non-empty.
        disjointPassingPairTest += pairwise && !expected;
    }
    EXPECT_GT(disjointPassingPairTest, 0);  // the rounds reach the case the pairwise test misses
}

}  // namespace
