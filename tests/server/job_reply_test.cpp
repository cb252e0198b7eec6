// The verdict and result section of a query reply, for each kind of result a
// job can carry, as far as they follow from the job without a checker.
#include "server/job_reply.h"
#include "check/job.h"
#include "check/property_type.h"
#include "runtime/runtime_errors.h"
#include "server/wire.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Alpha sets the simulation interval of the last test: with no success in one run the upper bound
// is 1 - 0.05/2 = 0.975, and with one success the lower bound is 0.025.
constexpr double kAlpha = 0.05;
constexpr double kEpsilon = 0.01;

// The job holds only a property type and the constant expression 1, so its verdict and results
// come from the status and results each test sets afterwards.
base::ObjectRef<Job> jobOf(int32_t type) {
    PropertyEntry entry;
    entry.type = type;
    entry.expression = VESK::expression_t::makeInt(1);
    return base::ObjectRef<Job>(new Job(entry));
}

// Runs writeResultSection with the given message and the fixed alpha and epsilon and returns the
// written text.
std::string results(const AbstractJob& job, const std::string& message = "") {
    std::ostringstream out;
    writeResultSection(out, job, message, kAlpha, kEpsilon);
    return out.str();
}

TEST(JobReplyTest, VerdictLines) {
    const std::pair<int32_t, const char*> rows[] = {{JOB_SATISFIED, "ok\nT\n"},
                                                    {JOB_NOT_SATISFIED, "ok\nF\n"},
                                                    {JOB_MAYBE_SATISFIED, "ok\nM\n"},
                                                    {JOB_MAYBE_NOT_SATISFIED, "ok\nN\n"},
                                                    {JOB_ERROR, "ok\nE\n"}};
    // Every row uses the same property type, so only the status picks the letter written after
    // "ok".
    for (const auto& [status, text] : rows) {
        base::ObjectRef<Job> job = jobOf(PT_EXISTS_EVENTUALLY);
        job->setStatus(status);
        std::ostringstream out;
        writeVerdict(out, *job);
        EXPECT_EQ(out.str(), text);
    }
}

// A job that never reached a verdict writes nothing, not even "ok".
TEST(JobReplyTest, UnfinishedJobIsAnInternalError) {
    for (JobStatus status : {JOB_NOT_RUN, JOB_RUNNING}) {
        base::ObjectRef<Job> job = jobOf(PT_EXISTS_EVENTUALLY);
        job->setStatus(status);
        std::ostringstream out;
        // The Bug is thrown before any output, which is why the stream must still be empty
        // afterwards.
        EXPECT_THROW(writeVerdict(out, *job), Bug);
        EXPECT_EQ(out.str(), "");
    }
}

TEST(JobReplyTest, SymbolicResultsAreTheMessageAndAnEmptyPayload) {
    struct Row {
        int32_t type;
        const char* message;
        const char* expected;
    };
    // Each message line gets "M ", dots in it are doubled (2.5 becomes 2..5), and "\\\n" closes
    // it; an empty message writes no M line, and the empty payload is the lone ".\n".
    const Row rows[] = {
        {PT_EXISTS_EVENTUALLY, "", ".\n"},
        {PT_ALL_GLOBALLY, "", ".\n"},
        {PT_SUPREMUM, "sup{true}:\nx <= 3\n", "M sup{true}:\nx <= 3\n\\\n.\n"},
        {PT_INFIMUM, "inf{p}:\ny >= 2.5\n", "M inf{p}:\ny >= 2..5\n\\\n.\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(results(*jobOf(row.type), row.message), row.expected);
    }
}

TEST(JobReplyTest, EstimateWithoutStatisticsWritesTheClampedInterval) {
    base::ObjectRef<Job> job = jobOf(PT_PROB_DIAMOND_ESTIMATE);
    job->results.value = 0.5;
    // Bounds outside [0,1] are clamped: -0.02 and 1.25 give "R [0,1]".
    job->results.lowerBound = -0.02;
    job->results.upperBound = 1.25;
    EXPECT_EQ(results(*job, "Pr(<> ...) in [0,1]\nwith confidence 0.95.\n"),
              "M Pr(<> ......) in [0,1]\nwith confidence 0..95..\n\\\nR [0,1]\\\n.\n");
    job->results.lowerBound = 0.125;
    job->results.upperBound = 0.25;
    // The numbers follow the same dot doubling as messages, so 0.125 becomes 0..125.
    EXPECT_EQ(results(*job), "R [0..125,0..25]\\\n.\n");
    // A negative value (no estimate made) writes no interval.
    job->results.value = -1.0;
    EXPECT_EQ(results(*job), ".\n");
}

// Only estimates have an interval line in the plain case.
TEST(JobReplyTest, OtherStatisticalTypesWithoutStatistics) {
    for (int32_t type : {PT_PROB_BOX_TEST, PT_PROB_DIAMOND_TEST, PT_PROB_COMPARE, PT_EXPECTATION, PT_MITL}) {
        SCOPED_TRACE(type);
        base::ObjectRef<Job> job = jobOf(type);
        job->results.value = 0.5;
        job->results.lowerBound = 0.25;
        job->results.upperBound = 0.75;
        // Even with a value and both bounds set, these types write only the empty payload.
        EXPECT_EQ(results(*job), ".\n");
    }
}

TEST(JobReplyTest, ComparisonPlotFollowsWhenThereIsOne) {
    base::ObjectRef<Job> job = jobOf(PT_PROB_COMPARE);
    job->results.comparison.fill("time", {0.0, 0.5, 1.0}, 2.0);
    std::ostringstream plot;
    job->results.comparison.writeComparisonPlot(plot, 1.0);
    std::ostringstream escaped;
    // The expected text is the comparison plot after the same payload escaping the reply uses.
    server::writePayload(escaped, plot.str());
    ASSERT_FALSE(plot.str().empty());
    EXPECT_EQ(results(*job, "m"), "M m\\\n" + escaped.str());
    job->results.value = -1.0;
    // With value -1 and no message the plot is still written, so the comparison plot does not
    // depend on the value.
    EXPECT_EQ(results(*job, ""), escaped.str());
}

// Computes statistics over values for the given run count; the other arguments stay the same in
// every test.
smc::SampleStatistics sampleOf(const std::vector<double>& values, uint32_t runs) {
    smc::SampleStatistics statistics;
    statistics.compute(false, 0, 0.0, values, runs, "steps");
    return statistics;
}

// A box estimate writes its interval and an empty plot payload.
TEST(JobReplyTest, BoxEstimateWithStatistics) {
    base::ObjectRef<Job> job = jobOf(PT_PROB_BOX_ESTIMATE);
    job->results.values = sampleOf({1, 2, 2, 3}, 10);
    // The histogram must exist so that the empty payload below comes from the box type and not
    // from missing statistics.
    ASSERT_TRUE(job->results.values.hasHistogram());
    job->results.lowerBound = 0.1;
    job->results.upperBound = 1.5;
    // The upper bound 1.5 is clamped to 1 and 0.1 prints as 0..1; no plots follow.
    EXPECT_EQ(results(*job), "R [0..1,1]\\\n.\n");
}

TEST(JobReplyTest, DiamondEstimateWritesAllDistributionPlots) {
    base::ObjectRef<Job> job = jobOf(PT_PROB_DIAMOND_ESTIMATE);
    // The assignment returns the job's own member, so s refers to the statistics stored in the
    // job.
    const smc::SampleStatistics& s = job->results.values = sampleOf({1, 2, 2, 3}, 10);
    job->results.lowerBound = 0.2;
    job->results.upperBound = 0.6;
    // The expected payload is built by calling the same plot writers in the order the section must
    // use.
    std::ostringstream plots;
    s.writeDensityPlot(plots, kAlpha, kEpsilon);
    s.writeDensityConfidencePlot(plots, kAlpha, kEpsilon);
    s.writeProbabilityPlot(plots, kAlpha, kEpsilon);
    s.writeProbabilityConfidencePlot(plots, kAlpha, kEpsilon);
    s.writeCumulativePlot(plots, kAlpha, kEpsilon);
    s.writeCumulativeConfidencePlot(plots, kAlpha, kEpsilon);
    s.writeFrequencyHistogram(plots, kAlpha, kEpsilon);
    std::ostringstream payload;
    server::writePayload(payload, plots.str());
    EXPECT_EQ(results(*job), "R [0..2,0..6]\\\n" + payload.str());
}

// The other sampled types leave out the two confidence plots of the diamond estimate.
TEST(JobReplyTest, MitlWritesIntervalAndThePlainPlots) {
    base::ObjectRef<Job> job = jobOf(PT_MITL);
    const smc::SampleStatistics& s = job->results.values = sampleOf({4, 6}, 2);
    job->results.lowerBound = 0.5;
    job->results.upperBound = 0.75;
    std::ostringstream plots;
    s.writeDensityPlot(plots, kAlpha, kEpsilon);
    s.writeProbabilityPlot(plots, kAlpha, kEpsilon);
    s.writeCumulativePlot(plots, kAlpha, kEpsilon);
    s.writeCumulativeConfidencePlot(plots, kAlpha, kEpsilon);
    s.writeFrequencyHistogram(plots, kAlpha, kEpsilon);
    std::ostringstream payload;
    server::writePayload(payload, plots.str());
    EXPECT_EQ(results(*job), "R [0..5,0..75]\\\n" + payload.str());
}

// Keeps the text up to and including the first newline; with no newline, npos + 1 wraps to 0 and
// the result is empty.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

TEST(JobReplyTest, ExpectationLine) {
    base::ObjectRef<Job> job = jobOf(PT_EXPECTATION);
    // One displayed value: "~ value".
    job->results.values = sampleOf({5}, 1);
    job->results.value = 5;
    // A single value prints with "~" and no half-width.
    EXPECT_EQ(firstLine(results(*job)), "R ~ 5\\\n");
    // Values 4 and 6: mean 5, s = sqrt(2), half-width t(0.975, 1) * s / sqrt(2) = 12.7062.
    job->results.values = sampleOf({4, 6}, 2);
    // Here s / sqrt(2) is 1, so the half-width is just the t quantile; the two bytes before it are
    // the UTF-8 encoding of the plus-minus sign.
    EXPECT_EQ(firstLine(results(*job)), "R 5 \xc2\xb1 12..7062\\\n");
}

TEST(JobReplyTest, SimulationWritesTheAcceptanceIntervalAndThePlot) {
    base::ObjectRef<Job> job = jobOf(PT_SIMULATE_FILTERED);
    job->results.simulation.countsAccepting = true;
    job->results.simulation.acceptedRuns = 0;
    job->results.simulation.runsMade = 1;
    // No success in one run: [0, 1 - alpha/2].
    EXPECT_EQ(results(*job, "x"), "M x\\\nR [0,0..975]\\\n.\n");
    job->results.simulation.acceptedRuns = 1;
    // One accepted run out of one gives [0.025, 1].
    EXPECT_EQ(results(*job), "R [0..025,1]\\\n.\n");
    // Without counting there is no interval; with series there is the plot.
    job->results.simulation.countsAccepting = false;
    job->parameters.boundKind = 1;
    smc::PlotSeries series;
    series.name = "i";
    series.runs = {{{0.0, 1.0}, {2.5, 3.0}}};
    job->results.simulation.series.push_back(series);
    std::ostringstream plot;
    job->results.simulation.writePlot(plot, "time");
    ASSERT_FALSE(plot.str().empty());
    std::ostringstream payload;
    server::writePayload(payload, plot.str());
    // A fresh simulation job with no series and no counting writes only the empty payload.
    EXPECT_EQ(results(*jobOf(PT_SIMULATE)), ".\n");
    // With counting off there is no R line, so the reply is only the escaped plot.
    EXPECT_EQ(results(*job), payload.str());
}

TEST(JobReplyTest, NoTraceSection) {
    std::ostringstream out;
    writeNoTrace(out);
    // The trailing space before the newline is part of the expected text.
    EXPECT_EQ(out.str(), "-1 0 \n");
}

}  // namespace
