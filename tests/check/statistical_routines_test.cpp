// The probability routine on compiled models, prepared as the model checker
// prepares a statistical query (search preparation, then the job), with the
// statistical defaults of the option set.
#include "check/statistical_routines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "base/exceptions.h"
#include "check/check_testing.h"
#include "check/job.h"
#include "runtime/system.h"

namespace {

using check_testing::automatonModel;

VerifierOptions statisticalDefaults() {
    VerifierOptions options;
    options.setStatisticalDefaults();
    return options;
}

// M1: P with clock x; A (invariant x <= 5) -> B guarded by x >= 3. B is
// reached at a time drawn uniformly from [3, 5] and never left.
const std::string kM1 = automatonModel("clock x;", "x <= 5", "x >= 3");

class ProbabilityRoutineTest : public check_testing::CheckedModelTest {
protected:
    // Prepares and checks the query on the loaded model; the job stays for inspection.
    CheckResult probability(const std::string& query) {
        job = base::ObjectRef<Job>(new Job(property(query)));
        checker->prepareSearch(ExtrapolationInfo(), false);
        checker->prepareJob(*job);
        clocks = checker->system()->getClockCount();
        const CheckResult result = checkProbability(*checker, *job);
        EXPECT_EQ(checker->system()->getClockCount(), clocks) << "\"#time\" removed after the check";
        EXPECT_EQ(checker->runningChecker(), nullptr);
        return result;
    }

    base::ObjectRef<Job> job;
    int32_t clocks = 0;
};

// A diamond formula that every run meets: 36 runs with alpha = epsilon = 0.05
// make [0.025^(1/36), 1] narrow enough; the samples are the times B was
// reached, all within [3, 5].
TEST_F(ProbabilityRoutineTest, EstimateOfAFormulaThatEveryRunMeets) {
    check(kM1, statisticalDefaults());
    const CheckResult result = probability("Pr[<=10](<> P.B)");
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.first, -1);
    EXPECT_EQ(checker->getMessage(), "(36 runs) ");
    EXPECT_EQ(job->results.value, 1.0);
    EXPECT_NEAR(job->results.lowerBound, std::pow(0.025, 1.0 / 36), 1e-12);
    EXPECT_EQ(job->results.upperBound, 1.0);
    const smc::SampleStatistics& values = job->results.values;
    EXPECT_EQ(values.label, "run duration in time");
    EXPECT_EQ(values.runs, 36u);
    EXPECT_EQ(values.remaining, 0u);
    EXPECT_GE(values.min, 3.0);
    EXPECT_LE(values.max, 5.0);
    std::ostringstream plot;
    values.writeDensityPlot(plot, 0.05, 0.05);
    EXPECT_EQ(plot.str().rfind("P 'Probability Density Distribution' 'run duration in time' 'probability density'", 0),
              0u);
    EXPECT_NE(plot.str().find("C Runs: 36 in total, 36 (100%) displayed, 0 (0%) remaining "), std::string::npos);
}

// A box formula that every run breaks: no run succeeds, so [0, 1 - 0.025^(1/36)].
TEST_F(ProbabilityRoutineTest, EstimateOfAFormulaThatEveryRunBreaks) {
    check(kM1, statisticalDefaults());
    EXPECT_TRUE(probability("Pr[<=10]([] P.A)").found);
    EXPECT_EQ(checker->getMessage(), "(36 runs) ");
    EXPECT_EQ(job->results.value, 0.0);
    EXPECT_EQ(job->results.lowerBound, 0.0);
    EXPECT_NEAR(job->results.upperBound, 1 - std::pow(0.025, 1.0 / 36), 1e-12);
}

// Wald's test with theta = 0.5 and delta = 0.01: runs that all succeed (or
// all fail) decide after the first n with n ln(49/51) <= ln(1/19).
TEST_F(ProbabilityRoutineTest, SequentialTestsDecideAfter74EqualRuns) {
    const struct {
        const char* query;
        bool found;
    } cases[] = {
        {"Pr[<=10](<> P.B) >= 0.5", true},
        {"Pr[<=2](<> P.B) >= 0.5", false},
        {"Pr[<=10]([] P.A) >= 0.5", false},
        {"Pr[<=2]([] P.A) >= 0.5", true},
    };
    check(kM1, statisticalDefaults());
    for (const auto& c : cases) {
        EXPECT_EQ(probability(c.query).found, c.found) << c.query;
        EXPECT_EQ(checker->getMessage(), "(74 runs) ") << c.query;
        EXPECT_EQ(job->results.value, 0.5) << "a test leaves the job's bound alone";
    }
}

// A test whose theta + delta leaves (0, 1) is refused by an exception, and
// the check's clean-up still takes "#time" away.
TEST_F(ProbabilityRoutineTest, InvalidTestParametersThrowAfterTheCleanUp) {
    check(kM1, statisticalDefaults());
    job = base::ObjectRef<Job>(new Job(property("Pr[<=10](<> P.B) >= 0.99")));
    checker->prepareSearch(ExtrapolationInfo(), false);
    checker->prepareJob(*job);
    const int32_t before = checker->system()->getClockCount();
    try {
        checkProbability(*checker, *job);
        ADD_FAILURE() << "no exception";
    } catch (const RuntimeException& e) {
        EXPECT_STREQ(e.what(), "Invalid theta+delta = 1");
    }
    EXPECT_EQ(checker->system()->getClockCount(), before);
    EXPECT_FALSE(checker->system()->hasTimeClock());
    EXPECT_EQ(checker->runningChecker(), nullptr);
}

// A committed location without edges: time cannot pass and nothing can be
// taken. The check ends at once with the verdict false and the time-lock
// report as its message, without a run count.
TEST_F(ProbabilityRoutineTest, TimeLockedModelEndsTheCheckWithItsReport) {
    check(
        "<nta><declaration>clock x;</declaration><template><name>T</name>"
        "<location id=\"a\"><name>A</name><committed/></location><init ref=\"a\"/></template>"
        "<system>P = T(); system P;</system></nta>",
        statisticalDefaults());
    EXPECT_FALSE(probability("Pr[<=10](<> x > 20)").found);
    EXPECT_EQ(checker->getMessage(), "State\n( P.A )\n[ x=0 #time=0 ]\n\nis time-locked.\n");
}

}  // namespace
