// Test helpers for zone matrices: a plain reference closure, a generator of
// random closed non-empty zones with small constants, and zones built from
// constraints through the reference closure.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

#include "dbm/bound.h"
#include "dbm/matrix.h"
#include "dbm/zoneref.h"

namespace dbmtest {

using dbm::EncodedBound;
using Matrix = std::vector<EncodedBound>;

inline EncodedBound le(int c) { return dbm::boundLe(c); }
inline EncodedBound lt(int c) { return dbm::boundLt(c); }
constexpr EncodedBound INF = dbm::kInfinity;

inline Matrix initial(uint32_t n) {
    Matrix m(size_t(n) * n);
    dbm::initMatrix(m.data(), n);
    return m;
}

// Textbook Floyd-Warshall in 64-bit arithmetic; false when a diagonal entry
// drops below <= 0 (the matrix is then left as computed).
inline bool referenceClose(Matrix& m, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k)
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t j = 0; j < n; ++j) {
                int64_t a = m[i * n + k], b = m[k * n + j];
                if (a == INF || b == INF) continue;
                int64_t s = a + b - ((a | b) & 1);
                if (s < m[i * n + j]) m[i * n + j] = EncodedBound(s);
            }
    for (uint32_t i = 0; i < n; ++i)
        if (m[i * n + i] < 1) return false;
    return true;
}

inline dbm::DiffConstraint randomConstraint(std::mt19937& rng, uint32_t n, int range) {
    uint32_t i = rng() % n, j = rng() % n;
    while (j == i) j = rng() % n;
    int c = int(rng() % (2 * range + 1)) - range;
    return {i, j, (rng() & 1) ? le(c) : lt(c)};
}

// A random closed non-empty zone: a few random constraints, each kept only when
// the zone stays non-empty.
inline Matrix randomZone(std::mt19937& rng, uint32_t n, int constraints = 4, int range = 10) {
    Matrix m = initial(n);
    for (int k = 0; k < constraints; ++k) {
        dbm::DiffConstraint c = randomConstraint(rng, n, range);
        if (c.bound >= m[c.i * n + c.j]) continue;
        Matrix t = m;
        t[c.i * n + c.j] = c.bound;
        if (referenceClose(t, n)) m = t;
    }
    return m;
}

// The zone of dimension n whose matrix is the initial one tightened by cs and
// closed by the reference closure, which must find it non-empty.
inline dbm::zoneref_t zoneOf(uint32_t n, std::initializer_list<dbm::DiffConstraint> cs) {
    Matrix m = initial(n);
    for (const auto& c : cs) m[c.i * n + c.j] = std::min(m[c.i * n + c.j], c.bound);
    EXPECT_TRUE(referenceClose(m, n));
    dbm::zoneref_t z(n);
    z.assignMatrix(m.data(), n);
    return z;
}

}  // namespace dbmtest
