// Extrapolation of federations by maximal constants, zone by zone, and the
// variant that first splits zones along difference constraints so that no
// zone is widened across one of them. Also the zone of the tightest lower
// bounds that the exploration adds to federations with unbounded zones.
#include <cassert>
#include <vector>

#include "dbm/fed.h"
#include "dbm/fed_list.h"
#include "dbm/transform.h"

namespace dbm {

void fed_t::extrapolateMaxPlus(const int32_t* max) {
    const uint32_t n = detach()->dimension;
    for (FedNode* node = h_->list; node != nullptr; node = node->next) {
        dbm::extrapolateMaxPlus(node->zone.mutableMatrix(), n, max);
    }
}

void fed_t::extrapolateLowerUpperPlus(const int32_t* lower, const int32_t* upper) {
    const uint32_t n = detach()->dimension;
    for (FedNode* node = h_->list; node != nullptr; node = node->next) {
        dbm::extrapolateLowerUpperPlus(node->zone.mutableMatrix(), n, lower, upper);
    }
}

namespace {

// True when zone m has valuations on both sides of x_i - x_j bounded by b.
inline bool straddles(const EncodedBound* m, uint32_t n, const DiffConstraint& c) {
    return m[c.i * n + c.j] > c.bound && m[c.j * n + c.i] > complementBound(c.bound);
}

// Splits every zone that straddles c into the part inside c (a new node
// right after it) and the part outside (the old node).
void splitAlong(FedHeader* h, const DiffConstraint& c) {
    const uint32_t n = h->dimension;
    for (FedNode* node = h->list; node != nullptr; node = node->next) {
        if (!straddles(node->zone.matrix(), n, c)) continue;
        FedNode* inside = newFedNode(node->next);
        inside->zone = node->zone;
        node->next = inside;
        ++h->count;
        inside->zone.restrictBound(c.i, c.j, c.bound);
        node->zone.restrictBound(c.j, c.i, complementBound(c.bound));
        node = inside;
    }
}

}  // namespace

void fed_t::extrapolateAlongConstraints(const DiffConstraint* first, const DiffConstraint* last, const int32_t* max) {
    FedHeader* h = detach();
    const uint32_t n = h->dimension;
    for (const DiffConstraint* c = first; c != last; ++c) splitAlong(h, *c);
    std::vector<DiffConstraint> sides(static_cast<size_t>(last - first));
    for (FedNode* node = h->list; node != nullptr; node = node->next) {
        const EncodedBound* m = node->zone.matrix();
        size_t k = 0;
        for (const DiffConstraint* c = first; c != last; ++c, ++k) {
            const bool inside = m[c->i * n + c->j] <= c->bound || m[c->j * n + c->i] > complementBound(c->bound);
            sides[k] = inside ? *c : DiffConstraint{c->j, c->i, complementBound(c->bound)};
        }
        extrapolateMax(node->zone.mutableMatrix(), n, max);
        for (const DiffConstraint& side : sides) {
            [[maybe_unused]] bool nonEmpty = node->zone.restrictBound(side.i, side.j, side.bound);
            assert(nonEmpty);
        }
    }
    dbm::absorbAndMerge(h->list, h->count, n, 0, 0);
}

zoneref_t fed_t::tightestLowerBounds(const int32_t* lower) const {
    const uint32_t n = h_->dimension;
    zoneref_t z = zoneref_t::fromLowerBounds(lower, n);
    if (n <= 1 || isEmpty()) return z;
    EncodedBound* row0 = z.mutableMatrix();
    for (uint32_t i = 1; i < n; ++i) {
        for (const zoneref_t& y : *this) {
            const EncodedBound e = y.matrix()[i];
            if (e < row0[i]) row0[i] = e;
        }
    }
    return z;
}

}  // namespace dbm
