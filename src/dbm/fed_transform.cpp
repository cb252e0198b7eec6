// Zone-by-zone transformations of federations: delay and past, clock
// updates, tightening by constraints (erasing zones that become empty) and
// the read-only bound queries. Each changing operation detaches first and
// keeps the list order; none of them reduces the federation.
#include <cassert>
#include <climits>

#include "dbm/fed.h"
#include "dbm/matrix.h"

namespace dbm {

namespace {

// Applies op to every zone of the detached federation; op cannot empty a zone.
template <typename Op>
void forEachZone(fed_t& f, Op op) {
    for (FedNode* node = f.detach()->list; node != nullptr; node = node->next) op(node->zone);
}

// Applies a tightening op (returns false when the zone became empty) to every
// zone, erasing the emptied ones; true when a zone is left.
template <typename Op>
bool restrictEachZone(fed_t& f, Op op) {
    for (fed_t::WriteWalk w(f); !w.atEnd();) {
        if (op(w.zone())) {
            w.next();
        } else {
            w.erase();
        }
    }
    return !f.isEmpty();
}

}  // namespace

void fed_t::toFuture() {
    forEachZone(*this, [](zoneref_t& z) { z.toFuture(); });
}

void fed_t::toFutureExcept(const uint32_t* stopped) {
    forEachZone(*this, [stopped](zoneref_t& z) { z.toFutureExcept(stopped); });
}

void fed_t::toPast() {
    forEachZone(*this, [](zoneref_t& z) { z.toPast(); });
}

void fed_t::toPastExcept(const uint32_t* stopped) {
    forEachZone(*this, [stopped](zoneref_t& z) { z.toPastExcept(stopped); });
}

void fed_t::releaseClock(uint32_t k) {
    forEachZone(*this, [k](zoneref_t& z) { z.releaseClock(k); });
}

void fed_t::assignClock(uint32_t k, int32_t value) {
    forEachZone(*this, [k, value](zoneref_t& z) { z.assignClock(k, value); });
}

void fed_t::copyClock(uint32_t a, uint32_t b) {
    if (a == b) return;
    forEachZone(*this, [a, b](zoneref_t& z) { z.copyClock(a, b); });
}

void fed_t::exchangeClocks(uint32_t a, uint32_t b) {
    forEachZone(*this, [a, b](zoneref_t& z) { z.exchangeClocks(a, b); });
}

bool fed_t::restrictClockValue(uint32_t k, int32_t value) {
    return restrictEachZone(*this, [k, value](zoneref_t& z) { return z.restrictClockValue(k, value); });
}

bool fed_t::restrictBound(uint32_t i, uint32_t j, EncodedBound b) {
    return restrictEachZone(*this, [i, j, b](zoneref_t& z) { return z.restrictBound(i, j, b); });
}

bool fed_t::restrictAll(const DiffConstraint* constraints, uint32_t count) {
    if (count == 1) return restrictBound(constraints[0].i, constraints[0].j, constraints[0].bound);
    return restrictEachZone(*this, [constraints, count](zoneref_t& z) { return z.restrictAll(constraints, count); });
}

bool fed_t::admitsBound(uint32_t i, uint32_t j, EncodedBound b) const {
    const uint32_t n = h_->dimension;
    for (const zoneref_t& z : *this) {
        const EncodedBound* m = z.matrix();
        if (b >= m[i * n + j] || int64_t(1) - b < m[j * n + i]) return true;
    }
    return false;
}

bool fed_t::hasUnboundedZone() const {
    for (const zoneref_t& z : *this) {
        if (hasNoUpperBounds(z.matrix(), h_->dimension)) return true;
    }
    return false;
}

int32_t fed_t::loosestUpperBound(uint32_t i) const {
    int32_t loosest = INT32_MIN;
    for (const zoneref_t& z : *this) {
        const EncodedBound e = z.matrix()[i * h_->dimension];
        if (e > loosest) loosest = e;
    }
    return loosest;
}

int32_t fed_t::loosestLowerBound(uint32_t i) const {
    int32_t loosest = INT32_MIN;
    for (const zoneref_t& z : *this) {
        const EncodedBound e = z.matrix()[i];
        if (e > loosest) loosest = e;
    }
    return loosest;
}

}  // namespace dbm
