// zoneref_t: concrete valuations against a zone - the delay until a valuation
// enters or leaves it, and the choice of a valuation inside it. Valuations are
// arrays of n doubles, index 0 being the reference clock.
#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "base/hash.h"
#include "dbm/transform.h"
#include "dbm/zoneref.h"

namespace dbm {

namespace {

// Margin given to nextDoubleAbove and nextDoubleBelow, so that a delay for a strict bound lands on
// the open side of the bound.
constexpr double kStrictStep = 2e-6;  // how far past a strict bound a delay goes
// Smaller margin for the probe that checks that the zone really starts just past a strict lower
// bound.
constexpr double kProbeStep = 2e-12;  // probe just past a strict bound


// Both outputs are written together or not at all; passing only one of the two pointers leaves it
// untouched.
void setOutputs(double* exact, uint8_t* strict, double e, uint8_t s) {
    if (exact && strict) {
        *exact = e;
        *strict = s;
    }
}

// v delayed by d: running clocks advance, stopped ones and clock 0 stay.
bool containsDelayed(const zoneref_t& z, const double* v, uint32_t n, double d, const uint32_t* stopped,
                     std::vector<double>& buffer) {
    // The buffer is refilled from v on each call, so probes at different delays do not add up;
    // reusing it avoids a fresh allocation per probe.
    buffer.assign(v, v + n);
    for (uint32_t i = 1; i < n; ++i)
        if (!(stopped && testBit(stopped, i))) buffer[i] += d;
    return z.containsRealPoint(buffer.data());
}

}  // namespace

// Each row-0 entry bounds x_0 - x_i, so it gives a lower bound on x_i and thus a candidate entry
// delay d = (v_0 - v_i) - c. For example, x_i >= 3 (entry <= -3) with v_0 = 0 and v_i = 1 gives d
// = 2. A candidate counts only when the delayed point is in the zone, and the smallest accepted
// candidate wins.
bool zoneref_t::delayToEnter(const double* v, uint32_t n, double* delay, double* exact, uint8_t* strict,
                             const uint32_t* stopped) const {
    *delay = kRealInfinity;
    setOutputs(exact, strict, kRealInfinity, 1);
    if (isEmpty()) return false;
    if (containsRealPoint(v)) {
        *delay = 0;
        setOutputs(exact, strict, 0, 0);
        return true;
    }
    // No clock can advance, so a valuation outside the zone never enters it.
    if (n <= 1) return false;
    std::vector<double> buffer;
    const EncodedBound* D = matrix();
    for (uint32_t i = 1; i < n; ++i) {
        EncodedBound b = D[i];
        double d = (v[0] - v[i]) - constantOf(b);
        // A negative d means this lower bound was already passed, so it cannot mark the moment of
        // entry.
        if (d < 0) continue;
        bool accepted;
        double r;
        if (isStrict(b)) {
            r = base::nextDoubleAbove(d, kStrictStep);
            // A strict candidate needs both the point just past d and the returned delay r inside
            // the zone, and it must beat the best delay found so far.
            accepted = r < *delay &&
                       containsDelayed(*this, v, n, base::nextDoubleAbove(d, kProbeStep), stopped, buffer) &&
                       containsDelayed(*this, v, n, r, stopped, buffer);
        } else {
            r = d;
            accepted = r < *delay && containsDelayed(*this, v, n, d, stopped, buffer);
        }
        if (accepted) {
            *delay = r;
            setOutputs(exact, strict, d, isStrict(b) ? 1 : 0);
        }
    }
    // True only when some candidate lowered *delay to a value no greater than DBL_MAX.
    return *delay <= DBL_MAX;
}

// Column 0 holds the upper bounds x_i - x_0 <= c, so each running, bounded clock reaches its bound
// after d = c - (v_i - v_0). For example, x_i <= 5 with v_i = 2 and v_0 = 0 gives d = 3. The
// smallest such delay is reported. Whether v itself lies in the zone is not checked.
bool zoneref_t::delayToLeave(const double* v, uint32_t n, double* delay, double* exact, uint8_t* strict,
                             const uint32_t* stopped) const {
    *delay = kRealInfinity;
    setOutputs(exact, strict, kRealInfinity, 1);
    if (isEmpty()) return false;
    // With no clocks there is no upper bound to reach, so the answer is true and the delay stays
    // infinite.
    if (n == 1) return true;
    const EncodedBound* D = matrix();
    for (uint32_t i = 1; i < n; ++i) {
        EncodedBound b = D[size_t(i) * n];
        if (b == kInfinity || (stopped && testBit(stopped, i))) continue;
        double d = constantOf(b) - (v[i] - v[0]);
        // v already lies above this upper bound, so no delay leaves from inside the zone.
        if (d < 0) return false;
        double r = isStrict(b) ? base::nextDoubleBelow(d, kStrictStep) : d;
        if (r < *delay) {
            *delay = r;
            setOutputs(exact, strict, d, isStrict(b) ? 1 : 0);
        }
    }
    return true;
}

namespace {

struct Limit {
    double value;
    bool strict;
};

// The value chosen between lo and hi (see pickValuation).
double chooseBetween(Limit lo, Limit hi) {
    // Prefers an integer: lo itself when it is a non-strict whole number, else the next integer
    // above lo. For example, lo = (2.5, non-strict) gives 3. If hi = (3, strict), then 3 is
    // refused and the midpoint 2.75 is returned.
    double whole = (!lo.strict && lo.value == std::floor(lo.value)) ? lo.value : std::floor(lo.value + 1);
    if (whole < hi.value || (whole == hi.value && !hi.strict)) return whole;
    return hi.strict ? (lo.value + hi.value) / 2 : hi.value;
}

}  // namespace

// Clocks are fixed in index order. Each flagged clock is bounded by row 0 and column 0, and by its
// differences with clocks that are already fixed, so later clocks see the values chosen for
// earlier ones. Unflagged entries of out keep the caller's values.
double* zoneref_t::pickValuation(double* out, uint8_t* flags) const {
    if (isEmpty()) throw std::out_of_range("No clock valuation for empty DBMs");
    uint32_t n = getDimension();
    std::vector<uint8_t> all;
    if (flags == nullptr) {
        all.assign(n, 1);
        flags = all.data();
    }
    out[0] = 0;
    for (uint32_t i = 1; i < n; ++i)
        if (flags[i]) out[i] = 0;
    const EncodedBound* D = matrix();
    for (uint32_t i = 1; i < n; ++i) {
        if (!flags[i]) continue;
        // The row-0 entry bounds 0 - x_i <= c, which is the lower limit x_i >= -c.
        Limit lo{-double(constantOf(D[i])), isStrict(D[i])};
        EncodedBound up = D[size_t(i) * n];
        Limit hi{double(constantOf(up)), isStrict(up)};
        for (uint32_t j = 0; j < n; ++j) {
            // Only clocks already fixed, flag clear, constrain clock i; clocks still to choose are
            // skipped.
            if (j == i || flags[j]) continue;
            EncodedBound toJ = D[size_t(i) * n + j], fromJ = D[size_t(j) * n + i];
            if (toJ != kInfinity) {
                double h = out[j] + constantOf(toJ);
                // On equal values the strict bound replaces the non-strict one, since it is the
                // tighter limit.
                if (h < hi.value || (h == hi.value && !hi.strict)) hi = {h, isStrict(toJ)};
            }
            if (fromJ != kInfinity) {
                double l = out[j] - constantOf(fromJ);
                if (l > lo.value || (l == lo.value && !lo.strict)) lo = {l, isStrict(fromJ)};
            }
        }
        out[i] = chooseBetween(lo, hi);
        // Clearing the flag lets later clocks use this value and tells the caller that it was
        // chosen.
        flags[i] = 0;
    }
    // The greedy choice is checked as a whole; when it falls outside the zone, std::out_of_range
    // is thrown and out holds the partial result.
    if (!containsRealPoint(out)) throw std::out_of_range("Clock valuation");
    return out;
}

}  // namespace dbm
