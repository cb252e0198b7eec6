/*
 * Runs two bounded properties alternately on the same initial state and feeds each pair of run
 * judgements to one or more comparison buckets. It goes on until every bucket is decided or a stop
 * is requested. readProperties takes the bounds, clocks and predicates from the job at the start
 * of put. Before each run, runProperty switches the run bound and the predicate watched by the
 * query sink and the delay stage, and afterRun records where the bound clock stood. With several
 * buckets, each pair is judged again at every bucket's threshold, and the outcomes are stored as a
 * curve in the job's results.
 */
#include "smc/comparison_checker.h"

#include "pipeline/property_values.h"
#include "runtime/runtime_errors.h"
#include "smc/dynamic_instance_table.h"

namespace smc {

namespace {

constexpr double kEndTolerance = 2.220446049250313e-16;

// Kind 0 is steps, 1 is global time, and any other kind is a named clock. The clock expression is
// kept only for a named clock, so a global-time bound reads the "#time" clock.
RunBound boundOf(int32_t kind, int32_t value, const ExpressionRef& clock) {
    RunBound bound;
    bound.kind = kind == 0 ? RunBoundKind::Steps : kind == 1 ? RunBoundKind::GlobalTime : RunBoundKind::NamedClock;
    bound.value = value;
    if (bound.kind == RunBoundKind::NamedClock) bound.clock = clock;
    return bound;
}

}  // namespace

ProbaCompareChecker::ProbaCompareChecker() : ProbaCompareChecker(new ConcreteQuery()) {}

ProbaCompareChecker::ProbaCompareChecker(ConcreteQuery* query) : StatisticalFrame(true, query, true), query_(query) {
    // The query sink reports into the frame's flags, and runProperty reads those flags after each
    // run.
    query_->setOutputs(&getFlags().satisfied, &getFlags().predicateHit);
}

ProbaCompareChecker::~ProbaCompareChecker() = default;

ProbaCompareChecker* newProbaCompareChecker() { return new ProbaCompareChecker(); }

void ProbaCompareChecker::startRun(ConcreteState& run) {
    if (instances_) instances_->attach(run);
}

void ProbaCompareChecker::setProperty(const char* key, void* value) {
    namespace keys = pipeline::keys;
    // Keys are matched by pointer identity with the pipeline::keys constants. Every key, matched
    // or not, is also passed on to the frame.
    if (key == keys::kDeltaMinus) {
        parameters_.deltaMinus = pipeline::read<keys::kDeltaMinus>(value);
    } else if (key == keys::kDeltaPlus) {
        parameters_.deltaPlus = pipeline::read<keys::kDeltaPlus>(value);
    } else if (key == keys::kAlpha) {
        parameters_.alpha = pipeline::read<keys::kAlpha>(value);
    } else if (key == keys::kBeta) {
        parameters_.beta = pipeline::read<keys::kBeta>(value);
    } else if (key == keys::kRatioU0) {
        parameters_.u0 = pipeline::read<keys::kRatioU0>(value);
    } else if (key == keys::kRatioU1) {
        parameters_.u1 = pipeline::read<keys::kRatioU1>(value);
    } else if (key == keys::kHistoBars) {
        bucketCount_ = pipeline::read<keys::kHistoBars>(value);
    } else if (key == keys::kHistoWidth) {
        bucketWidth_ = pipeline::read<keys::kHistoWidth>(value);
    } else if (key == keys::kCmpParam) {
        perTimeBuckets_ = pipeline::read<keys::kCmpParam>(value);
    }
    StatisticalFrame::setProperty(key, value);
}

// The second bound clock is the last compiled part; the first is the part
// before it when both bounds name clocks, else the last one.
void ProbaCompareChecker::readProperties() {
    const StatisticalJob& job = *this->job();
    const QueryParameters& p = job.parameters;
    const size_t count = job.getExpressionCount();
    ExpressionRef secondClock;
    ExpressionRef firstClock;
    // Example: with both bounds on named clocks and four compiled expressions, the second clock is
    // expression 3 and the first is expression 2. The predicates are expressions 0 and 1 in every
    // case.
    if (p.secondBoundKind >= 2) secondClock = job.getLastExpression();
    if (p.boundKind >= 2) {
        if (p.secondBoundKind >= 2 && count < 2) throw Bug("Comparison without both bound clocks");
        firstClock = p.secondBoundKind >= 2 ? job.getExpression(count - 2) : job.getLastExpression();
    }
    first_ = {boundOf(p.boundKind, p.boundValue, firstClock), p.firstPathKind == kBoxOperator, job.getExpression(0)};
    second_ = {boundOf(p.secondBoundKind, p.secondBoundValue, secondClock), p.secondPathKind == kBoxOperator,
               job.getExpression(1)};
}

// The run bound set by runProperty is still in place here, so endClock_ is measured on the clock
// of the property just run.
void ProbaCompareChecker::afterRun(ConcreteState& run) { endClock_ = boundClockValue(getRunBound().clock.get(), run); }

bool ProbaCompareChecker::runProperty(const Property& property, const ConcreteState& initial, Judgement& judgement) {
    setRunBound(property.bound);
    query_->setProperty(pipeline::keys::kExpression, property.predicate.get());
    getDelay().setProperty(pipeline::keys::kExpression, property.predicate.get());
    const RunEnd end = runOnce(initial);
    ++runsMade_;
    // A fault or Zeno run ends the whole check, and the run is still counted.
    if (end == RunEnd::Fault || end == RunEnd::Zeno) return false;
    const RunFlags& flags = getFlags();
    // The property holds on a run when its predicate was hit before the run ended. Under a clock
    // bound, a hit found past the bound plus a small tolerance does not count. For a box property
    // the answer is negated, so a box run whose predicate was hit is judged as not held.
    bool outcome = flags.predicateHit && !flags.runEnded;
    if (outcome && property.bound.isClock() && property.bound.value + kEndTolerance < endClock_) outcome = false;
    judgement.held = outcome != property.box;
    judgement.end = endClock_;
    return true;
}

bool ProbaCompareChecker::put(ConcreteState* initial) {
    if (job() == nullptr) throw Bug("Comparison checker without a job");
    // Built first, so that invalid test parameters throw before any run.
    const ComparisonTest test(parameters_);
    readProperties();
    runsMade_ = 0;
    // A fresh instance table is made for each check, and startRun attaches it to each run.
    instances_ = std::make_unique<DynamicInstanceTable>(*system());
    const bool sameBounds = first_.bound.value == second_.bound.value &&
                            first_.bound.isClock() == second_.bound.isClock();
    const BucketLayout layout = comparisonBuckets(perTimeBuckets_, sameBounds, first_.bound.value, bucketWidth_,
                                                  bucketCount_);
    if (perTimeBuckets_ && sameBounds && bucketWidth_ <= 0.0 && bucketCount_ == 0) {
        bucketCount_ = static_cast<int32_t>(kDefaultComparisonBuckets);
    }
    std::vector<ComparisonBucket> buckets(layout.count, ComparisonBucket(test));
    while (!stopRequested()) {
        Judgement x1;
        Judgement x2;
        if (!runProperty(first_, *initial, x1) || !runProperty(second_, *initial, x2)) {
            return finishCheck(false, runsMade_);
        }
        bool undecided = false;
        double threshold = 0.0;
        for (ComparisonBucket& bucket : buckets) {
            // Bucket i is judged at threshold (i+1)*width: with bound 10 and width 2.5, the
            // thresholds are 2.5, 5, 7.5, 10 and 12.5. A single bucket uses the raw judgements.
            threshold += layout.width;
            bool p = x1.held;
            bool q = x2.held;
            if (buckets.size() > 1) {
                p = judgementAt(x1.held, first_.box, x1.end, threshold);
                q = judgementAt(x2.held, second_.box, x2.end, threshold);
            }
            // Decided buckets ignore further pairs, so the loop goes on until the slowest bucket
            // is decided.
            if (!bucket.addPair(test, p, q)) undecided = true;
        }
        if (!undecided) {
            if (buckets.size() > 1) writeCurve(buckets, layout.width);
            const ComparisonStatus last = buckets.back().status;
            // Only the last bucket, whose threshold is at or past the bound, gives the answer:
            // true when the first probability is equal or larger.
            return finishCheck(last == ComparisonStatus::Equal || last == ComparisonStatus::FirstMore, runsMade_);
        }
    }
    return finishCheck(false, runsMade_);
}

void ProbaCompareChecker::writeCurve(const std::vector<ComparisonBucket>& buckets, double width) {
    std::vector<double> outcomes;
    outcomes.reserve(buckets.size());
    for (const ComparisonBucket& bucket : buckets) outcomes.push_back(bucket.outcome());
    // The axis is labelled "time" for clock bounds and "steps" otherwise.
    job()->results.comparison.fill(first_.bound.isClock() ? "time" : "steps", std::move(outcomes), width);
}

}  // namespace smc
