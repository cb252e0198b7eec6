// Federation intersection, reduction (absorb and merge), inclusion and the
// zone-wise relation tests.
#include <gtest/gtest.h>

#include "fed_support.h"

using namespace fedtest;
using dbm::Relation;

namespace {

zoneref_t interval(int32_t a, int32_t b) {
    if (b < 0) return zoneOf(2, {loGe(1, a)});
    return zoneOf(2, {loGe(1, a), upLe(1, b)});
}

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

TEST(FedMeet, WithTwoSeparateZones) {
    fed_t f{interval(0, 5)};
    f.meetWith(fedOfList(2, {interval(0, 1), interval(4, -1)}));
    EXPECT_EQ(text(f), "(4<=x && x<=5) || (x<=1)");
}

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
    EXPECT_EQ(f.firstZone().matrix(), small.matrix());
}

TEST(FedMeet, PrivateZonesAreIntersectedInPlace) {
    fed_t f(interval(0, 5));
    fed_t g = fedOfList(2, {interval(3, 9)});
    f.meetWith(g);
    EXPECT_EQ(text(f), "(3<=x && x<=5)");
    EXPECT_EQ(text(g), "(3<=x && x<=9)");
}

struct MergeCase {
    const char* name;
    std::vector<zoneref_t> zones;
    uint32_t start;
    int mode;
    const char* expected;
};

class AbsorbAndMergeTable : public ::testing::TestWithParam<MergeCase> {};

TEST_P(AbsorbAndMergeTable, Reduces) {
    const MergeCase& c = GetParam();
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

const MergeCase kMergeCases[] = {
    {"TouchingClosedMerge", {interval(0, 2), interval(2, -1)}, 0, 0, "true"},
    {"OppositeStrictnessMerge", {interval(0, 0), zoneOf(2, {loGt(1, 0)})}, 0, 0, "true"},
    {"StrictGapStaysApart",
     {zoneOf(2, {upLt(1, 1)}), zoneOf(2, {loGt(1, 1)})}, 0, 0, "(x<1) || (1<x)"},
    {"IncludedLaterZoneErased", {interval(0, 5), interval(1, 2)}, 0, 0, "(x<=5)"},
    {"IncludedEarlierZoneErased", {interval(1, 2), interval(0, 5)}, 0, 0, "(x<=5)"},
    {"EqualZonesKeepTheFirst", {interval(1, 2), interval(1, 2), interval(1, 2)}, 0, 1, "(1<=x && x<=2)"},
    {"StartSkipsEarlierPairs", {interval(0, 5), interval(1, 2), interval(7, 8)}, 2, 0,
     "(x<=5) || (1<=x && x<=2) || (7<=x && x<=8)"},
    {"StartPastTheEnd", {interval(0, 5), interval(1, 2)}, 2, 0, "(x<=5) || (1<=x && x<=2)"},
    {"MergedHullIsComparedAgain", {interval(0, 1), interval(3, 4), interval(1, 3)}, 0, 0, "(x<=4)"},
    {"Mode0NeedsHullMinusBInA", hullCoveredByThird(), 2, 0,
     "(1<x && x-y<1 && y<=2) || (x<=1 && y<=2) || (x<=3 && y-x<=-1)"},
    {"Mode1AcceptsPiecesInAThirdZone", hullCoveredByThird(), 2, 1, "(x<=3 && y<=2)"},
};

INSTANTIATE_TEST_SUITE_P(Cases, AbsorbAndMergeTable, ::testing::ValuesIn(kMergeCases),
                         [](const auto& info) { return std::string(info.param.name); });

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
    EXPECT_EQ(f.compareZoneWise(g), dbm::Different);

    fed_t two = fedOfList(2, {interval(0, 1), interval(2, 3)});
    EXPECT_TRUE(two.isIncludedIn(fed_t(interval(0, 4))));
    EXPECT_TRUE(two.isIncludedIn(g));
    EXPECT_FALSE(two.isIncludedIn(fedOfList(2, {interval(0, 1), interval(3, 4)})));
}

TEST(FedInclusion, ZoneIncludedInFederation) {
    fed_t g = fedOfList(2, {interval(0, 1), zoneOf(2, {loGt(1, 1), upLe(1, 5)})});
    EXPECT_TRUE(dbm::isZoneIncludedIn(zoneref_t(2), fed_t(2)));
    EXPECT_FALSE(dbm::isZoneIncludedIn(interval(0, 1), fed_t(2)));
    EXPECT_TRUE(dbm::isZoneIncludedIn(interval(2, 3), g));
    EXPECT_TRUE(dbm::isZoneIncludedIn(interval(0, 5), g));
    EXPECT_FALSE(dbm::isZoneIncludedIn(interval(0, 6), g));
    EXPECT_FALSE(dbm::isZoneIncludedIn(interval(0, 6), fed_t(interval(0, 5))));
}

struct ZoneWiseCase {
    const char* name;
    std::vector<zoneref_t> a, b;
    Relation expected;
};

class CompareZoneWiseTable : public ::testing::TestWithParam<ZoneWiseCase> {};

TEST_P(CompareZoneWiseTable, Relates) {
    const ZoneWiseCase& c = GetParam();
    fed_t a = c.a.empty() ? fed_t(2) : fedOfList(2, c.a);
    fed_t b = c.b.empty() ? fed_t(2) : fedOfList(2, c.b);
    EXPECT_EQ(a.compareZoneWise(b), c.expected);
}

const ZoneWiseCase kZoneWiseCases[] = {
    {"BothEmpty", {}, {}, dbm::Equal},
    {"EmptyFirst", {}, {interval(0, 1)}, dbm::Subset},
    {"EmptySecond", {interval(0, 1)}, {}, dbm::Superset},
    {"OneZoneEach", {interval(0, 1)}, {interval(0, 2)}, dbm::Subset},
    {"SplitCover", {interval(0, 3)}, {interval(0, 1), interval(1, 5)}, dbm::Different},
    {"ZoneWiseSubset", {interval(0, 1), interval(3, 4)}, {interval(0, 2), interval(3, 5)}, dbm::Subset},
    {"ZoneWiseSuperset", {interval(0, 2), interval(3, 5), interval(7, 8)}, {interval(0, 1), interval(3, 4)},
     dbm::Superset},
    {"ZoneWiseEqual", {interval(0, 2), interval(3, 5)}, {interval(3, 5), interval(0, 2)}, dbm::Equal},
};

INSTANTIATE_TEST_SUITE_P(Cases, CompareZoneWiseTable, ::testing::ValuesIn(kZoneWiseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FedRelation, DimensionsAndSharing) {
    EXPECT_EQ(fed_t(2).compareZoneWise(fed_t(3)), dbm::Different);
    fed_t f = fedOfList(2, {interval(0, 1), interval(3, 4)});
    fed_t g = f;
    EXPECT_EQ(f.compareZoneWise(g), dbm::Equal);
    EXPECT_EQ(fed_t(interval(0, 1)).compareZoneWise(fed_t(zoneOf(3, {}))), dbm::Different);
}

TEST(FedRelation, RelationWithMatrixAndWithinTests) {
    fed_t f = fedOfList(2, {interval(0, 1), interval(3, 4)});
    zoneref_t big = interval(0, 5), mid = interval(3, 4), tiny = interval(3, 3);
    EXPECT_EQ(f.relationWithMatrix(big.matrix()), dbm::Subset);
    EXPECT_EQ(f.relationWithMatrix(mid.matrix()), dbm::Superset);
    EXPECT_EQ(f.relationWithMatrix(tiny.matrix()), dbm::Superset);
    EXPECT_EQ(fed_t(2).relationWithMatrix(big.matrix()), dbm::Subset);
    EXPECT_TRUE(f.isWithinZone(big));
    EXPECT_FALSE(f.isWithinZone(mid));
    EXPECT_FALSE(f.isWithinZone(zoneref_t(2)));
    EXPECT_TRUE(fed_t(2).isWithinZone(zoneref_t(2)));
    EXPECT_TRUE(f.someZoneContains(tiny));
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
    EXPECT_TRUE(f.overlaps(fed_t(interval(4, 6))));
    EXPECT_FALSE(f.overlaps(fed_t(zoneOf(2, {loGt(1, 4)}))));
    EXPECT_FALSE(f.overlaps(fedOfList(2, {zoneOf(2, {loGt(1, 1), upLt(1, 3)}), interval(5, 6)})));
}

}  // namespace
