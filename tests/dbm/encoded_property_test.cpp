// Cross-checks of the stored-zone code against plain matrix operations on a
// few thousand random small closed zones (fixed seed).
#include "dbm/encoded.h"
#include "dbm/min_graph.h"

#include "dbm/encoded_testing.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using namespace encoded_testing;

constexpr uint32_t kMaxDimension = 8;
constexpr int kZonesPerDimension = 400;

struct Layout {
    bool minimal;
    bool allow16;
};
constexpr Layout kLayouts[] = {{false, false}, {false, true}, {true, false}, {true, true}};

class RandomZones {
public:
    explicit RandomZones(uint32_t seed) : rng_(seed) {}

    // A closed, non-empty zone of dimension n from a few random constraints:
    // upper and lower bounds, differences and clocks tied by a zero cycle;
    // constants mostly small, sometimes beyond the 16-bit range.
    Matrix zone(uint32_t n) {
        Matrix D(n * n);
        dbm::initMatrix(D.data(), n);
        if (n < 2) return D;
        int constraints = pick(0, 2 * static_cast<int>(n));
        for (int k = 0; k < constraints; ++k) {
            Matrix next = D;
            if (tighten(next, n)) D = next;
        }
        return D;
    }

    // A zone related to D in some way: D itself, a tightening, a loosening
    // (hull with another zone) or an unrelated one.
    Matrix partner(const Matrix& D, uint32_t n) {
        switch (pick(0, 3)) {
        case 0: return D;
        case 1: {
            Matrix P = D;
            for (int tries = 0; tries < 4; ++tries) {
                Matrix next = P;
                if (tighten(next, n)) return next;
            }
            return P;
        }
        case 2: {
            Matrix P = zone(n);
            dbm::hullIntoMatrix(P.data(), D.data(), n);
            return P;
        }
        default: return zone(n);
        }
    }

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

private:
    int32_t constant() {
        switch (pick(0, 9)) {
        case 0: return pick(16000, 40000);
        case 1: return 0;
        default: return pick(0, 12);
        }
    }

    EncodedBound bound(int32_t c) { return pick(0, 1) ? le(c) : lt(c); }

    // Applies one random constraint; false when it empties the zone.
    bool tighten(Matrix& D, uint32_t n) {
        if (n < 2) return false;
        uint32_t i = static_cast<uint32_t>(pick(1, static_cast<int>(n) - 1));
        uint32_t j = static_cast<uint32_t>(pick(1, static_cast<int>(n) - 1));
        std::vector<DiffConstraint> list;
        switch (pick(0, 4)) {
        case 0: list = {{i, 0, bound(constant())}}; break;
        case 1: list = {{0, i, bound(-constant())}}; break;
        case 2:
            if (i == j) return false;
            list = {{i, j, bound(constant() - 6)}};
            break;
        case 3: {  // x_i - x_j = c
            if (i == j) return false;
            int32_t c = pick(-3, 3);
            list = {{i, j, le(c)}, {j, i, le(-c)}};
            break;
        }
        default: {  // x_i = c
            int32_t c = constant();
            list = {{i, 0, le(c)}, {0, i, le(-c)}};
            break;
        }
        }
        return dbm::restrictMatrixAll(D.data(), n, list.data(), static_cast<uint32_t>(list.size()));
    }

    std::mt19937 rng_;
};

// The matrix rebuilt by closure from the entries marked in bits, on top of
// `start` (all bounds open, or the unconstrained zone).
Matrix rebuild(const Matrix& D, uint32_t n, const std::vector<uint32_t>& bits, bool fromUnconstrained) {
    Matrix R(n * n, dbm::kInfinity);
    if (fromUnconstrained) dbm::initMatrix(R.data(), n);
    for (uint32_t i = 0; i < n; ++i) R[i * n + i] = dbm::kLeZero;
    for (uint32_t k = 0; k < n * n; ++k)
        if (dbm::minGraphBit(bits.data(), k)) R[k] = D[k];
    EXPECT_TRUE(dbm::closeMatrix(R.data(), n));
    return R;
}

class EncodedProperties : public ::testing::Test {
protected:
    RandomZones random{20261214};
    RecordingArena arena;
};

TEST_F(EncodedProperties, EveryLayoutRoundTripsAndMatchesItself) {
    int formsSeen[8] = {};
    for (uint32_t n = 1; n <= kMaxDimension; ++n) {
        for (int z = 0; z < kZonesPerDimension; ++z) {
            Matrix D = random.zone(n);
            Matrix scratch(n * n);
            for (const Layout& layout : kLayouts) {
                Written w = write(arena, D, n, layout.minimal, layout.allow16);
                ++formsSeen[(w.form[0] >> 16) & 7];
                ASSERT_EQ(dbm::encodedSizeInWords(w.form), w.words) << "n " << n << " zone " << z;
                ASSERT_EQ(decode(w, n), D) << "n " << n << " zone " << z << " header " << std::hex << w.form[0];
                ASSERT_TRUE(dbm::equalsEncoded(D.data(), n, w.form));
                ASSERT_EQ(dbm::compareWithEncoded(D.data(), n, w.form, scratch.data()), dbm::Equal);
                ASSERT_EQ(dbm::compareWithEncoded(D.data(), n, w.form, nullptr), dbm::Subset);
                if (n >= 2) {
                    ASSERT_EQ(dbm::encodedLowerBoundsAtMostZero(w.form), dbm::lowerBoundsAtMostZero(D.data(), n));
                }
            }
        }
    }
    // The random zones reach every layout the writers produce.
    for (int code : {0, 1, 4, 5, 6, 7}) EXPECT_GT(formsSeen[code], 20) << "form code " << code;
}

// Minimality is relative to all bounds open: once the implicit lower bounds
// x >= 0 are assumed, a kept lower bound may follow from them (x1 = x2 + 2 and
// x2 >= 0 give x1 >= 2), so only the full graph is checked edge by edge.
TEST_F(EncodedProperties, MinimalGraphRebuildsTheZoneAndHasNoRedundantEdge) {
    for (uint32_t n = 2; n <= kMaxDimension; ++n) {
        for (int z = 0; z < kZonesPerDimension; ++z) {
            Matrix D = random.zone(n);
            std::vector<uint32_t> bits(dbm::minGraphWords(n));
            uint32_t count = dbm::analyseMinimalGraph(D.data(), n, bits.data());
            ASSERT_EQ(rebuild(D, n, bits, false), D) << "n " << n << " zone " << z;
            for (uint32_t k = 0; k < n * n; ++k) {
                if (!dbm::minGraphBit(bits.data(), k)) continue;
                std::vector<uint32_t> fewer = bits;
                fewer[k >> 5] &= ~(1u << (k & 31));
                ASSERT_NE(rebuild(D, n, fewer, false), D) << "n " << n << " zone " << z << " edge " << k;
            }
            dbm::dropImplicitLowerBounds(D.data(), n, bits.data(), count);
            ASSERT_EQ(rebuild(D, n, bits, true), D) << "n " << n << " zone " << z;
        }
    }
}

TEST_F(EncodedProperties, RelationAndEqualityWithoutDecodingMatchTheMatrices) {
    int decoded = 0;
    int undecided = 0;
    for (uint32_t n = 1; n <= kMaxDimension; ++n) {
        for (int z = 0; z < kZonesPerDimension; ++z) {
            Matrix stored = random.zone(n);
            Matrix D = random.pick(0, 1) ? random.partner(stored, n) : stored;
            if (random.pick(0, 1)) std::swap(D, stored);
            const dbm::Relation expected = dbm::compareMatrices(D.data(), stored.data(), n);
            const bool included = dbm::isSubsetMatrix(D.data(), stored.data(), n);
            std::vector<uint32_t> bits(dbm::minGraphWords(n) + 1);
            uint32_t count = dbm::analyseMinimalGraph(D.data(), n, bits.data());
            for (const Layout& layout : kLayouts) {
                Written w = write(arena, stored, n, layout.minimal, layout.allow16);
                Matrix scratch(n * n, 0);
                ASSERT_EQ(dbm::compareWithEncoded(D.data(), n, w.form, scratch.data()), expected)
                    << "n " << n << " zone " << z << " header " << std::hex << w.form[0];
                if (scratch[0] == 1) {
                    ++decoded;
                    ASSERT_EQ(scratch, stored);
                } else {
                    ++undecided;
                    ASSERT_EQ(scratch, Matrix(n * n, 0));
                }
                ASSERT_EQ(dbm::compareWithEncoded(D.data(), n, w.form, nullptr),
                          included ? dbm::Subset : dbm::Different);
                ASSERT_EQ(dbm::equalsEncoded(D.data(), n, w.form), expected == dbm::Equal);
                ASSERT_EQ(dbm::equalsEncodedAnalysed(D.data(), n, bits.data(), count, w.form), expected == dbm::Equal);
            }
        }
    }
    // Both paths of the relation test were taken.
    EXPECT_GT(decoded, 100);
    EXPECT_GT(undecided, 100);
}

TEST_F(EncodedProperties, HullWithAStoredZoneMatchesTheMatrixHull) {
    for (uint32_t n = 1; n <= kMaxDimension; ++n) {
        for (int z = 0; z < kZonesPerDimension / 4; ++z) {
            Matrix stored = random.zone(n);
            Matrix D = random.zone(n);
            Matrix expected = D;
            dbm::hullIntoMatrix(expected.data(), stored.data(), n);
            for (const Layout& layout : kLayouts) {
                Written w = write(arena, stored, n, layout.minimal, layout.allow16);
                Matrix hull = D;
                Matrix scratch(n * n);
                dbm::hullWithEncoded(hull.data(), n, w.form, scratch.data());
                ASSERT_EQ(hull, expected) << "n " << n << " zone " << z;
            }
        }
    }
}

}  // namespace
