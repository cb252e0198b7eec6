// Confidence bounds against references that share nothing with boost::math:
// binomial tails summed term by term and inverted by bisection, closed forms
// of the extreme counts, and Student's t integrated numerically. Then the
// limit and band writers of a sample record, point by point.
#include <gtest/gtest.h>

#include <stdexcept>

#include "smc/confidence_bounds.h"
#include "smc_testing.h"

using smc::binomialLowerBound;
using smc::binomialUpperBound;
using smctest::computed;
using smctest::parsePoints;
using smctest::written;

namespace {

TEST(BinomialBoundsTest, MatchTheTailSums) {
    struct Counts {
        uint32_t k, n;
        double alpha;
    };
    const Counts cases[] = {{1, 1, 0.05},   {1, 2, 0.05},   {3, 10, 0.05},   {5, 10, 0.05},
                            {9, 10, 0.05},  {1, 36, 0.05},  {35, 36, 0.05},  {17, 36, 0.01},
                            {50, 100, 0.1}, {2, 120, 0.05}, {119, 120, 0.2}, {7, 13, 0.5}};
    for (const Counts& c : cases) {
        SCOPED_TRACE(testing::Message() << c.k << " of " << c.n << " at " << c.alpha);
        const double lower = binomialLowerBound(c.k, c.n, c.alpha);
        const double upper = binomialUpperBound(c.k, c.n, c.alpha);
        // The two-sided bounds put alpha / 2 in each tail, so they are compared with one-tailed
        // references at half of alpha.
        EXPECT_NEAR(lower, smctest::referenceLower(c.k, c.n, c.alpha / 2), 1e-10);
        EXPECT_NEAR(upper, smctest::referenceUpper(c.k, c.n, c.alpha / 2), 1e-10);
        EXPECT_LT(lower, static_cast<double>(c.k) / c.n);
        // At k = n the upper bound is 1, which equals k / n, so the strict check is skipped there.
        if (c.k < c.n) {
            EXPECT_GT(upper, static_cast<double>(c.k) / c.n);
        }
    }
}

TEST(BinomialBoundsTest, ExtremeCounts) {
    for (uint32_t n : {1u, 2u, 10u, 35u, 36u, 500u}) {
        SCOPED_TRACE(n);
        // For k = n the lower bound solves p^n = 0.025, and for k = 0 the upper bound solves (1 -
        // p)^n = 0.025. For n = 10 this gives 0.025^0.1 ≈ 0.6915, so the upper bound for 0 of 10
        // is ≈ 0.3085.
        const double edge = std::pow(0.025, 1.0 / n);
        // No successes give a lower bound of exactly 0, and all successes give an upper bound of
        // exactly 1.
        EXPECT_EQ(binomialLowerBound(0, n, 0.05), 0.0);
        EXPECT_EQ(binomialUpperBound(n, n, 0.05), 1.0);
        EXPECT_NEAR(binomialUpperBound(0, n, 0.05), 1 - edge, 1e-12);
        EXPECT_NEAR(binomialLowerBound(n, n, 0.05), edge, 1e-12);
    }
    EXPECT_NEAR(binomialUpperBound(0, 10, 0.05), 0.3085, 1e-4);
}

TEST(BinomialBoundsTest, InconsistentCountsThrow) {
    // More successes than trials throw, and so does an alpha of 2.5.
    EXPECT_THROW(binomialLowerBound(3, 2, 0.05), std::domain_error);
    EXPECT_THROW(binomialUpperBound(3, 2, 0.05), std::domain_error);
    EXPECT_THROW(binomialUpperBound(1, 2, 2.5), std::domain_error);
}

TEST(StudentTest, Quantiles) {
    // The t distribution is symmetric about 0, so its median is exactly 0 for any degrees of
    // freedom.
    EXPECT_EQ(smc::studentTQuantile(0.5, 7), 0.0);
    // One and two degrees of freedom have closed forms.
    for (double p : {0.005, 0.025, 0.1, 0.3}) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(smc::studentTQuantile(p, 1), std::tan(M_PI * (p - 0.5)), 1e-9);
        EXPECT_NEAR(smc::studentTQuantile(p, 2), (2 * p - 1) / std::sqrt(2 * p * (1 - p)), 1e-9);
    }
    for (double nu : {3.0, 4.0, 9.0, 30.0}) {
        SCOPED_TRACE(nu);
        EXPECT_NEAR(smc::studentTQuantile(0.025, nu), smctest::referenceTQuantile(0.025, nu), 1e-7);
    }
    // Known table values: t(0.025, 4) = -2.7764 and t(0.025, 1) = -12.706.
    EXPECT_NEAR(smc::studentTQuantile(0.025, 4), -2.7764, 1e-4);
    EXPECT_NEAR(smc::studentTQuantile(0.025, 1), -12.706, 1e-3);
    // Zero degrees of freedom have no t distribution and throw.
    EXPECT_THROW(smc::studentTQuantile(0.025, 0), std::domain_error);
}

TEST(MeanConfidenceTest, HalfWidths) {
    // 1..5: mean 3, s^2 = 2.5, e = 0.7071, t = 2.7764: 1.9632.
    const auto five = computed(false, {1, 2, 3, 4, 5}, 5);
    // The half-width is t(0.975, n - 1) · sqrt(s² / n).
    EXPECT_NEAR(five.meanConfidence(0.05), smctest::referenceTQuantile(0.975, 4) * std::sqrt(2.5 / 5), 1e-7);
    EXPECT_NEAR(five.meanConfidence(0.05), 1.9632, 1e-4);
    // Two values: one degree of freedom; runs without a value do not count.
    const auto two = computed(true, {1, 2}, 9);
    // For {1, 2} the variance is 0.5 with n = 2, so the half-width is 12.7062 · sqrt(0.5) /
    // sqrt(2) = 6.3531.
    EXPECT_NEAR(two.meanConfidence(0.05), 12.7062047 * std::sqrt(0.5) / std::sqrt(2.0), 1e-6);
    // Equal values: the rounded variance may fall below 0; the half-width is 0.
    const auto equal = computed(true, {0.1, 0.1, 0.1}, 3);
    EXPECT_EQ(equal.meanConfidence(0.05), 0.0);
    // A single value leaves zero degrees of freedom, so the half-width throws like the quantile
    // does.
    EXPECT_THROW(computed(true, {4}, 4).meanConfidence(0.05), std::domain_error);
}

// A sample of 12 runs with two empty buckets in the middle.
class LimitsTest : public testing::Test {
protected:
    // The values 0, 0, 1, 1, 1 fall in the bucket [0, 2) and the five 6s in [6, 8), giving buckets
    // {5, 0, 0, 5}. Two of the 12 runs carry no value.
    smc::SampleStatistics sample_ = computed(false, {0, 0, 1, 1, 1, 6, 6, 6, 6, 6}, 12, 0, 2.0);

    template <typename Write>
    smctest::Points points(Write write) const {
        bool wellFormed = false;
        // Each writer's output must parse cleanly before its points are compared.
        const auto p = parsePoints(written(write), &wellFormed);
        EXPECT_TRUE(wellFormed);
        return p;
    }
};

TEST_F(LimitsTest, PerBucketAndCumulativeLimits) {
    ASSERT_EQ(sample_.buckets, (std::vector<uint32_t>{5, 0, 0, 5}));
    ASSERT_EQ(sample_.bucketWidth, 2.0);
    const double q = 0.025;
    const auto lower = points([&](std::ostream& os) { sample_.writeProbabilityLowerLimits(os, 0.05); });
    const auto upper = points([&](std::ostream& os) { sample_.writeProbabilityUpperLimits(os, 0.05); });
    const auto densityLower = points([&](std::ostream& os) { sample_.writeDensityLowerLimits(os, 0.05); });
    const auto densityUpper = points([&](std::ostream& os) { sample_.writeDensityUpperLimits(os, 0.05); });
    ASSERT_EQ(lower.size(), 4u);
    ASSERT_EQ(upper.size(), 4u);
    ASSERT_EQ(densityLower.size(), 4u);
    ASSERT_EQ(densityUpper.size(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Bucket i is plotted at its left edge 2i.
        EXPECT_EQ(lower[i].first, 2.0 * i);
        EXPECT_NEAR(lower[i].second, smctest::referenceLower(sample_.buckets[i], 12, q), 1e-10);
        EXPECT_NEAR(upper[i].second, smctest::referenceUpper(sample_.buckets[i], 12, q), 1e-10);
        // The density limits are the probability limits divided by the bucket width 2.
        EXPECT_NEAR(densityLower[i].second, lower[i].second / 2, 1e-12);
        EXPECT_NEAR(densityUpper[i].second, upper[i].second / 2, 1e-12);
    }
    EXPECT_EQ(lower[1].second, 0.0);
    EXPECT_GT(upper[1].second, 0.0) << "an empty bucket keeps a positive upper limit";

    const auto cumLower = points([&](std::ostream& os) { sample_.writeCumulativeLowerLimits(os, 0.05); });
    const auto cumUpper = points([&](std::ostream& os) { sample_.writeCumulativeUpperLimits(os, 0.05); });
    // The cumulative limits have one point more than there are buckets: the count 0 at x = 0, then
    // the running totals at each bucket's right edge.
    const uint32_t c[5] = {0, 5, 5, 5, 10};
    ASSERT_EQ(cumLower.size(), 5u);
    ASSERT_EQ(cumUpper.size(), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cumUpper[i].first, 2.0 * i);
        EXPECT_NEAR(cumLower[i].second, smctest::referenceLower(c[i], 12, q), 1e-10);
        EXPECT_NEAR(cumUpper[i].second, smctest::referenceUpper(c[i], 12, q), 1e-10);
    }
    // Both are limits for 0 of 12, so the cumulative start and the empty bucket share one upper
    // value.
    EXPECT_EQ(cumUpper[0].second, upper[1].second) << "c_0 = 0 has the empty bucket's upper limit";
}

// Wilson score limits with continuity correction in the textbook form, with
// p = c / n (Newcombe's method 4).
double wilsonUpper(double c, double n, double z) {
    // At c = n the formula is not used, and the upper limit is 1.
    if (c == n) return 1;
    const double p = c / n;
    return (2 * n * p + z * z + 1 + z * std::sqrt(z * z + 2 - 1 / n + 4 * p * (n * (1 - p) - 1))) / (2 * (n + z * z));
}
double wilsonLower(double c, double n, double z) {
    // At c = 0 the formula is not used, and the lower limit is 0.
    if (c == 0) return 0;
    const double p = c / n;
    return (2 * n * p + z * z - 1 - z * std::sqrt(z * z - 2 - 1 / n + 4 * p * (n * (1 - p) + 1))) / (2 * (n + z * z));
}

TEST_F(LimitsTest, NormalAndWilsonBands) {
    const double z = 1.96;
    const auto normalUpper = points([&](std::ostream& os) { sample_.writeCumulativeNormalUpper(os, z); });
    const auto normalLower = points([&](std::ostream& os) { sample_.writeCumulativeNormalLower(os, z); });
    const auto wUpper = points([&](std::ostream& os) { sample_.writeCumulativeWilsonUpper(os, z); });
    const auto wLower = points([&](std::ostream& os) { sample_.writeCumulativeWilsonLower(os, z); });
    const double c[5] = {0, 5, 5, 5, 10};
    for (uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // For i = 1: p = 5/12 ≈ 0.4167 and half = 1.96 · sqrt(0.4167 · 0.5833 / 12) ≈ 0.2789.
        // Normal limits are clipped to [0, 1].
        const double p = c[i] / 12, half = z * std::sqrt(p * (1 - p) / 12);
        EXPECT_NEAR(normalUpper[i].second, std::min(p + half, 1.0), 1e-12);
        EXPECT_NEAR(normalLower[i].second, std::max(p - half, 0.0), 1e-12);
        EXPECT_NEAR(wUpper[i].second, wilsonUpper(c[i], 12, z), 1e-12);
        EXPECT_NEAR(wLower[i].second, wilsonLower(c[i], 12, z), 1e-12);
        EXPECT_LE(wLower[i].second, p);
        EXPECT_GE(wUpper[i].second, p);
    }
    // The first cumulative point at x = 0 has count 0, so the Wilson lower limit there is 0.
    EXPECT_EQ(wLower[0], std::pair(0.0, 0.0));
    // All runs in the buckets: the last upper limit is 1.
    const auto full = computed(false, {1, 2, 3}, 3);
    const auto fullUpper = points([&](std::ostream& os) { full.writeCumulativeWilsonUpper(os, z); });
    EXPECT_EQ(fullUpper.back().second, 1.0);
}

TEST_F(LimitsTest, ProbabilityBand) {
    // The leading 8 is the point count. Each bucket i gives (2i, 0) and (2i + 2, p_i + 0.5), with
    // p_i = count / 12: 5/12 + 0.5 ≈ 0.9167, and 0.5 for the empty buckets.
    EXPECT_EQ(written([&](std::ostream& os) { sample_.writeProbabilityBand(os, 0.5); }),
              "8 0 0 2 0.916666666666667 2 0 4 0.5 4 0 6 0.5 6 0 8 0.916666666666667");
}

TEST(MarginBandTest, CutAtTheUnitInterval) {
    // Cumulative 0, 0.25, 0.5, 0.75, 1 at 0, 1, 2, 3, 4.
    const auto s = computed(false, {0, 1, 2, 3}, 4, 4);
    ASSERT_EQ(s.bucketWidth, 1.0);
    // The leading 5 is the point count. It stays 5 in the clipped bands below, because a point
    // past the edge moves to the crossing instead of being added.
    EXPECT_EQ(written([&](std::ostream& os) { s.writeCumulativeSeries(os); }), "5 0 0 1 0.25 2 0.5 3 0.75 4 1");
    // +0.375: 0.375, 0.625, 0.875, then 1.125 crosses 1 half-way from x = 2.
    EXPECT_EQ(written([&](std::ostream& os) { s.writeCumulativeUpperBand(os, 0.375); }),
              "5 0 0.375 1 0.625 2 0.875 2.5 1 4 1");
    // -0.375: -0.375, -0.125 lie below; the last of them moves to x = 1.5.
    EXPECT_EQ(written([&](std::ostream& os) { s.writeCumulativeLowerBand(os, 0.375); }),
              "5 0 0 1.5 0 2 0.125 3 0.375 4 0.625");
    // Margins beyond the interval: every point on its edge.
    EXPECT_EQ(written([&](std::ostream& os) { s.writeCumulativeUpperBand(os, 1.5); }), "5 0 1 1 1 2 1 3 1 4 1");
    // A margin of 1.5 puts even the top value 1 below 0, so no crossing lies inside the range and
    // every point is clamped to 0 where it stands.
    EXPECT_EQ(written([&](std::ostream& os) { s.writeCumulativeLowerBand(os, 1.5); }), "5 0 0 1 0 2 0 3 0 4 0");
}

}  // namespace
