// The histogram of a sample record as plot series: densities, probabilities,
// cumulative probabilities and counts, all taken over the record's runs.
#include <algorithm>

#include "smc/sample_statistics.h"
#include "smc/stream_format.h"

namespace smc {

std::ostream& SampleStatistics::writeDensitySeries(std::ostream& os, double offset) const {
    return writePointList(os, bucketCount, [&](uint32_t i) {
        const double density = buckets[i] / (runs * bucketWidth) + offset;
        return std::pair(abscissa(i), std::max(density, 0.0));
    });
}

std::ostream& SampleStatistics::writeProbabilitySeries(std::ostream& os, double offset) const {
    return writePointList(os, bucketCount, [&](uint32_t i) {
        return std::pair(abscissa(i), std::clamp(fraction(buckets[i]) + offset, 0.0, 1.0));
    });
}

std::ostream& SampleStatistics::writeCumulativeSeries(std::ostream& os) const {
    const std::vector<uint32_t> c = cumulativeCounts();
    return writePointList(os, bucketCount + 1, [&](uint32_t i) { return std::pair(abscissa(i), fraction(c[i])); });
}

std::ostream& SampleStatistics::writeCountSeries(std::ostream& os) const {
    return writePointList(os, bucketCount, [&](uint32_t i) { return std::pair(abscissa(i), buckets[i]); });
}

}  // namespace smc
