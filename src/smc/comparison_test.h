// The sequential tests of a comparison of two probabilities, one pair of run
// judgements (P of the first property, Q of the second) at a time.
//
// Per bucket two tests run on the pairs:
// - the agreement test, a ratio test between "the judgements agree with
//   probability p0 = 1 - deltaPlus" and "with p1 = p0 - deltaMinus": a pair
//   adds a = ln(p1/p0) when P = Q and b = ln((1-p1)/(1-p0)) otherwise; at
//   A = ln(beta/(1-alpha)) the probabilities are taken as equal, at
//   B = ln((1-beta)/alpha) the agreement test is dropped;
// - the ratio test on the disagreeing pairs, between "the first is at most u0
//   times as likely" and "at least u1 times as likely": with D = ln u1 - ln u0
//   the lines start at A/D and B/D and move by slope = ln((1+u1)/(1+u0))/D per
//   disagreeing pair; firstOnly (pairs where only P held) at or below the lower
//   line decides "less likely", at or above the upper line "more likely".
// With the option defaults (alpha = beta = 0.05, delta = 0.01, u0 = 0.9,
// u1 = 1.1), pairs that always agree decide "equal" after 291 pairs, and pairs
// where only the first holds decide "more likely" after 30 pairs (60 runs).
#pragma once

#include <cstdint>

namespace smc {

struct ComparisonParameters {
    double deltaMinus = 0.01;
    double deltaPlus = 0.01;
    double alpha = 0.001;
    double beta = 0.001;
    double u0 = 0.9;
    double u1 = 1.1;
};

enum class ComparisonStatus : int32_t {
    Undecided = 0,
    RatioOnly = 1,  // the agreement test rejected equality; the ratio test goes on
    Equal = 2,
    FirstMore = 3,  // the first property is more likely
    FirstLess = 4,  // the first property is less likely
};

// The constants of both tests, computed once per check.
class ComparisonTest {
public:
    // Throws RuntimeException, checked in this order: "Invalid theta+delta = %g"
    // (p0), "Invalid theta-delta = %g" (p1), "u0 must be > 0", "u1 must be > 0",
    // "u0 and u1 must respect u0 < u1".
    explicit ComparisonTest(const ComparisonParameters& parameters);

    double agreeStep() const { return agreeStep_; }        // a
    double disagreeStep() const { return disagreeStep_; }  // b
    double acceptBelow() const { return acceptBelow_; }    // A
    double rejectAbove() const { return rejectAbove_; }    // B
    double ratioSpan() const { return ratioSpan_; }        // D
    double slope() const { return slope_; }

private:
    double agreeStep_;
    double disagreeStep_;
    double acceptBelow_;
    double rejectAbove_;
    double ratioSpan_;
    double slope_;
};

struct ComparisonBucket {
    explicit ComparisonBucket(const ComparisonTest& test)
        : lowerLine(test.acceptBelow() / test.ratioSpan()), upperLine(test.rejectAbove() / test.ratioSpan()) {}

    // Weighs one pair; a decided bucket ignores it. Returns true when the
    // bucket is decided afterwards.
    bool addPair(const ComparisonTest& test, bool first, bool second);
    bool decided() const { return status >= ComparisonStatus::Equal; }
    // The plotted outcome: 1 more likely, 0 less likely, 0.5 equal. Bug when
    // the bucket is not decided.
    double outcome() const;

    int32_t disagreements = 0;
    int32_t firstOnly = 0;
    int32_t agreements = 0;
    double lowerLine;
    double upperLine;
    double agreementSum = 0.0;
    ComparisonStatus status = ComparisonStatus::Undecided;
};

// Judgement of one run at a bucket's threshold: a run that held counts at
// threshold r when it ended by r (diamond) or lasted until r (box).
inline bool judgementAt(bool held, bool box, double end, double threshold) {
    return held && (box ? end >= threshold : end <= threshold);
}

// The buckets of a comparison: several only when asked for (perTimeBuckets)
// and both bounds are equal and of the same sort; then a positive requested
// width w gives floor(bound / w) + 1 buckets of width w, otherwise the
// requested count (200 when 0) splits the bound. Otherwise one bucket of
// width 0. Bounds below 0 count as 0; at most kMaxBucketCount buckets, a
// finer width is stretched.
constexpr uint32_t kDefaultComparisonBuckets = 200;
struct BucketLayout {
    uint32_t count = 1;
    double width = 0.0;
};
BucketLayout comparisonBuckets(bool perTimeBuckets, bool sameBounds, int32_t bound, double requestedWidth,
                               int32_t requestedCount);

}  // namespace smc
