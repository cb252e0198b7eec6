// Federation operations against a brute-force reference: the point sets of
// random federations of one and two clocks (constants up to 6, strict and
// non-strict bounds) on the grid of quarter-integer points from 0 to 14.75,
// which holds every half-integer point and a point of every clock region up
// to beyond the largest constant the bounds can imply (6 + 6).
// Subtraction, intersection, union, inclusion and reduction must agree with
// the point sets; reduction never changes them; the handles given to an
// operation as operands, and copies of the changed one, stay unchanged.
#include <gtest/gtest.h>

#include <random>

#include "fed_support.h"

using namespace fedtest;

namespace {

// Largest absolute constant a random bound may carry. With bounds of up to 6 on a clock and on a
// difference, implied constants reach 12, which the grid covers.
constexpr int kMaxConstant = 6;
constexpr int kGridSteps = 60;  // 0, 0.25, ..., 14.75: beyond every implied constant (6 + 6)

using PointSet = std::vector<bool>;

// Brute-force model of a federation: a fixed grid of clock valuations. A federation becomes the
// bit vector of the grid points it holds, so set operations are checked bit by bit.
class Reference {
public:
    explicit Reference(uint32_t n) : n_(n) {
        // Dimension 2 means one clock besides the reference clock 0, so 60 points; dimension 3
        // gives a 60 by 60 grid.
        const int count = n == 2 ? kGridSteps : kGridSteps * kGridSteps;
        for (int k = 0; k < count; ++k) {
            std::vector<double> p(n, 0.0);
            // Point k has x = 0.25 * (k % 60) and y = 0.25 * (k / 60); k = 61 gives (0.25, 0.25).
            // p[0] stays 0 as the reference clock.
            p[1] = 0.25 * (k % kGridSteps);
            if (n == 3) p[2] = 0.25 * (k / kGridSteps);
            points_.push_back(p);
        }
    }

    // A point lies in a matrix when p[i] - p[j] stays below every finite off-diagonal bound (i,
    // j). For example, a strict bound of 3 at (1, 0) rejects x = 3, because 3 - 0 >= 3.
    static bool inMatrix(const EncodedBound* m, uint32_t n, const double* p) {
        for (uint32_t i = 0; i < n; ++i) {
            for (uint32_t j = 0; j < n; ++j) {
                const EncodedBound b = m[i * n + j];
                if (i == j || !dbm::isFinite(b)) continue;
                const double diff = p[i] - p[j], c = dbm::constantOf(b);
                if (dbm::isStrict(b) ? diff >= c : diff > c) return false;
            }
        }
        return true;
    }

    // A point is in the federation as soon as one zone holds it; the break skips the remaining
    // zones.
    PointSet of(const fed_t& f) const {
        PointSet s(points_.size(), false);
        for (size_t k = 0; k < points_.size(); ++k) {
            for (const zoneref_t& z : f) {
                if (inMatrix(z.matrix(), n_, points_[k].data())) {
                    s[k] = true;
                    break;
                }
            }
        }
        return s;
    }

private:
    uint32_t n_;
    std::vector<std::vector<double>> points_;
};

PointSet both(const PointSet& a, const PointSet& b) {
    PointSet r(a.size());
    for (size_t k = 0; k < a.size(); ++k) r[k] = a[k] && b[k];
    return r;
}
PointSet either(const PointSet& a, const PointSet& b) {
    PointSet r(a.size());
    for (size_t k = 0; k < a.size(); ++k) r[k] = a[k] || b[k];
    return r;
}
PointSet without(const PointSet& a, const PointSet& b) {
    PointSet r(a.size());
    for (size_t k = 0; k < a.size(); ++k) r[k] = a[k] && !b[k];
    return r;
}
// a is a subset of b when no point of a is missing from b.
bool subsetOf(const PointSet& a, const PointSet& b) { return without(a, b) == PointSet(a.size(), false); }
bool anyPoint(const PointSet& a) { return a != PointSet(a.size(), false); }

// Valid federation: count equals the list length, every zone non-empty,
// closed and of the federation's dimension.
void expectValid(const fed_t& f) {
    // The stored count must match the zones actually reached by walking the list.
    EXPECT_EQ(f.size(), listLengthOf(f));
    EXPECT_EQ(f.isEmpty(), f.size() == 0);
    const uint32_t n = f.getDimension();
    for (const zoneref_t& z : f) {
        ASSERT_FALSE(z.isEmpty());
        ASSERT_EQ(z.getDimension(), n);
        // Closes a copy of the entries and compares it with the zone. An equal result means the
        // zone was already closed; the closing itself must succeed.
        std::vector<EncodedBound> m = entries(z);
        ASSERT_TRUE(dbm::closeMatrix(m.data(), n));
        EXPECT_EQ(m, entries(z)) << "zone not closed";
    }
}

// Reduced means no zone is a subset of a zone at another position. Two equal zones would therefore
// fail, since each is a subset of the other.
void expectReduced(const fed_t& f) {
    const uint32_t n = f.getDimension();
    int a = 0;
    for (const zoneref_t& za : f) {
        int b = 0;
        for (const zoneref_t& zb : f) {
            if (a != b) {
                EXPECT_FALSE(dbm::isSubsetMatrix(za.matrix(), zb.matrix(), n)) << a << " in " << b;
            }
            ++b;
        }
        ++a;
    }
}

class RandomZones {
public:
    explicit RandomZones(uint32_t n, uint32_t seed) : n_(n), rng_(seed) {}

    // Draws again whenever a restriction returns false or the finished zone is empty, so the
    // returned zone is always non-empty.
    zoneref_t zone() {
        for (;;) {
            zoneref_t z(n_);
            z.resetToUnconstrained();
            // One clock gets one or two bounds, two clocks one to four.
            const int constraints = pick(1, n_ == 2 ? 2 : 4);
            bool ok = true;
            for (int k = 0; k < constraints && ok; ++k) ok = tighten(z);
            if (ok && !z.isEmpty()) return z;
        }
    }

    fed_t fed(int maxZones) {
        std::vector<zoneref_t> zs;
        const int count = pick(0, maxZones);
        for (int k = 0; k < count; ++k) zs.push_back(zone());
        // Now and then a duplicate or the same block twice.
        if (count >= 2 && pick(0, 4) == 0) zs.push_back(pick(0, 1) ? zs[0] : copyOf(zs[1]));
        // An empty draw gives the plain empty federation of the dimension, without going through
        // fedOfList.
        return zs.empty() ? fed_t(n_) : fedOfList(n_, zs);
    }

    // Both ends are inclusive.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

private:
    // Gives a separate block holding the same matrix. The copy zs[0] pushed by fed() is the same
    // block instead.
    zoneref_t copyOf(const zoneref_t& z) {
        zoneref_t c(n_);
        c.assignMatrix(z.matrix(), n_);
        return c;
    }

    bool tighten(zoneref_t& z) {
        uint32_t i, j;
        if (n_ == 2) {
            i = pick(0, 1);
            // With one clock, only the bounds (0, 1) and (1, 0) exist.
            j = 1 - i;
        } else {
            do {
                i = pick(0, 2);
                j = pick(0, 2);
            } while (i == j);
        }
        int c = pick(0, kMaxConstant);
        // Row 0 bounds 0 - x_j, so a negative constant makes a lower bound. For example, i = 0, j
        // = 1, c = 3 gives x1 >= 3. Differences of two clocks are negated half the time.
        if (i == 0 || (j != 0 && pick(0, 1))) c = -c;  // lower bounds and negative differences
        // Strict or non-strict, with even odds.
        const EncodedBound b = pick(0, 1) ? dbm::boundLt(c) : dbm::boundLe(c);
        return z.restrictBound(i, j, b);
    }

    uint32_t n_;
    std::mt19937 rng_;
};

class FedAgainstPointSets : public ::testing::TestWithParam<uint32_t> {
protected:
    static constexpr int kRounds = 400;
};

TEST_P(FedAgainstPointSets, SubtractionIntersectionUnion) {
    const uint32_t n = GetParam();
    const Reference ref(n);
    // A fixed seed per dimension makes every round repeatable.
    RandomZones gen(n, 20261214 + n);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        fed_t f = gen.fed(4), g = gen.fed(4);
        const PointSet pf = ref.of(f), pg = ref.of(g);
        const auto fZones = zonesOf(f), gZones = zonesOf(g);

        fed_t d = f;
        d.subtractAll(g);
        expectValid(d);
        EXPECT_EQ(ref.of(d), without(pf, pg));

        if (!g.isEmpty()) {
            fed_t dz = f;
            dz.subtractZone(g.firstZone());
            expectValid(dz);
            // The first zone alone, as a one-zone federation, gives the reference set to subtract.
            EXPECT_EQ(ref.of(dz), without(pf, ref.of(fed_t(g.firstZone()))));
            fed_t dm = f;
            dm.subtractMatrix(g.firstZone().matrix());
            // Subtracting the raw matrix must give the same zones as subtracting the zone.
            EXPECT_EQ(zonesOf(dm), zonesOf(dz));
        }

        fed_t m = f;
        m.meetWith(g);
        expectValid(m);
        EXPECT_EQ(ref.of(m), both(pf, pg));

        fed_t u = f;
        u.addAll(g);
        expectValid(u);
        EXPECT_EQ(ref.of(u), either(pf, pg));

        // Overlap must hold exactly when the two sets share a grid point.
        EXPECT_EQ(f.overlaps(g), anyPoint(both(pf, pg))) << text(f) << " VS " << text(g);

        // Operands and shared copies are unchanged.
        EXPECT_EQ(zonesOf(f), fZones);
        EXPECT_EQ(zonesOf(g), gZones);
    }
}

TEST_P(FedAgainstPointSets, InclusionAndRelations) {
    const uint32_t n = GetParam();
    const Reference ref(n);
    RandomZones gen(n, 777 + n);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        fed_t f = gen.fed(3), g = gen.fed(4);
        // Make inclusion likely now and then: g covers f plus more.
        if (gen.pick(0, 2) == 0) g.addAll(f);
        // Subtracting a random zone now and then breaks the inclusion built above.
        if (gen.pick(0, 3) == 0 && !g.isEmpty()) g.subtractZone(gen.zone());
        const PointSet pf = ref.of(f), pg = ref.of(g);

        EXPECT_EQ(f.isIncludedIn(g), subsetOf(pf, pg));
        EXPECT_EQ(g.isIncludedIn(f), subsetOf(pg, pf));
        if (!f.isEmpty()) {
            const zoneref_t& z = f.firstZone();
            EXPECT_EQ(dbm::isZoneIncludedIn(z, g), subsetOf(ref.of(fed_t(z)), pg));
        }
        // The zone-wise relation is only checked one way. A Subset or Superset bit must imply the
        // point-set inclusion, but an inclusion may still be reported as Different.
        const dbm::Relation r = f.compareZoneWise(g);
        if (r & dbm::Subset) {
            EXPECT_TRUE(subsetOf(pf, pg));
        }
        if (r & dbm::Superset) {
            EXPECT_TRUE(subsetOf(pg, pf));
        }
        if (!g.isEmpty()) {
            const dbm::Relation rm = f.relationWithMatrix(g.firstZone().matrix());
            const PointSet pz = ref.of(fed_t(g.firstZone()));
            if (rm & dbm::Subset) {
                EXPECT_TRUE(subsetOf(pf, pz));
            }
            // isWithinMatrix must agree with the Subset bit of relationWithMatrix.
            EXPECT_EQ(f.isWithinMatrix(g.firstZone().matrix(), n), bool(rm & dbm::Subset));
        }
    }
}

TEST_P(FedAgainstPointSets, ReductionKeepsThePoints) {
    const uint32_t n = GetParam();
    const Reference ref(n);
    RandomZones gen(n, 4242 + n);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        fed_t f = gen.fed(6);
        const PointSet pf = ref.of(f);
        for (int mode = 0; mode <= 1; ++mode) {
            fed_t r = f;
            // Reducing from position 0 must keep the points, leave no zone inside another, and
            // never add zones.
            r.absorbAndMerge(0, mode);
            expectValid(r);
            EXPECT_EQ(ref.of(r), pf) << "mode " << mode;
            expectReduced(r);
            EXPECT_LE(r.size(), f.size());

            fed_t s = f;
            // With a random start, only validity and the points are checked, not reduction: pairs
            // before the start may stay unreduced.
            s.absorbAndMerge(gen.pick(0, 6), mode);
            expectValid(s);
            EXPECT_EQ(ref.of(s), pf) << "mode " << mode << " with a start";
        }
        // Adding zones one by one absorbs and keeps the union.
        fed_t added(n);
        // Each addZone must keep the set reduced, as expectReduced checks below.
        for (const zoneref_t& z : f) added.addZone(z);
        expectValid(added);
        EXPECT_EQ(ref.of(added), pf);
        expectReduced(added);
    }
}

// Dimensions 2 and 3 include the reference clock, hence the suite names.
INSTANTIATE_TEST_SUITE_P(Clocks, FedAgainstPointSets, ::testing::Values(2u, 3u),
                         [](const auto& info) { return info.param == 2 ? "OneClock" : "TwoClocks"; });

}  // namespace
