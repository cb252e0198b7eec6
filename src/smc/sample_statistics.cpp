// Computing the sample record: summary figures and the choice of buckets.
#include "smc/sample_statistics.h"

#include <algorithm>
#include <cmath>

#include "base/exceptions.h"
#include "runtime/runtime_errors.h"

namespace smc {

namespace {

double cappedCount(double c) { return std::min(c, static_cast<double>(kMaxBucketCount)); }

}  // namespace

void SampleStatistics::compute(bool realValuedSample, uint32_t requestedCount, double requestedWidth,
                               const std::vector<double>& values, uint32_t runCount, const std::string& title) {
    if (values.empty()) return;
    if (values.size() > runCount) throw Bug("More sample values than runs");
    double lo = values.front(), hi = values.front(), total = 0.0, squares = 0.0;
    for (double v : values) {
        if (!std::isfinite(v)) throw RuntimeException("Sample value %g cannot be put into a histogram", v);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        total += v;
        squares += v * v;
    }
    min = lo;
    max = hi;
    sum = total;
    sumOfSquares = squares;
    runs = runCount;
    remaining = runCount - static_cast<uint32_t>(values.size());
    realValued = realValuedSample;
    mean = sum / values.size();
    label = title;

    const double span = max - min;
    if (realValued) {
        chooseRealBuckets(requestedCount, requestedWidth, span, max == std::floor(max));
    } else {
        chooseWholeBuckets(requestedCount, requestedWidth, span);
    }
    countValues(values);
}

// Real numbers: the span is cut into c equal buckets; a whole max gets a
// bucket of its own starting at max, otherwise the width is stretched by
// epsilon so that max falls into the last bucket.
void SampleStatistics::chooseRealBuckets(uint32_t requestedCount, double requestedWidth, double span, bool wholeMax) {
    double c;
    if (requestedWidth > 0.0) {
        c = std::floor(span / requestedWidth);
        if (c == 0.0) {
            bucketWidth = requestedWidth;
            bucketCount = 1;
            return;
        }
        c = cappedCount(c);
        bucketWidth = span / c;
    } else {
        if (requestedCount > 0) {
            c = wholeMax ? requestedCount - 1.0 : requestedCount;
        } else {
            c = std::ceil(std::sqrt(static_cast<double>(displayed())));
        }
        c = cappedCount(c);
        if (c == 0.0) {
            // One bucket requested for a whole max: a single bucket that holds
            // every value, as wide as for a max that is not whole.
            bucketWidth = span > 0.0 ? span + span * kBucketEpsilon : kBucketEpsilon;
            bucketCount = 1;
            return;
        }
        bucketWidth = span / c;
        if (bucketWidth == 0.0) {
            bucketWidth = kBucketEpsilon;
            bucketCount = 1;
            return;
        }
    }
    if (wholeMax) {
        bucketCount = static_cast<uint32_t>(c) + 1;
    } else {
        bucketCount = static_cast<uint32_t>(c);
        bucketWidth += bucketWidth * kBucketEpsilon;
    }
}

// Whole numbers: the width is a whole number of at least 1 and the buckets
// cover the span.
void SampleStatistics::chooseWholeBuckets(uint32_t requestedCount, double requestedWidth, double span) {
    double c;
    if (requestedWidth > 0.0) {
        c = std::floor(span / requestedWidth);
    } else {
        c = requestedCount > 0 ? requestedCount : std::ceil(std::sqrt(static_cast<double>(displayed())));
    }
    // A width wider than the span, or equal values: one bucket of width 1.
    if (c == 0.0 || span == 0.0) {
        bucketWidth = 1.0;
        bucketCount = 1;
        return;
    }
    c = cappedCount(c);
    bucketWidth = std::max(1.0, std::round(span / c));
    bucketCount = static_cast<uint32_t>(std::floor(span / bucketWidth + 1.0));
}

// The quotient (v - min) / width picks the bucket; where rounding puts it next
// to the bucket whose plotted interval [abscissa(i), abscissa(i + 1)) holds v,
// the interval wins, so that the bars the plots draw hold what they count.
void SampleStatistics::countValues(const std::vector<double>& values) {
    buckets.assign(bucketCount, 0);
    for (double v : values) {
        const double position = (v - min) / bucketWidth;
        uint32_t i = position < bucketCount ? static_cast<uint32_t>(position) : bucketCount - 1;
        if (i + 1 < bucketCount && v >= abscissa(i + 1)) ++i;
        else if (i > 0 && v < abscissa(i))
            --i;
        ++buckets[i];
    }
    maxBucket = *std::max_element(buckets.begin(), buckets.end());
}

std::vector<uint32_t> SampleStatistics::cumulativeCounts() const {
    std::vector<uint32_t> counts(bucketCount + 1, 0);
    for (uint32_t i = 0; i < bucketCount; ++i) counts[i + 1] = counts[i] + buckets[i];
    return counts;
}

std::ostream& SampleStatistics::writeSpan(std::ostream& os) const {
    return os << '[' << min << ',' << max << "] in steps of " << bucketWidth;
}

std::ostream& SampleStatistics::writeSummary(std::ostream& os) const {
    if (buckets.empty()) return os;
    os << "Values in [" << min << ',' << max << "] mean=" << mean << " steps=" << bucketWidth << ':';
    for (uint32_t count : buckets) os << ' ' << count;
    return os << '\n';
}

}  // namespace smc
