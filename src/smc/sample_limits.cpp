// Confidence limits and bands of a sample record: Clopper-Pearson limits per
// bucket and per cumulative step, the Student's t interval of the mean, and
// the normal, Wilson and fixed-margin bands around the cumulative series.
#include <algorithm>
#include <cmath>

#include "smc/confidence_bounds.h"
#include "smc/sample_statistics.h"
#include "smc/stream_format.h"

namespace smc {

std::ostream& SampleStatistics::writeDensityLowerLimits(std::ostream& os, double alpha) const {
    return writePointList(os, bucketCount, [&](uint32_t i) {
        return std::pair(abscissa(i), binomialLowerBound(buckets[i], runs, alpha) / bucketWidth);
    });
}

std::ostream& SampleStatistics::writeDensityUpperLimits(std::ostream& os, double alpha) const {
    return writePointList(os, bucketCount, [&](uint32_t i) {
        return std::pair(abscissa(i), binomialUpperBound(buckets[i], runs, alpha) / bucketWidth);
    });
}

std::ostream& SampleStatistics::writeProbabilityLowerLimits(std::ostream& os, double alpha) const {
    return writePointList(os, bucketCount, [&](uint32_t i) {
        return std::pair(abscissa(i), binomialLowerBound(buckets[i], runs, alpha));
    });
}

std::ostream& SampleStatistics::writeProbabilityUpperLimits(std::ostream& os, double alpha) const {
    return writePointList(os, bucketCount, [&](uint32_t i) {
        return std::pair(abscissa(i), binomialUpperBound(buckets[i], runs, alpha));
    });
}

std::ostream& SampleStatistics::writeCumulativeLowerLimits(std::ostream& os, double alpha) const {
    const std::vector<uint32_t> c = cumulativeCounts();
    return writePointList(os, bucketCount + 1,
                          [&](uint32_t i) { return std::pair(abscissa(i), binomialLowerBound(c[i], runs, alpha)); });
}

std::ostream& SampleStatistics::writeCumulativeUpperLimits(std::ostream& os, double alpha) const {
    const std::vector<uint32_t> c = cumulativeCounts();
    return writePointList(os, bucketCount + 1,
                          [&](uint32_t i) { return std::pair(abscissa(i), binomialUpperBound(c[i], runs, alpha)); });
}

double SampleStatistics::meanConfidence(double alpha) const {
    const double n = displayed();
    const double freedom = n - 1;
    // Equal values can leave a variance just below 0 after rounding; its
    // true value is 0, and so is the half-width.
    const double variance = std::max((sumOfSquares - sum * sum / n) / freedom, 0.0);
    const double standardError = std::sqrt(variance) / std::sqrt(n);
    return standardError * -studentTQuantile(alpha / 2, freedom);
}

std::ostream& SampleStatistics::writeProbabilityBand(std::ostream& os, double margin) const {
    os << 2 * bucketCount;
    for (uint32_t i = 0; i < bucketCount; ++i) {
        const double p = fraction(buckets[i]);
        os << ' ' << abscissa(i) << ' ' << std::max(p - margin, 0.0);
        os << ' ' << abscissa(i + 1) << ' ' << std::min(p + margin, 1.0);
    }
    return os;
}

std::ostream& SampleStatistics::writeCumulativeNormalUpper(std::ostream& os, double z) const {
    const std::vector<uint32_t> c = cumulativeCounts();
    return writePointList(os, bucketCount + 1, [&](uint32_t i) {
        const double p = fraction(c[i]);
        return std::pair(abscissa(i), std::min(p + z * std::sqrt(p * (1 - p) / runs), 1.0));
    });
}

std::ostream& SampleStatistics::writeCumulativeNormalLower(std::ostream& os, double z) const {
    const std::vector<uint32_t> c = cumulativeCounts();
    return writePointList(os, bucketCount + 1, [&](uint32_t i) {
        const double p = fraction(c[i]);
        return std::pair(abscissa(i), std::max(p - z * std::sqrt(p * (1 - p) / runs), 0.0));
    });
}

// Wilson score limits with continuity correction; the upper limit of c = n
// is 1 and the lower limit of c = 0 is 0 (the formulas do not give these).
std::ostream& SampleStatistics::writeCumulativeWilsonUpper(std::ostream& os, double z) const {
    const std::vector<uint32_t> c = cumulativeCounts();
    const double n = runs;
    return writePointList(os, bucketCount + 1, [&](uint32_t i) {
        if (c[i] == runs) return std::pair(abscissa(i), 1.0);
        const double k = c[i];
        const double root = std::sqrt(z * z + 2 - 1 / n + 4 * k * (1 - (k + 1) / n));
        return std::pair(abscissa(i), (2 * k + z * z + 1 + z * root) / (2 * (n + z * z)));
    });
}

std::ostream& SampleStatistics::writeCumulativeWilsonLower(std::ostream& os, double z) const {
    const std::vector<uint32_t> c = cumulativeCounts();
    const double n = runs;
    return writePointList(os, bucketCount + 1, [&](uint32_t i) {
        if (c[i] == 0) return std::pair(abscissa(i), 0.0);
        const double k = c[i];
        const double root = std::sqrt(z * z - 2 - 1 / n + 4 * k * (1 - (k - 1) / n));
        return std::pair(abscissa(i), (2 * k + z * z - 1 - z * root) / (2 * (n + z * z)));
    });
}

// P_i + margin, cut at 1: the first point above 1 moves back along the
// segment from its predecessor to where that segment reaches 1.
std::ostream& SampleStatistics::writeCumulativeUpperBand(std::ostream& os, double margin) const {
    const std::vector<uint32_t> c = cumulativeCounts();
    double previousX = min, previousY = margin;
    bool capped = false;
    return writePointList(os, bucketCount + 1, [&](uint32_t i) {
        const double x = abscissa(i), y = fraction(c[i]) + margin;
        if (capped) return std::pair(x, 1.0);
        if (y <= 1.0) {
            previousX = x;
            previousY = y;
            return std::pair(x, y);
        }
        capped = true;
        // A predecessor at or above y (only the first point, when margin > 1)
        // has no crossing: the point stays where it is.
        const double crossing = previousY < y ? previousX + (x - previousX) * (1.0 - previousY) / (y - previousY) : x;
        return std::pair(crossing, 1.0);
    });
}

// P_i - margin, cut at 0: the leading points below 0 lie on 0, and the last of
// them moves forward to where the segment to its successor crosses 0.
std::ostream& SampleStatistics::writeCumulativeLowerBand(std::ostream& os, double margin) const {
    const std::vector<uint32_t> c = cumulativeCounts();
    return writePointList(os, bucketCount + 1, [&](uint32_t i) {
        const double x = abscissa(i), y = fraction(c[i]) - margin;
        if (y >= 0.0) return std::pair(x, y);
        if (i == bucketCount) return std::pair(x, 0.0);
        const double nextX = abscissa(i + 1), nextY = fraction(c[i + 1]) - margin;
        if (nextY < 0.0) return std::pair(x, 0.0);
        return std::pair(x + (nextX - x) * (0.0 - y) / (nextY - y), 0.0);
    });
}

}  // namespace smc
