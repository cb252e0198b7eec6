// Stopping rules of the statistical checkers with the option defaults
// (alpha = beta = epsilon = 0.05, delta = 0.01, u0 = 0.9, u1 = 1.1): the
// estimation interval, the sequential probability ratio test and the tests of
// a comparison, fed with fixed run outcomes.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "base/exceptions.h"
#include "runtime/runtime_errors.h"
#include "smc/comparison_test.h"
#include "smc/proportion_estimate.h"
#include "smc/sequential_test.h"
#include "smc_testing.h"

using smc::ComparisonStatus;
using smc::TestDecision;

namespace {

constexpr double kAlpha = 0.05, kBeta = 0.05, kEpsilon = 0.05, kDelta = 0.01;

// The stream keeps its default six significant digits, so the expected strings such as
// "[0.902606,1]" depend on that formatting and not on the full double.
std::string interval(const smc::ProportionEstimate& e) {
    std::ostringstream os;
    os << '[' << e.lowerBound() << ',' << e.upperBound() << ']';
    return os.str();
}

// Runs the estimation on outcome(i) for run i = 0, 1, ... until it finishes.
smc::ProportionEstimate estimateUntilFinished(const std::function<bool(int)>& outcome) {
    smc::ProportionEstimate e(kAlpha, kEpsilon);
    // addRun answers true once the estimate is finished, so the loop body runs only for undecided
    // runs.
    for (int i = 0; !e.addRun(outcome(i)); ++i) {
        if (i > 100000) ADD_FAILURE() << "no end";
    }
    return e;
}

TEST(ProportionEstimateTest, AllOrNoRunsSuccessful) {
    const auto all = estimateUntilFinished([](int) { return true; });
    // Both extremes stop after 36 runs and their intervals mirror each other: 1 - 0.902606 is
    // 0.097394, the upper bound of the all-failing case.
    EXPECT_EQ(all.runs(), 36);
    EXPECT_EQ(all.successes(), 36);
    EXPECT_EQ(all.estimate(), 1.0);
    EXPECT_EQ(interval(all), "[0.902606,1]");

    const auto none = estimateUntilFinished([](int) { return false; });
    EXPECT_EQ(none.runs(), 36);
    EXPECT_EQ(none.estimate(), 0.0);
    EXPECT_EQ(interval(none), "[0,0.0973938]");
}

// The first n at which the reference interval is at most 2 epsilon wide.
int referenceStop(const std::function<bool(int)>& outcome) {
    // k counts the successes among the first n outcomes, outcome(0) to outcome(n - 1), as the
    // estimate sees them.
    uint32_t k = 0;
    for (uint32_t n = 1;; ++n) {
        k += outcome(n - 1) ? 1 : 0;
        // Each side of the reference interval takes half of kAlpha; with kEpsilon 0.05 the loop
        // stops at the first n whose width is at most 0.1, and it has no other exit.
        const double width = smctest::referenceUpper(k, n, kAlpha / 2) - smctest::referenceLower(k, n, kAlpha / 2);
        if (width <= 2 * kEpsilon) return static_cast<int>(n);
    }
}

TEST(ProportionEstimateTest, StopsWhereTheReferenceIntervalIsNarrowEnough) {
    const std::function<bool(int)> patterns[] = {
        [](int i) { return i % 20 != 7; },  // about 0.95
        [](int i) { return i % 10 == 0; },  // 0.1
    };
    for (const auto& outcome : patterns) {
        const auto e = estimateUntilFinished(outcome);
        // The estimate must stop at exactly the reference run count, and its own interval must
        // meet the same width bound there.
        EXPECT_EQ(e.runs(), referenceStop(outcome));
        EXPECT_LE(e.upperBound() - e.lowerBound(), 2 * kEpsilon);
    }
}

TEST(SequentialTestTest, AllSuccessfulAcceptsAfter74Runs) {
    // Threshold 0.5 gives the hypotheses 0.49 and 0.51; each success adds ln(0.49 / 0.51), about
    // -0.0400, to the sum, and the accept line ln(0.05 / 0.95) is about -2.944, reached at 2.944 /
    // 0.0400 = 73.6, so at run 74.
    smc::SequentialProbabilityTest test(0.5, kDelta, kDelta, kAlpha, kBeta);
    // 74 = the first n with n * ln(0.49 / 0.51) <= ln(0.05 / 0.95).
    EXPECT_EQ(std::ceil(std::log(0.05 / 0.95) / std::log(0.49 / 0.51)), 74);
    for (int n = 1; n < 74; ++n) ASSERT_EQ(test.addRun(true), TestDecision::Undecided) << n;
    EXPECT_EQ(test.addRun(true), TestDecision::Accepted);
    EXPECT_EQ(test.runs(), 74);
    // Once decided, addRun leaves both the decision and the run count unchanged.
    EXPECT_EQ(test.addRun(false), TestDecision::Accepted) << "a decided test stays decided";
    EXPECT_EQ(test.runs(), 74);
}

TEST(SequentialTestTest, AllFailingRejectsAfter74Runs) {
    smc::SequentialProbabilityTest test(0.5, kDelta, kDelta, kAlpha, kBeta);
    // n is only a loop counter; the run count is read from the test itself.
    int n = 0;
    while (test.addRun(false) == TestDecision::Undecided) ++n;
    EXPECT_EQ(test.decision(), TestDecision::Rejected);
    EXPECT_EQ(test.runs(), 74);
}

TEST(SequentialTestTest, AlternatingOutcomesAgainstALowThreshold) {
    // Half the runs succeed: far above 0.2, so the test accepts.
    smc::SequentialProbabilityTest test(0.2, kDelta, kDelta, kAlpha, kBeta);
    double sum = 0;
    for (int i = 0; test.decision() == TestDecision::Undecided; ++i) {
        test.addRun(i % 2 == 0);
        // A success adds about -0.1001 and a failure about +0.0250, so each success-failure pair
        // moves the sum by about -0.075 until it reaches acceptBelow.
        sum += i % 2 == 0 ? std::log(0.19 / 0.21) : std::log(0.81 / 0.79);
        EXPECT_NEAR(test.sum(), sum, 1e-12);
    }
    EXPECT_EQ(test.decision(), TestDecision::Accepted);
    EXPECT_LE(test.sum(), test.acceptBelow());
}

TEST(SequentialTestTest, RefusesThresholdsOutsideTheUnitInterval) {
    struct Case {
        double theta, deltaPlus;
        const char* message;
    };
    // The bounds must lie strictly inside the unit interval: 0.99 + 0.01 = 1 is refused, and so is
    // 0.0 - 0.01 = -0.01; a NaN threshold fails the upper check first, and the message prints the
    // computed bound.
    const Case cases[] = {
        {0.99, 0.01, "Invalid theta+delta = 1"},           {1.5, 0.01, "Invalid theta+delta = 1.51"},
        {0.005, 0.01, "Invalid theta-delta = -0.005"},     {0.0, 0.01, "Invalid theta-delta = -0.01"},
        {std::nan(""), 0.01, "Invalid theta+delta = nan"},
    };
    for (const Case& c : cases) {
        try {
            // The constructor alone must throw; a temporary that is built without an exception
            // records the case's message as a failure.
            smc::SequentialProbabilityTest(c.theta, kDelta, c.deltaPlus, kAlpha, kBeta);
            ADD_FAILURE() << c.message;
        } catch (const RuntimeException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

class ComparisonTestTest : public testing::Test {
protected:
    // The aggregate follows the field order of ComparisonParameters; RefusedParameters then
    // overrides deltaPlus, u0 and u1 by name.
    smc::ComparisonParameters defaults() const { return {kDelta, kDelta, kAlpha, kBeta, 0.9, 1.1}; }

    // Feeds the same pair until the bucket is decided; returns the number of pairs.
    int pairsUntilDecided(smc::ComparisonBucket& bucket, bool first, bool second) const {
        int pairs = 0;
        // addPair answers true for the pair that decides, so the count returned includes that
        // pair; past 100000 undecided pairs it gives -1.
        while (!bucket.addPair(test_, first, second)) {
            if (++pairs > 100000) return -1;
        }
        return pairs + 1;
    }

    smc::ComparisonTest test_{defaults()};
};

TEST_F(ComparisonTestTest, Constants) {
    EXPECT_DOUBLE_EQ(test_.agreeStep(), std::log(0.98 / 0.99));
    EXPECT_DOUBLE_EQ(test_.disagreeStep(), std::log(0.02 / 0.01));
    EXPECT_NEAR(test_.slope(), 0.4987, 1e-4);
    const smc::ComparisonBucket bucket(test_);
    // ln 19 / ln(1.1 / 0.9) is about 2.944 / 0.2007 = 14.67, and the lower line is its negative.
    EXPECT_DOUBLE_EQ(bucket.upperLine, std::log(0.95 / 0.05) / std::log(1.1 / 0.9));
    EXPECT_DOUBLE_EQ(bucket.lowerLine, -bucket.upperLine);
}

TEST_F(ComparisonTestTest, AlwaysAgreeingPairsAreEqualAfter291) {
    smc::ComparisonBucket bucket(test_);
    EXPECT_EQ(pairsUntilDecided(bucket, true, true), 291);
    EXPECT_EQ(bucket.status, ComparisonStatus::Equal);
    EXPECT_EQ(bucket.agreements, 291);
    // An Equal bucket reports 0.5, halfway between FirstLess at 0.0 and FirstMore at 1.0.
    EXPECT_EQ(bucket.outcome(), 0.5);
    smc::ComparisonBucket neither(test_);
    EXPECT_EQ(pairsUntilDecided(neither, false, false), 291);
}

// Only the first holds: 30 pairs, that is 60 runs, decide "more likely".
TEST_F(ComparisonTestTest, OneSidedPairsDecideAfter30) {
    smc::ComparisonBucket more(test_);
    EXPECT_EQ(pairsUntilDecided(more, true, false), 30);
    EXPECT_EQ(more.status, ComparisonStatus::FirstMore);
    EXPECT_EQ(more.firstOnly, 30);
    EXPECT_EQ(more.disagreements, 30);
    EXPECT_EQ(more.outcome(), 1.0);
    // A decided bucket keeps answering true and counts no further disagreement.
    EXPECT_TRUE(more.addPair(test_, false, true)) << "a decided bucket stays decided";
    EXPECT_EQ(more.disagreements, 30);

    smc::ComparisonBucket less(test_);
    EXPECT_EQ(pairsUntilDecided(less, false, true), 30);
    EXPECT_EQ(less.status, ComparisonStatus::FirstLess);
    EXPECT_EQ(less.outcome(), 0.0);
}

TEST_F(ComparisonTestTest, AgreementTestGivesWayToTheRatioTest) {
    smc::ComparisonBucket bucket(test_);
    // Five differing pairs raise the agreement sum past B = ln 19 (5 ln 2 > 2.944).
    for (int i = 0; i < 5; ++i) bucket.addPair(test_, i % 2 == 0, i % 2 != 0);
    EXPECT_EQ(bucket.status, ComparisonStatus::RatioOnly);
    // outcome() throws Bug while the bucket is in RatioOnly and also while it is still undecided,
    // as the last check shows.
    EXPECT_THROW(bucket.outcome(), Bug);
    // Agreeing pairs no longer move anything but the agreement count.
    const double sum = bucket.agreementSum;
    for (int i = 0; i < 1000; ++i) EXPECT_FALSE(bucket.addPair(test_, true, true));
    EXPECT_EQ(bucket.agreementSum, sum);
    EXPECT_EQ(bucket.status, ComparisonStatus::RatioOnly);
    EXPECT_THROW(smc::ComparisonBucket(test_).outcome(), Bug);
}

TEST_F(ComparisonTestTest, RefusedParameters) {
    struct Case {
        double deltaPlus, u0, u1;
        const char* message;
    };
    const Case cases[] = {
        {0.0, 0.9, 1.1, "Invalid theta+delta = 1"},
        {0.995, 0.9, 1.1, "Invalid theta-delta = -0.005"},
        {0.01, 0.0, -1.0, "u0 must be > 0"},
        {0.01, 0.9, 0.0, "u1 must be > 0"},
        {0.01, 1.1, 0.9, "u0 and u1 must respect u0 < u1"},
        {0.01, 1.0, 1.0, "u0 and u1 must respect u0 < u1"},
    };
    for (const Case& c : cases) {
        smc::ComparisonParameters p = defaults();
        p.deltaPlus = c.deltaPlus;
        p.u0 = c.u0;
        p.u1 = c.u1;
        try {
            smc::ComparisonTest test(p);
            ADD_FAILURE() << c.message;
        } catch (const RuntimeException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(ComparisonBucketsTest, Layouts) {
    struct Case {
        bool perTime, same;
        int32_t bound;
        double width;
        int32_t count;
        uint32_t buckets;
        double bucketWidth;
    };
    const Case cases[] = {
        {false, true, 100, 10, 0, 1, 0}, {true, false, 100, 10, 0, 1, 0},   {true, true, 100, 10, 0, 11, 10},
        {true, true, 100, 30, 0, 4, 30}, {true, true, 100, 0, 0, 200, 0.5}, {true, true, 100, 0, 8, 8, 12.5},
        {true, true, 5, 10, 0, 1, 10},
    };
    for (const Case& c : cases) {
        const smc::BucketLayout layout = smc::comparisonBuckets(c.perTime, c.same, c.bound, c.width, c.count);
        EXPECT_EQ(layout.count, c.buckets);
        EXPECT_EQ(layout.width, c.bucketWidth);
    }
    // A width far below the bound is stretched; the last threshold still passes the bound.
    const smc::BucketLayout fine = smc::comparisonBuckets(true, true, 1000000, 1e-9, 0);
    EXPECT_EQ(fine.count, smc::kMaxBucketCount);
    EXPECT_GE(fine.count * fine.width, 1000000);
    // A requested count far above the limit is capped at kMaxBucketCount as well.
    EXPECT_EQ(smc::comparisonBuckets(true, true, 100, 0, 2147483647).count, smc::kMaxBucketCount);
}

TEST(ComparisonBucketsTest, JudgementAtAThreshold) {
    EXPECT_TRUE(smc::judgementAt(true, false, 3.0, 3.0));   // reached by the threshold
    EXPECT_FALSE(smc::judgementAt(true, false, 3.5, 3.0));  // reached after it
    EXPECT_TRUE(smc::judgementAt(true, true, 3.5, 3.0));    // box: lasted past the threshold
    EXPECT_FALSE(smc::judgementAt(true, true, 2.5, 3.0));
    EXPECT_FALSE(smc::judgementAt(false, false, 1.0, 3.0));
}

}  // namespace
