// The sample of values a statistical check collected, with its histogram.
//
// Representation: at most one value per run; runs counts every run of the
// check, remaining the runs that gave no value, so the displayed values are
// n = runs - remaining. buckets holds bucketCount counters; bucket i covers
// [min + i*bucketWidth, min + (i+1)*bucketWidth), and every value at or beyond
// the start of the last bucket is counted in the last one. Abscissas are
// always min + i*bucketWidth, never sums of widths.
//
// Invariants after compute (empty sample: the record stays as it was):
// buckets.size() == bucketCount >= 1, the counters add up to n >= 1, n <= runs,
// bucketWidth > 0 and finite for finite values, maxBucket is the largest counter.
//
// Owner: every job embeds one record (label "values", no buckets until a
// checker computes it at the end of its runs); afterwards it is only read by
// the plot writers and the reply writer.
//
// Writers write into the stream they are given and return it. The series,
// limit and band writers write a bare point list (see stream_format.h) in the
// stream's current format; the plot writers and writeParameterComments set
// their own precision and restore the stream's format before they return.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace smc {

// 2^-52, the distance from 1 to the next larger double: the width given to a
// sample whose values are all equal, and the stretch that keeps max inside the
// last bucket.
constexpr double kBucketEpsilon = 2.220446049250313e-16;

// Largest number of buckets a histogram gets; a finer request is stretched
// (a requested width is a lower bound anyway).
constexpr uint32_t kMaxBucketCount = 1u << 20;

struct SampleStatistics {
    std::string label = "values";
    bool realValued = false;
    std::vector<uint32_t> buckets;
    uint32_t runs = 0;
    uint32_t remaining = 0;
    uint32_t maxBucket = 0;
    double min = 0.0;
    double max = 0.0;
    double bucketWidth = 0.0;
    double sum = 0.0;
    double sumOfSquares = 0.0;
    double mean = 0.0;
    uint32_t bucketCount = 0;

    // Fills every field from the sample (nothing changes when values is empty).
    // requestedCount 0 and requestedWidth <= 0 mean "not requested".
    // Pre: values.size() <= runs (Bug otherwise).
    void compute(bool realValued, uint32_t requestedCount, double requestedWidth, const std::vector<double>& values,
                 uint32_t runs, const std::string& label);

    // The reply writer writes plots only for such a record.
    bool hasHistogram() const { return !buckets.empty() && bucketWidth > 0.0; }
    uint32_t displayed() const { return runs - remaining; }
    double abscissa(uint32_t i) const { return min + i * bucketWidth; }
    // c_i = buckets[0] + ... + buckets[i-1] for i = 0 ... bucketCount.
    std::vector<uint32_t> cumulativeCounts() const;

    // Series of the histogram (bucketCount points, the cumulative one more).
    std::ostream& writeDensitySeries(std::ostream& os, double offset) const;
    std::ostream& writeProbabilitySeries(std::ostream& os, double offset) const;
    std::ostream& writeCumulativeSeries(std::ostream& os) const;
    std::ostream& writeCountSeries(std::ostream& os) const;

    // "[min,max] in steps of width" and the one-line bucket summary.
    std::ostream& writeSpan(std::ostream& os) const;
    std::ostream& writeSummary(std::ostream& os) const;

    // Clopper-Pearson limits per bucket and per cumulative step, two-sided at
    // level 1 - alpha over the record's runs.
    std::ostream& writeDensityLowerLimits(std::ostream& os, double alpha) const;
    std::ostream& writeDensityUpperLimits(std::ostream& os, double alpha) const;
    std::ostream& writeProbabilityLowerLimits(std::ostream& os, double alpha) const;
    std::ostream& writeProbabilityUpperLimits(std::ostream& os, double alpha) const;
    std::ostream& writeCumulativeLowerLimits(std::ostream& os, double alpha) const;
    std::ostream& writeCumulativeUpperLimits(std::ostream& os, double alpha) const;

    // Half-width of the two-sided 1 - alpha Student's t interval of the mean
    // of the displayed values. Pre: at least two displayed values (boost
    // raises std::domain_error otherwise).
    double meanConfidence(double alpha) const;

    // Bands around the probability and cumulative series with a margin or a
    // normal quantile d (not used by the plots).
    std::ostream& writeProbabilityBand(std::ostream& os, double margin) const;
    std::ostream& writeCumulativeNormalUpper(std::ostream& os, double z) const;
    std::ostream& writeCumulativeNormalLower(std::ostream& os, double z) const;
    std::ostream& writeCumulativeWilsonUpper(std::ostream& os, double z) const;
    std::ostream& writeCumulativeWilsonLower(std::ostream& os, double z) const;
    std::ostream& writeCumulativeUpperBand(std::ostream& os, double margin) const;
    std::ostream& writeCumulativeLowerBand(std::ostream& os, double margin) const;

    // The seven distribution plots; alpha sets the confidence level, epsilon
    // is only reported. Each ends with writeParameterComments.
    std::ostream& writeDensityPlot(std::ostream& os, double alpha, double epsilon) const;
    std::ostream& writeDensityConfidencePlot(std::ostream& os, double alpha, double epsilon) const;
    std::ostream& writeProbabilityPlot(std::ostream& os, double alpha, double epsilon) const;
    std::ostream& writeProbabilityConfidencePlot(std::ostream& os, double alpha, double epsilon) const;
    std::ostream& writeCumulativePlot(std::ostream& os, double alpha, double epsilon) const;
    std::ostream& writeCumulativeConfidencePlot(std::ostream& os, double alpha, double epsilon) const;
    std::ostream& writeFrequencyHistogram(std::ostream& os, double alpha, double epsilon) const;
    std::ostream& writeParameterComments(std::ostream& os, double alpha, double epsilon) const;

private:
    void chooseRealBuckets(uint32_t requestedCount, double requestedWidth, double span, bool wholeMax);
    void chooseWholeBuckets(uint32_t requestedCount, double requestedWidth, double span);
    void countValues(const std::vector<double>& values);
    double fraction(uint32_t count) const { return static_cast<double>(count) / runs; }
};

// The point list of the vertical line from (x, y0) to (x, y1).
std::ostream& writeAverageLine(std::ostream& os, double x, double y0, double y1);

}  // namespace smc
