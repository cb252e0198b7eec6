// Federation handles: copy-on-write sharing, emptying, assignment, union with
// absorption, convex hull and text.
#include <gtest/gtest.h>

#include "fed_support.h"

using namespace fedtest;
using dbm::FedHeader;

namespace {

// One clock x: a <= x <= b (b < 0: no upper bound).
zoneref_t interval(int32_t a, int32_t b) {
    // A negative b drops the upper bound, so interval(5, -1) is x >= 5.
    if (b < 0) return zoneOf(2, {loGe(1, a)});
    return zoneOf(2, {loGe(1, a), upLe(1, b)});
}

// An empty zone gives an empty federation that still takes the zone's dimension, 3; assignZone
// overrides the earlier dimension 5 the same way.
TEST(FedHandle, EmptyZoneGivesEmptyFederationOfItsDimension) {
    fed_t f{zoneref_t(3)};
    EXPECT_TRUE(f.isEmpty());
    EXPECT_EQ(f.getDimension(), 3u);
    fed_t g(5);
    g.assignZone(zoneref_t(3));
    EXPECT_TRUE(g.isEmpty());
    EXPECT_EQ(g.getDimension(), 3u);
}

TEST(FedHandle, CopySharesHeaderAndChangeDetachesInReverseOrder) {
    zoneref_t a = interval(0, 1), b = interval(3, 4), c = interval(6, 7);
    fed_t f = fedOfList(2, {a, b});
    fed_t g = f;
    EXPECT_EQ(f.header(), g.header());
    EXPECT_EQ(f.header()->refCount, 2u);

    // The change detaches g. It gets its own header with c in front of the copied zones, which
    // come out as b, a, the reverse of f's a, b. f keeps its list and a count of 1.
    g.addZone(c);
    EXPECT_NE(f.header(), g.header());
    EXPECT_EQ(f.header()->refCount, 1u);
    EXPECT_EQ(text(f), "(x<=1) || (3<=x && x<=4)");
    EXPECT_EQ(text(g), "(6<=x && x<=7) || (3<=x && x<=4) || (x<=1)");
    // The detached list shares the zones' blocks: no matrix was copied.
    auto it = g.begin();
    ++it;
    EXPECT_EQ(it->matrix(), b.matrix());
}

TEST(FedHandle, AssignmentSharesAndReleasesTheOldHeader) {
    fed_t f{interval(0, 1)};
    fed_t g{interval(2, 3)};
    const FedHeader* old = g.header();
    g = f;
    EXPECT_EQ(g.header(), f.header());
    EXPECT_EQ(f.header()->refCount, 2u);
    EXPECT_NE(g.header(), old);
    g = g;  // self-assignment keeps the header alive
    // The count stays 2, so self-assignment neither releases the header nor counts it twice.
    EXPECT_EQ(f.header()->refCount, 2u);
    EXPECT_EQ(text(g), "(x<=1)");
}

TEST(FedHandle, ZonesAreSharedAndReleasedWithTheLastHolder) {
    zoneref_t z = interval(2, 5);
    EXPECT_EQ(z.block()->refCount, 1);
    {
        fed_t f(z);
        fed_t g = f;
        EXPECT_EQ(z.block()->refCount, 2);
        // Constructing f from z raised the block count to 2, and copying f shared the header, not
        // the zone. detach gives g its own list whose node holds z too, making 3. Leaving the
        // scope drops both holders and the count returns to 1.
        g.detach();
        EXPECT_EQ(z.block()->refCount, 3);
    }
    EXPECT_EQ(z.block()->refCount, 1);
}

TEST(FedHandle, MakeEmptyKeepsSharedEmptyHeaderShared) {
    fed_t f(3);
    fed_t g = f;
    g.makeEmpty();
    EXPECT_EQ(f.header(), g.header());

    fed_t h{interval(0, 1)};
    fed_t k = h;
    // Unlike the empty pair above, k held a zone, so it takes a new empty header of dimension 2
    // while h keeps its one zone.
    k.makeEmpty();
    EXPECT_NE(h.header(), k.header());
    EXPECT_TRUE(k.isEmpty());
    EXPECT_EQ(k.getDimension(), 2u);
    EXPECT_EQ(h.size(), 1u);
}

TEST(FedHandle, ClearToDimensionChangesTheDimension) {
    fed_t f{interval(0, 1)};
    fed_t g = f;
    g.clearToDimension(4);
    EXPECT_EQ(g.getDimension(), 4u);
    EXPECT_TRUE(g.isEmpty());
    EXPECT_EQ(f.getDimension(), 2u);
    f.clearToDimension(7);
    EXPECT_EQ(f.getDimension(), 7u);
    EXPECT_TRUE(f.isEmpty());
}

TEST(FedHandle, AssignZoneReplacesEveryZone) {
    fed_t f = fedOfList(2, {interval(0, 1), interval(3, 4)});
    f.assignZone(interval(6, 7));
    EXPECT_EQ(text(f), "(6<=x && x<=7)");
    // Assigning a zone of the federation itself.
    fed_t g = fedOfList(2, {interval(0, 1), interval(3, 4)});
    zoneref_t second = *++g.begin();
    // The argument refers into g's own list; the check below shows that zone survives the old list
    // being dropped.
    g.assignZone(*++g.begin());
    EXPECT_EQ(g.size(), 1u);
    EXPECT_TRUE(sameZone(g.firstZone(), second));
}

TEST(FedHandle, ResetsTakeShortcutsOnShareableZones) {
    fed_t f(3);
    f.resetToOrigin();
    EXPECT_EQ(text(f), "(x==y && y==0)");
    fed_t g = f;
    // g is already at the origin, so the reset keeps the shared header. Only h's reset to the
    // origin, which changes its zone, detaches it from f.
    g.resetToOrigin();
    EXPECT_EQ(g.header(), f.header());

    f.resetToUnconstrained();
    EXPECT_EQ(f.size(), 1u);
    EXPECT_EQ(text(f), "true");
    fed_t h = f;
    h.resetToUnconstrained();
    EXPECT_EQ(h.header(), f.header());
    h.resetToOrigin();
    EXPECT_NE(h.header(), f.header());
    EXPECT_EQ(text(f), "true");
}

TEST(FedHandle, WriteWalkErasesInPlace) {
    fed_t f = fedOfList(2, {interval(0, 1), interval(3, 4), interval(6, 7)});
    fed_t keep = f;
    // erase must leave the walk on the following zone, since next is only called for zones that
    // stay.
    for (fed_t::WriteWalk w(f); !w.atEnd();) {
        // Only the zone 3 <= x <= 4 has le(-3) at entry (0, 1). f detaches from keep first, so the
        // two survivors come out reversed.
        if (w.zone().at(0, 1) == dbm::boundLe(-3)) {
            w.erase();
        } else {
            w.next();
        }
    }
    EXPECT_EQ(f.size(), 2u);
    EXPECT_EQ(text(f), "(6<=x && x<=7) || (x<=1)");
    EXPECT_EQ(keep.size(), 3u);
}

TEST(FedUnion, AddZoneEqualToPresentOneReplacesIt) {
    zoneref_t a = interval(0, 1), b = interval(3, 4);
    fed_t f = fedOfList(2, {a, b});
    zoneref_t b2 = interval(3, 4);
    // b2 must be a separate block, or the check of which block is kept would prove nothing.
    ASSERT_NE(b2.matrix(), b.matrix());
    f.addZone(b2);
    EXPECT_EQ(f.size(), 2u);
    EXPECT_EQ(f.firstZone().matrix(), b2.matrix());
    EXPECT_EQ(text(f), "(3<=x && x<=4) || (x<=1)");
}

TEST(FedUnion, AddZoneIncludedAddsNothingButStillErasesIncludedOnes) {
    fed_t f = fedOfList(2, {interval(0, 1), interval(3, 4), interval(0, 10)});
    // 0..5 lies inside 0..10, so it is not added. Yet 0..1 and 3..4, which lie inside 0..5, are
    // still erased.
    f.addZone(interval(0, 5));
    EXPECT_EQ(text(f), "(x<=10)");
}

TEST(FedUnion, AddZoneIntoEmptyTakesItsDimension) {
    fed_t f(5);
    f.addZone(interval(1, 2));
    EXPECT_EQ(f.getDimension(), 2u);
    EXPECT_EQ(f.size(), 1u);
    f.addZone(zoneref_t(2));
    EXPECT_EQ(f.size(), 1u);
}

TEST(FedUnion, AddZoneOfItsOwnListKeepsIt) {
    fed_t f = fedOfList(2, {interval(0, 1), interval(3, 4)});
    f.addZone(*++f.begin());
    EXPECT_EQ(text(f), "(3<=x && x<=4) || (x<=1)");
}

TEST(FedUnion, AddAllPutsNewZonesInFrontInReverseOrder) {
    fed_t f = fedOfList(2, {interval(0, 1)});
    fed_t g = fedOfList(2, {interval(3, 4), interval(6, 7)});
    // g's zones 3..4, 6..7 go in front of f's one zone as 6..7, 3..4, and g is left as it was.
    f.addAll(g);
    EXPECT_EQ(text(f), "(6<=x && x<=7) || (3<=x && x<=4) || (x<=1)");
    EXPECT_EQ(g.size(), 2u);
}

TEST(FedUnion, AddAllAbsorbsBothWays) {
    fed_t f = fedOfList(2, {interval(0, 1), interval(3, 4)});
    fed_t g = fedOfList(2, {interval(0, 2), interval(3, 3)});
    // g's 0..2 absorbs f's 0..1, and f's 3..4 absorbs g's 3..3.
    f.addAll(g);
    EXPECT_EQ(text(f), "(x<=2) || (3<=x && x<=4)");
}

TEST(FedUnion, AddAllIntoEmptySharesTheOtherHeader) {
    fed_t f(2);
    fed_t g = fedOfList(3, {zoneOf(3, {upLe(1, 1)})});
    // An empty federation adopts the other's header and its dimension, 3. Adding f to itself adds
    // no copy, and adding an empty federation keeps g's header shared.
    f.addAll(g);
    EXPECT_EQ(f.header(), g.header());
    EXPECT_EQ(f.getDimension(), 3u);
    f.addAll(f);
    EXPECT_EQ(f.size(), 1u);
    g.addAll(fed_t(3));
    EXPECT_EQ(f.header(), g.header());
}

TEST(FedHull, CollapseToHull) {
    fed_t one{interval(0, 1)};
    fed_t share = one;
    one.collapseToHull();
    EXPECT_EQ(one.header(), share.header());

    fed_t f = fedOfList(2, {interval(0, 1), interval(3, -1)});
    // The hull of 0..1 and the unbounded x >= 3 has no bounds left. The hull of 1..2, 5..6 and
    // 3..4 is 1..6 whatever the list order.
    f.collapseToHull();
    EXPECT_EQ(text(f), "true");
    fed_t g = fedOfList(2, {interval(1, 2), interval(5, 6), interval(3, 4)});
    g.collapseToHull();
    EXPECT_EQ(text(g), "(1<=x && x<=6)");
}

TEST(FedText, FormatConstraints) {
    XyzAccessor names;
    EXPECT_EQ(fed_t(3).formatConstraints(&names, false), "false");
    fed_t f = fedOfList(3, {zoneOf(3, {upLe(1, 1)}), zoneOf(3, {loGt(2, 3)})});
    EXPECT_EQ(f.formatConstraints(&names, false), "(x<=1) || (3<y)");
    // The flag true also prints the implied lower bound 0<=x; an empty federation prints false.
    EXPECT_EQ(fed_t(zoneOf(2, {upLe(1, 1)})).formatConstraints(&names, true), "(0<=x && x<=1)");
}

}  // namespace
