// ProbaCompareChecker: the checker of comparisons of two probabilities
// (Pr[b1](path1) >= Pr[b2](path2)). It simulates the two properties in pairs
// of runs, one run of each per cycle, and feeds the pairs of judgements to
// the sequential tests of comparison_test.h: an agreement test and, on the
// pairs that differ, a ratio test between u0 and u1. When both bounds are
// alike and the option asks for it, the same pairs are judged at a series of
// intermediate thresholds (buckets), which gives a comparison curve.
//
// Built on the statistical frame with a ConcreteQuery end sink; the delay
// stage watches the predicate of the property being run. The bound, its
// clock and the predicate are switched before every run.
//
// Representation: the frame's stages and flags; the test options from the
// keys; the two properties read from the job at the start of put (bound,
// bound clock, box flag, predicate); the bound clock's value at the end of
// the last run (afterRun).
#pragma once

#include "smc/comparison_test.h"
#include "smc/concrete_sinks.h"
#include "smc/statistical_frame.h"

#include <cstdint>
#include <memory>
#include <vector>

class ConcreteState;

namespace smc {

class DynamicInstanceTable;

class ProbaCompareChecker : public StatisticalFrame {
public:
    static constexpr int32_t kBoxOperator = 75;

    ProbaCompareChecker();
    ~ProbaCompareChecker() override;

    // DELTAMINUS, DELTAPLUS, ALPHA, BETA, RATIO_U0, RATIO_U1, HISTOBARS,
    // HISTOWIDTH, CMPPARAM, then the frame's keys.
    void setProperty(const char* key, void* value) override;
    // Throws RuntimeException for invalid test parameters before any run.
    bool put(ConcreteState* initial) override;

    int64_t getRunsMade() const { return runsMade_; }

protected:
    void startRun(ConcreteState& run) override;
    void afterRun(ConcreteState& run) override;

private:
    struct Property {
        RunBound bound;
        bool box = false;
        ExpressionRef predicate;
    };
    // The judgement of one run and the bound clock's value at its end.
    struct Judgement {
        bool held = false;
        double end = 0.0;
    };

    explicit ProbaCompareChecker(ConcreteQuery* query);
    void readProperties();
    // False when a fault or a Zeno run ended the check.
    bool runProperty(const Property& property, const ConcreteState& initial, Judgement& judgement);
    void writeCurve(const std::vector<ComparisonBucket>& buckets, double width);

    ConcreteQuery* query_;
    std::unique_ptr<DynamicInstanceTable> instances_;  // per put
    ComparisonParameters parameters_;
    bool perTimeBuckets_ = false;
    double bucketWidth_ = 0.0;
    int32_t bucketCount_ = 0;
    Property first_;
    Property second_;
    double endClock_ = 0.0;
    int64_t runsMade_ = 0;
};

ProbaCompareChecker* newProbaCompareChecker();

}  // namespace smc
