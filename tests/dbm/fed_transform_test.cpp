// Federation transformations, tightening, extrapolation and bound queries.
#include <gtest/gtest.h>

#include "fed_support.h"

using namespace fedtest;

namespace {

constexpr int32_t kMarker = dbm::kInactiveClock;

zoneref_t interval(int32_t a, int32_t b) {
    if (b < 0) return zoneOf(2, {loGe(1, a)});
    return zoneOf(2, {loGe(1, a), upLe(1, b)});
}

// x = 1, y = 3.
zoneref_t point13() { return zoneOf(3, {loGe(1, 1), upLe(1, 1), loGe(2, 3), upLe(2, 3)}); }

TEST(FedTransform, DelayWithAndWithoutStoppedClock) {
    fed_t f{point13()};
    fed_t g = f;
    // Bit k of the mask stops clock k, so 1u << 2 stops y and x alone is delayed. A plain delay
    // keeps x - y == -2 instead.
    const uint32_t stoppedY = 1u << 2;
    f.toFutureExcept(&stoppedY);
    EXPECT_EQ(text(f), "(1<=x && y==3)");
    g.toFuture();
    EXPECT_EQ(text(g), "(1<=x && x-y==-2)");
    EXPECT_EQ(text(fed_t{point13()}), "(x==1 && x-y==-2 && y==3)");
}

TEST(FedTransform, PastAndReleaseKeepOrder) {
    fed_t f = fedOfList(2, {interval(5, 5), interval(7, 9)});
    // The order is kept, and x <= 5 stays beside x <= 9 with no absorption.
    f.toPast();
    EXPECT_EQ(text(f), "(x<=5) || (x<=9)");
    fed_t g{point13()};
    const uint32_t stoppedY = 1u << 2;
    g.toPastExcept(&stoppedY);
    EXPECT_EQ(text(g), "(y==3 && x<=1)");
    fed_t h{point13()};
    // Releasing x drops its constraints, leaving only y == 3.
    h.releaseClock(1);
    EXPECT_EQ(text(h), "(y==3)");
}

TEST(FedTransform, ClockUpdates) {
    fed_t f{zoneOf(3, {upLe(2, 4)})};
    f.assignClock(1, 0);
    EXPECT_EQ(text(f), "(x==0 && y<=4)");
    fed_t g{point13()};
    fed_t share = g;
    // Copying a clock to itself keeps the header shared; copying y into x then gives x == y == 3.
    g.copyClock(1, 1);
    EXPECT_EQ(g.header(), share.header());
    g.copyClock(1, 2);
    EXPECT_EQ(text(g), "(x==3 && x==y && y==3)");
    fed_t h{point13()};
    // Swapping x = 1, y = 3 gives x = 3, y = 1.
    h.exchangeClocks(1, 2);
    EXPECT_EQ(text(h), "(x==3 && x-y==2 && y==1)");
}

TEST(FedTransform, RestrictBoundErasesContradictedZones) {
    fed_t f = fedOfList(2, {interval(0, 1), interval(3, 4), interval(5, 9)});
    // x >= 3 erases the zone 0..1, and true means zones remain.
    EXPECT_TRUE(f.restrictBound(0, 1, dbm::boundLe(-3)));
    EXPECT_EQ(text(f), "(3<=x && x<=4) || (5<=x && x<=9)");
    // x < 3 contradicts both remaining zones, so false is returned and f is empty.
    EXPECT_FALSE(f.restrictBound(1, 0, dbm::boundLt(3)));
    EXPECT_TRUE(f.isEmpty());
}

TEST(FedTransform, RestrictAllAndRestrictClockValue) {
    fed_t f = fedOfList(2, {interval(0, 1), interval(3, 4), interval(5, 9)});
    fed_t g = fedOfList(2, {interval(0, 1), interval(3, 4), interval(5, 9)});
    const DiffConstraint one[] = {loGe(1, 3)};
    EXPECT_TRUE(f.restrictAll(one, 1));
    EXPECT_TRUE(g.restrictBound(one[0].i, one[0].j, one[0].bound));
    // One constraint through restrictAll matches restrictBound matrix for matrix.
    EXPECT_EQ(zonesOf(f), zonesOf(g));

    fed_t h = fedOfList(3, {point13(), zoneOf(3, {upLe(1, 2)})});
    const DiffConstraint two[] = {loGe(2, 2), upLe(2, 2)};
    // y == 2 contradicts point13's y == 3, so that zone is erased; the zone x <= 2 stays and gains
    // y == 2.
    EXPECT_TRUE(h.restrictAll(two, 2));
    EXPECT_EQ(text(h), "(y==2 && x<=2)");
    EXPECT_TRUE(h.restrictClockValue(1, 2));
    EXPECT_EQ(text(h), "(x==2 && x==y && y==2)");
    // x == 0 contradicts x == 2, so the last zone goes and false is returned.
    EXPECT_FALSE(h.restrictClockValue(1, 0));
    EXPECT_TRUE(h.isEmpty());
}

TEST(FedExtrapolate, MaxPlusAndLowerUpperPlus) {
    const int32_t max[] = {0, 2};
    fed_t f = fedOfList(2, {interval(5, 7), interval(0, 1)});
    fed_t keep = f;
    f.extrapolateMaxPlus(max);  // detached from keep: reversed
    // With max(x) = 2 the zone 5..7 loses its bounds above 2 and becomes 2 < x.
    EXPECT_EQ(text(f), "(x<=1) || (2<x)");
    EXPECT_EQ(text(keep), "(5<=x && x<=7) || (x<=1)");
    fed_t g = keep;
    g.extrapolateLowerUpperPlus(max, max);
    EXPECT_EQ(text(g), "(x<=1) || (2<x)");
}

TEST(FedExtrapolate, AlongConstraintSplitsAndMergesConvexUnion) {
    // 0 <= x <= 4, y = 1 holds points with x - y below and above 1; with
    // constants that change nothing the two halves merge back.
    zoneref_t z = zoneOf(3, {upLe(1, 4), loGe(2, 1), upLe(2, 1)});
    fed_t f{z};
    const DiffConstraint c[] = {lt(1, 2, 1)};
    const int32_t max[] = {0, 10, 10};
    // c, c + 1 is a range of one constraint. Max 10 is above every constant here, so both halves
    // keep their bounds and merge back into z.
    f.extrapolateAlongConstraints(c, c + 1, max);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_TRUE(sameZone(f.firstZone(), z));
}

TEST(FedExtrapolate, AlongConstraintKeepsEachHalfOnItsSide) {
    // With max(y) = 0 plain extrapolation drops y = 1 and widens the zone
    // across x - y = 1; split along x - y < 1 each half stays on its side, and
    // their union is not convex.
    zoneref_t z = zoneOf(3, {upLe(1, 4), loGe(2, 1), upLe(2, 1)});
    const DiffConstraint c[] = {lt(1, 2, 1)};
    const int32_t max[] = {0, 10, 0};
    fed_t plain{z};
    // c, c is an empty range, so this is plain extrapolation.
    plain.extrapolateAlongConstraints(c, c, max);
    fed_t f{z};
    f.extrapolateAlongConstraints(c, c + 1, max);
    ASSERT_EQ(f.size(), 2u);
    for (const zoneref_t& part : f) {
        // A part is inside when its x - y entry meets c, and outside when its y - x entry meets
        // the complement of c.
        const bool inside = part.at(1, 2) <= c[0].bound;
        const bool outside = part.at(2, 1) <= dbm::complementBound(c[0].bound);
        EXPECT_TRUE(inside != outside);
    }
    const double across[] = {0, 3, 2.5}, below[] = {0, 3, 1}, above[] = {0, 1, 5};
    EXPECT_TRUE(plain.containsRealPoint(across, 3));
    EXPECT_FALSE(f.containsRealPoint(across, 3));
    EXPECT_TRUE(f.containsRealPoint(below, 3));
    EXPECT_TRUE(f.containsRealPoint(above, 3));
}

TEST(FedExtrapolate, AlongConstraintOnOneSideOnly) {
    // 3 <= x <= 4, y = 1 lies wholly on the side x - y >= 1; max(x) = 2
    // drops x <= 4, the side is kept.
    fed_t f{zoneOf(3, {loGe(1, 3), upLe(1, 4), loGe(2, 1), upLe(2, 1)})};
    const DiffConstraint c[] = {lt(1, 2, 1)};
    const int32_t max[] = {0, 2, 2};
    f.extrapolateAlongConstraints(c, c + 1, max);
    EXPECT_EQ(text(f), "(3<=x && y==1)");
}

TEST(FedExtrapolate, EmptyConstraintRangeIsMaxThenMerge) {
    fed_t f = fedOfList(2, {interval(5, 7), interval(8, 9)});
    const int32_t max[] = {0, 3};
    // With no constraints each zone is extrapolated by max alone. Both 5..7 and 8..9 become 3 < x,
    // and the equal results merge into one zone.
    f.extrapolateAlongConstraints(nullptr, nullptr, max);
    EXPECT_EQ(text(f), "(3<x)");
}

TEST(FedExtrapolate, TightestLowerBounds) {
    fed_t f = fedOfList(3, {zoneOf(3, {loGe(1, 5)}), zoneOf(3, {loGe(1, 1), loGe(2, 2)})});
    const int32_t lower[] = {0, 3, kMarker};
    // Worked: x starts from the array's 3, printed as 3<x for the empty federation below, and the
    // zones' larger 5 wins. y, marked with kMarker, gets no starting bound and takes 2 from the
    // second zone.
    zoneref_t z = f.tightestLowerBounds(lower);
    EXPECT_EQ(text(z), "(5<=x && 2<=y)");
    EXPECT_EQ(f.size(), 2u);
    EXPECT_EQ(text(fed_t(3).tightestLowerBounds(lower)), "(3<x)");
}

TEST(FedQueries, BoundsAndUnboundedZones) {
    fed_t f = fedOfList(2, {interval(0, 3), interval(0, 7)});
    // The loosest upper bound of x is the larger one, 7. An empty federation gives INT32_MIN for
    // both bounds, and one unbounded zone makes the upper bound kInfinity.
    EXPECT_EQ(f.loosestUpperBound(1), dbm::boundLe(7));
    EXPECT_EQ(f.loosestLowerBound(1), dbm::boundLe(0));
    EXPECT_EQ(fed_t(2).loosestUpperBound(1), INT32_MIN);
    EXPECT_EQ(fed_t(2).loosestLowerBound(1), INT32_MIN);
    EXPECT_FALSE(f.hasUnboundedZone());
    EXPECT_TRUE(fedOfList(2, {interval(0, 3), interval(5, -1)}).hasUnboundedZone());
    EXPECT_EQ(fedOfList(2, {interval(0, 3), interval(5, -1)}).loosestUpperBound(1), dbm::kInfinity);
    EXPECT_FALSE(fed_t(2).hasUnboundedZone());
}

TEST(FedQueries, AdmitsBound) {
    const EncodedBound xLe2 = dbm::boundLe(2);
    // x >= 3 cannot meet x <= 2, but adding the zone 0..1 can. x >= 2 meets x <= 2 only at x = 2,
    // so the strict x < 2 is refused.
    EXPECT_FALSE(fed_t(interval(3, -1)).admitsBound(1, 0, xLe2));
    EXPECT_TRUE(fedOfList(2, {interval(3, -1), interval(0, 1)}).admitsBound(1, 0, xLe2));
    EXPECT_TRUE(fed_t(interval(2, -1)).admitsBound(1, 0, xLe2));
    EXPECT_FALSE(fed_t(interval(2, -1)).admitsBound(1, 0, dbm::boundLt(2)));
}

}  // namespace
