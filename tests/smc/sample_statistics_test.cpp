// Sample records: summary figures, the choice of buckets for real and whole
// numbers (worked cases), and the bucket invariants on random samples checked
// against a plain interval scan.
#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "base/exceptions.h"
#include "runtime/runtime_errors.h"
#include "smc_testing.h"

using smc::kBucketEpsilon;
using smc::SampleStatistics;
using smctest::computed;

namespace {

// One worked bucket choice: the sample, whether it is real or whole, the requested bucket count
// and width (0 when none is asked), and the width and per-bucket counters the record must end up
// with.
struct BucketCase {
    const char* name;
    bool realValued;
    std::vector<double> values;
    uint32_t requestedCount;
    double requestedWidth;
    double width;
    std::vector<uint32_t> counters;
};

// Counters follow the intervals [min + i*w, min + (i+1)*w). For example, 0..10 whole with width 3
// gives [0,3), [3,6), [6,9) and [9,12), which hold 3, 3, 3 and 2 values. In the second case,
// {0,1,2,4} with width 2 leaves 4 alone at the start of a third bucket.
const BucketCase kBucketCases[] = {
    {"whole 0..10, nothing requested", false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0, 0, 3, {3, 3, 3, 2}},
    {"real, whole max gets its own bucket", true, {0, 1, 2, 4}, 0, 0, 2, {2, 1, 1}},
    {"real, max stretched into the last bucket",
     true,
     {0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5},
     0,
     0,
     2.0 / 3 * (1 + kBucketEpsilon),
     {3, 3, 3}},
    {"real, requested width stretched", true, {0.1, 0.2, 1.3}, 0, 0.5, 1.2 / 2 * (1 + kBucketEpsilon), {2, 1}},
    {"real, requested width, whole max", true, {0, 0.2, 1}, 0, 0.5, 0.5, {2, 0, 1}},
    {"whole, requested width wider than the span", false, {0, 1, 2, 10}, 0, 20, 1, {4}},
    {"whole, requested width rounded", false, {0, 1, 2, 10}, 0, 3, 3, {3, 0, 0, 1}},
    {"real, requested count, whole max", true, {0, 0.2, 1, 3}, 4, 0, 1, {2, 1, 0, 1}},
    {"real, single value", true, {2.5}, 0, 0, kBucketEpsilon, {1}},
    {"real, equal values", true, {3, 3, 3}, 0, 0, kBucketEpsilon, {3}},
    {"real, equal values, requested width", true, {3, 3}, 0, 0.5, 0.5, {2}},
    {"real, equal values, requested count", true, {1.5, 1.5}, 5, 0, kBucketEpsilon, {2}},
    {"whole, single value", false, {7}, 0, 0, 1, {1}},
    {"whole, equal values, requested count", false, {7, 7}, 3, 0, 1, {2}},
    {"whole, requested count", false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, 0, 3, {3, 3, 3, 1}},
    {"whole, count above the span gives width 1", false, {0, 1, 2}, 10, 0, 1, {1, 1, 1}},
    // One bucket requested for a whole max: every value in one bucket as wide as the stretched span.
    {"real, one bucket requested, whole max", true, {0.5, 1, 2}, 1, 0, 1.5 * (1 + kBucketEpsilon), {3}},
    {"real, one bucket requested, equal whole values", true, {2, 2}, 1, 0, kBucketEpsilon, {2}},
    {"real, one bucket requested", true, {0.5, 1.5, 2.5}, 1, 0, 2 * (1 + kBucketEpsilon), {3}},
};

TEST(SampleStatisticsTest, BucketChoice) {
    for (const BucketCase& c : kBucketCases) {
        SCOPED_TRACE(c.name);
        // Runs is 20 for every case; only the buckets are checked here, so the count of remaining
        // runs does not matter.
        const SampleStatistics s = computed(c.realValued, c.values, 20, c.requestedCount, c.requestedWidth);
        EXPECT_EQ(s.bucketCount, c.counters.size());
        EXPECT_EQ(s.buckets, c.counters);
        EXPECT_DOUBLE_EQ(s.bucketWidth, c.width);
        EXPECT_EQ(s.maxBucket, *std::max_element(c.counters.begin(), c.counters.end()));
        EXPECT_TRUE(s.hasHistogram());
    }
}

TEST(SampleStatisticsTest, SummaryFigures) {
    // Five runs but three values: two runs count as remaining. Sum 2 - 1 + 4.5 = 5.5, squares 4 +
    // 1 + 20.25, mean 5.5/3.
    const SampleStatistics s = computed(true, {2, -1, 4.5}, 5, 0, 0, "run duration in time");
    EXPECT_EQ(s.label, "run duration in time");
    EXPECT_TRUE(s.realValued);
    EXPECT_EQ(s.runs, 5u);
    EXPECT_EQ(s.remaining, 2u);
    EXPECT_EQ(s.displayed(), 3u);
    EXPECT_EQ(s.min, -1);
    EXPECT_EQ(s.max, 4.5);
    EXPECT_EQ(s.sum, 5.5);
    EXPECT_EQ(s.sumOfSquares, 4 + 1 + 20.25);
    EXPECT_DOUBLE_EQ(s.mean, 5.5 / 3);
}

TEST(SampleStatisticsTest, EmptySampleLeavesTheRecordAlone) {
    SampleStatistics s;
    // With no values, the requested count, width, runs and label are all ignored. The default
    // record keeps label "values", zero runs and no buckets.
    s.compute(true, 3, 0.5, {}, 10, "ignored");
    EXPECT_EQ(s.label, "values");
    EXPECT_EQ(s.runs, 0u);
    EXPECT_TRUE(s.buckets.empty());
    EXPECT_EQ(s.bucketCount, 0u);
    EXPECT_EQ(s.bucketWidth, 0.0);
    EXPECT_FALSE(s.hasHistogram());
}

TEST(SampleStatisticsTest, RefusesInconsistentSamples) {
    SampleStatistics s;
    // Three values but only two runs is reported as a Bug. A NaN value, or an infinite value in a
    // whole sample, is a RuntimeException instead.
    EXPECT_THROW(s.compute(true, 0, 0, {1, 2, 3}, 2, "x"), Bug);
    EXPECT_THROW(s.compute(true, 0, 0, {1, std::nan(""), 3}, 3, "x"), RuntimeException);
    EXPECT_THROW(s.compute(false, 0, 0, {1, HUGE_VAL}, 3, "x"), RuntimeException);
    // After the refused calls the record still has no histogram.
    EXPECT_FALSE(s.hasHistogram());
}

// A requested width far finer than the span is stretched instead of making
// billions of buckets.
TEST(SampleStatisticsTest, FineRequestsAreCapped) {
    for (bool realValued : {true, false}) {
        SCOPED_TRACE(realValued);
        // A width of 1e-9 over the span 0..1e9 would ask for 1e18 buckets. The width must still
        // cover the span, with 0 and 5 sharing the first bucket and 1e9 alone in the last.
        const SampleStatistics s = computed(realValued, {0, 1e9, 5}, 3, 0, 1e-9);
        EXPECT_LE(s.bucketCount, 2 * smc::kMaxBucketCount);
        EXPECT_GE(s.bucketWidth * s.bucketCount, 1e9);
        EXPECT_EQ(std::accumulate(s.buckets.begin(), s.buckets.end(), 0u), 3u);
        EXPECT_EQ(s.buckets.front(), 2u);
        EXPECT_EQ(s.buckets.back(), 1u);
    }
}

// Reference bucket of v: the interval [min + i*w, min + (i+1)*w) that holds
// it, the last bucket for everything from its start on.
std::vector<uint32_t> referenceCounters(const SampleStatistics& s, const std::vector<double>& values) {
    // Independent of the record's own bucketing: a linear scan, using abscissa(i) as the start of
    // bucket i.
    std::vector<uint32_t> counters(s.bucketCount, 0);
    for (double v : values) {
        uint32_t i = 0;
        while (i + 1 < s.bucketCount && !(s.abscissa(i) <= v && v < s.abscissa(i + 1))) ++i;
        ++counters[i];
    }
    return counters;
}

TEST(SampleStatisticsTest, RandomSamplesKeepTheBucketInvariants) {
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        const bool realValued = round % 2 == 0;
        // Between 1 and 40 values per round.
        const int n = 1 + random() % 40;
        std::vector<double> values;
        for (int i = 0; i < n; ++i) {
            // Whole values in [-50, 149].
            const double v = static_cast<int>(random() % 200) - 50;
            // Rounds divisible by 4 give real samples with fractional values in steps of 1/8.
            // Other real rounds keep whole values.
            values.push_back(realValued && round % 4 == 0 ? v / 8 : v);
        }
        // Count requests (0..11) fall on rounds ≡ 0 mod 3 and width requests (0..9.75 in quarters)
        // on rounds ≡ 1, so both are never asked at once.
        const uint32_t count = round % 3 == 0 ? random() % 12 : 0;
        const double width = round % 3 == 1 ? (random() % 40) / 4.0 : 0.0;
        // Runs exceeds the sample size by 0..4, which sets the expected remaining count.
        const uint32_t runs = n + random() % 5;
        SCOPED_TRACE(testing::Message() << "round " << round << " count " << count << " width " << width);
        const SampleStatistics s = computed(realValued, values, runs, count, width);

        EXPECT_EQ(s.remaining, runs - n);
        EXPECT_GE(s.bucketCount, 1u);
        EXPECT_GT(s.bucketWidth, 0.0);
        EXPECT_EQ(s.buckets, referenceCounters(s, values));
        EXPECT_EQ(std::accumulate(s.buckets.begin(), s.buckets.end(), 0u), static_cast<uint32_t>(n));
        EXPECT_EQ(s.maxBucket, *std::max_element(s.buckets.begin(), s.buckets.end()));
        // The last bucket starts at max or below (up to rounding), and the
        // buckets reach max.
        EXPECT_LE(s.abscissa(s.bucketCount - 1), s.max + 1e-12 * std::fabs(s.max));
        EXPECT_GE(s.abscissa(s.bucketCount), s.max);
        if (!realValued) {
            // Whole samples always get an integer bucket width.
            EXPECT_EQ(s.bucketWidth, std::floor(s.bucketWidth));
        } else if (width > 0 && s.max > s.min) {
            // Only a real sample with a nonzero span is held to this. Whole samples round the
            // width and equal values get a width of their own.
            EXPECT_GE(s.bucketWidth, width) << "a requested width is a lower bound";
        }
    }
}

TEST(SampleStatisticsTest, TextForms) {
    const SampleStatistics s = computed(true, {0, 1, 2, 4}, 4);
    // For {0,1,2,4} the width is 2 and the counters are 2 1 1, as in the bucket cases; the mean is
    // 7/4 = 1.75.
    EXPECT_EQ(smctest::written([&](std::ostream& os) { s.writeSpan(os); }), "[0,4] in steps of 2");
    EXPECT_EQ(smctest::written([&](std::ostream& os) { s.writeSummary(os); }),
              "Values in [0,4] mean=1.75 steps=2: 2 1 1\n");
    // A record never computed writes no summary at all.
    EXPECT_EQ(smctest::written([&](std::ostream& os) { SampleStatistics().writeSummary(os); }), "");
}

}  // namespace
