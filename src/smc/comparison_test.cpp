/*
 * Computes the constants of the agreement test and the ratio test once from the parameters, then
 * updates each bucket one pair at a time. comparisonBuckets chooses how many buckets share the
 * pairs and their width.
 */
#include "smc/comparison_test.h"

#include <algorithm>
#include <cmath>

#include "base/exceptions.h"
#include "runtime/runtime_errors.h"
#include "smc/sample_statistics.h"

namespace smc {

ComparisonTest::ComparisonTest(const ComparisonParameters& p) {
    // With the struct defaults (deltas 0.01, alpha = beta = 0.001), p0 is 0.99 and p1 is 0.98.
    // That makes a about -0.0102 and A about -6.907, so 681 agreeing pairs accept equality.
    const double p0 = 1.0 - p.deltaPlus;
    const double p1 = p0 - p.deltaMinus;
    if (!(p0 > 0.0 && p0 < 1.0)) throw RuntimeException("Invalid theta+delta = %g", p0);
    if (!(p1 > 0.0 && p1 < 1.0)) throw RuntimeException("Invalid theta-delta = %g", p1);
    if (!(p.u0 > 0.0)) throw RuntimeException("u0 must be > 0");
    if (!(p.u1 > 0.0)) throw RuntimeException("u1 must be > 0");
    if (!(p.u0 < p.u1)) throw RuntimeException("u0 and u1 must respect u0 < u1");
    agreeStep_ = std::log(p1 / p0);
    disagreeStep_ = std::log((1.0 - p1) / (1.0 - p0));
    acceptBelow_ = std::log(p.beta / (1.0 - p.alpha));
    rejectAbove_ = std::log((1.0 - p.beta) / p.alpha);
    ratioSpan_ = std::log(p.u1) - std::log(p.u0);
    slope_ = std::log((1.0 + p.u1) / (1.0 + p.u0)) / ratioSpan_;
}

bool ComparisonBucket::addPair(const ComparisonTest& test, bool first, bool second) {
    if (decided()) return true;
    const bool same = first == second;
    ++(same ? agreements : disagreements);
    // The agreement sum moves only while the bucket is Undecided. Once it reaches B, the status
    // becomes RatioOnly and only the ratio lines go on.
    if (status == ComparisonStatus::Undecided) {
        agreementSum += same ? test.agreeStep() : test.disagreeStep();
        if (agreementSum <= test.acceptBelow()) {
            status = ComparisonStatus::Equal;
            return true;
        }
        if (agreementSum >= test.rejectAbove()) status = ComparisonStatus::RatioOnly;
    }
    // Agreeing pairs leave the ratio lines and firstOnly unchanged.
    if (same) return false;
    firstOnly += first ? 1 : 0;
    // Both lines shift by the slope on every disagreeing pair, while firstOnly grows only when the
    // first property held.
    lowerLine += test.slope();
    upperLine += test.slope();
    if (lowerLine >= firstOnly) {
        status = ComparisonStatus::FirstLess;
    } else if (firstOnly >= upperLine) {
        status = ComparisonStatus::FirstMore;
    }
    return decided();
}

double ComparisonBucket::outcome() const {
    switch (status) {
    case ComparisonStatus::FirstMore: return 1.0;
    case ComparisonStatus::FirstLess: return 0.0;
    case ComparisonStatus::Equal: return 0.5;
    // Undecided and RatioOnly buckets have no outcome.
    default: throw Bug("Incomplete stats");
    }
}

BucketLayout comparisonBuckets(bool perTimeBuckets, bool sameBounds, int32_t bound, double requestedWidth,
                               int32_t requestedCount) {
    if (!perTimeBuckets || !sameBounds) return {};
    // Example: a bound of 100 with no width and a count of 0 gives 200 buckets of width 0.5. A
    // negative bound gives width 0.
    const double span = std::max(bound, 0);
    if (requestedWidth > 0.0) {
        const double count = std::floor(span / requestedWidth) + 1;
        if (count <= kMaxBucketCount) return {static_cast<uint32_t>(count), requestedWidth};
        // Too fine a width: the widest buckets whose last threshold still passes the bound.
        return {kMaxBucketCount, span / (kMaxBucketCount - 1)};
    }
    const uint32_t count = requestedCount > 0 ? std::min(static_cast<uint32_t>(requestedCount), kMaxBucketCount)
                                              : kDefaultComparisonBuckets;
    return {count, span / count};
}

}  // namespace smc
