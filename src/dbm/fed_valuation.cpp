// Real-valued clock valuations against federations: picking a valuation,
// membership, and the delays after which a valuation that lets time pass
// enters the federation and up to which it stays inside. A valuation is an
// array of n doubles, index 0 the reference clock; delaying by d adds d to
// every clock but the reference clock. Strict bounds are met by stepping just
// past them; every delay also comes as an exact value with a strictness flag.
#include <cassert>
#include <limits>
#include <stdexcept>

#include "base/hash.h"
#include "dbm/fed.h"
#include "dbm/fed_scratch.h"
#include "dbm/transform.h"

namespace dbm {

namespace {

constexpr double kMaxDouble = std::numeric_limits<double>::max();

void delayValuation(const double* v, uint32_t n, double d, double* w) {
    w[0] = v[0];
    for (uint32_t i = 1; i < n; ++i) w[i] = v[i] + d;
}

// The furthest a strict upper limit r may be approached from below: the first
// non-negative of r stepped down by 2e-6, 2e-7, ... (10 tries), else the last.
double nudgeBelow(double r) {
    double step = 2e-6, nudged = r;
    for (int k = 0; k < 10; ++k, step *= 0.1) {
        nudged = base::nextDoubleBelow(r, step);
        if (nudged >= 0) break;
    }
    return nudged;
}

struct UpperLimit {
    bool found;
    double delay;  // further delay from w until the first clock reaches its bound
    double exact;  // the same, measured from v, exact
    uint8_t strict;
};

// The earliest upper bound of zone m along the trajectory from w (= v
// delayed); clocks without an upper bound do not limit.
UpperLimit upperLimitOf(const EncodedBound* m, uint32_t n, const double* v, const double* w) {
    UpperLimit best{false, 0, 0, 0};
    for (uint32_t i = 1; i < n; ++i) {
        const EncodedBound b = m[i * n];
        if (!isFinite(b)) continue;
        const double c = constantOf(b);
        double r = c - (w[i] - w[0]);
        if (isStrict(b)) r = nudgeBelow(r);
        if (!best.found || r < best.delay) best = UpperLimit{true, r, c - (v[i] - v[0]), uint8_t(isStrict(b))};
    }
    return best;
}

}  // namespace

double* fed_t::pickValuation(double* out, uint8_t* flags) const {
    if (isEmpty()) throw std::out_of_range("No clock valuation for empty federations");
    return firstZone().pickValuation(out, flags);
}

bool fed_t::containsRealPoint(const double* v, uint32_t n) const {
    assert(isEmpty() || n == h_->dimension);
    for (const zoneref_t& z : *this) {
        if (dbm::containsRealPoint(v, z.matrix(), n)) return true;
    }
    return false;
}

bool fed_t::delayToEnter(const double* v, uint32_t n, double* delay, double* exact, uint8_t* strict) const {
    assert(isEmpty() || n == h_->dimension);
    if (n == 1 && !isEmpty()) {
        *delay = 0;
        *exact = 0;
        *strict = 0;
        return true;
    }
    *delay = kRealInfinity;
    *exact = kRealInfinity;
    *strict = 1;
    for (const zoneref_t& z : *this) {
        double d, e;
        uint8_t s;
        z.delayToEnter(v, n, &d, &e, &s, nullptr);
        if (d < *delay) {
            *delay = d;
            *exact = e;
            *strict = s;
        }
    }
    return *delay <= kMaxDouble;
}

bool fed_t::delayWindow(const double* v, uint32_t n, double* lo, double* hi, double* loExact, uint8_t* loStrict,
                        double* hiExact, uint8_t* hiStrict) const {
    if (!delayToEnter(v, n, lo, loExact, loStrict)) {
        *hi = 0;
        *hiExact = 0;
        *hiStrict = 0;
        return false;
    }
    *hi = *lo;
    if (*loStrict == 0) {
        *hiExact = *loExact;
        *hiStrict = 0;
    } else {
        *hiExact = base::nextDoubleAbove(*loExact, 2e-6);
        *hiStrict = 1;
    }
    double tracked = *loExact, d = *lo;
    const FedNode* lastExtender = nullptr;
    FedScratch<double, 64> w(n);
    for (bool extended = true; extended;) {
        extended = false;
        delayValuation(v, n, d, w.data());
        for (const FedNode* node = h_->list; node != nullptr; node = node->next) {
            if (node == lastExtender) continue;
            const EncodedBound* m = node->zone.matrix();
            if (!dbm::containsRealPoint(w.data(), m, n)) continue;
            const UpperLimit limit = n == 1 ? UpperLimit{false, 0, 0, 0} : upperLimitOf(m, n, v, w.data());
            if (!limit.found) {
                *hi = kRealInfinity;
                *hiExact = kRealInfinity;
                *hiStrict = 1;
                return true;
            }
            const double e = d + limit.delay;
            if (e > *hi) {
                *hi = e;
                if (limit.exact >= tracked) {
                    *hiExact = limit.exact;
                    *hiStrict = limit.strict;
                    tracked = limit.exact;
                }
                d = e;
                lastExtender = node;
                extended = true;
                break;
            }
        }
    }
    return true;
}

}  // namespace dbm
