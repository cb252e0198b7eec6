// Helpers of the federation tests: zones from constraint lists, federations
// with an exact list order, zone lists read back as matrices, and a clock
// accessor naming clocks x, y, z.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "dbm/clock_accessor.h"
#include "dbm/fed.h"
#include "dbm/fed_pool.h"
#include "dbm/matrix.h"

namespace fedtest {

using dbm::DiffConstraint;
using dbm::EncodedBound;
using dbm::fed_t;
using dbm::zoneref_t;

// x_i - x_j <= c and x_i - x_j < c.
inline DiffConstraint le(uint32_t i, uint32_t j, int32_t c) { return {i, j, dbm::boundLe(c)}; }
inline DiffConstraint lt(uint32_t i, uint32_t j, int32_t c) { return {i, j, dbm::boundLt(c)}; }
// Bounds on single clocks.
inline DiffConstraint upLe(uint32_t k, int32_t c) { return le(k, 0, c); }
inline DiffConstraint upLt(uint32_t k, int32_t c) { return lt(k, 0, c); }
inline DiffConstraint loGe(uint32_t k, int32_t c) { return le(0, k, -c); }
inline DiffConstraint loGt(uint32_t k, int32_t c) { return lt(0, k, -c); }

// The unconstrained zone of dimension n tightened by cs; may be empty.
inline zoneref_t zoneOf(uint32_t n, std::span<const DiffConstraint> cs) {
    zoneref_t z = zoneref_t(n);
    z.resetToUnconstrained();
    for (const DiffConstraint& c : cs) {
        if (!z.restrictBound(c.i, c.j, c.bound)) break;
    }
    return z;
}
inline zoneref_t zoneOf(uint32_t n, std::initializer_list<DiffConstraint> cs) {
    return zoneOf(n, std::span<const DiffConstraint>(cs.begin(), cs.size()));
}

// A federation holding exactly these zones in this order (no absorption).
inline fed_t fedOfList(uint32_t n, const std::vector<zoneref_t>& zones) {
    fed_t f(n);
    dbm::FedHeader* h = f.detach();
    for (auto it = zones.rbegin(); it != zones.rend(); ++it) {
        if (it->isEmpty()) continue;
        dbm::FedNode* node = dbm::newFedNode(h->list);
        node->zone = *it;
        h->list = node;
        ++h->count;
    }
    return f;
}

inline std::vector<EncodedBound> entries(const zoneref_t& z) {
    const uint32_t n = z.getDimension();
    return std::vector<EncodedBound>(z.matrix(), z.matrix() + n * n);
}

// The zones of f in list order, as matrices.
inline std::vector<std::vector<EncodedBound>> zonesOf(const fed_t& f) {
    std::vector<std::vector<EncodedBound>> out;
    for (const zoneref_t& z : f) out.push_back(entries(z));
    return out;
}

inline uint32_t listLengthOf(const fed_t& f) {
    uint32_t k = 0;
    for (auto it = f.begin(); it != f.end(); ++it) ++k;
    return k;
}

inline bool sameZone(const zoneref_t& a, const zoneref_t& b) { return entries(a) == entries(b); }

class XyzAccessor : public dbm::ClockAccessor {
public:
    std::string nameOfClock(int32_t k) const override {
        static const char* names[] = {"t(0)", "x", "y", "z", "w"};
        return names[k];
    }
};

// Text of a federation with clocks x, y, z (minimal form).
inline std::string text(const fed_t& f) {
    XyzAccessor names;
    return f.formatConstraints(&names, false);
}

inline std::string text(const zoneref_t& z) {
    XyzAccessor names;
    return z.formatConstraints(&names, false);
}

}  // namespace fedtest
