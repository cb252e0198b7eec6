// Plot records of sample records and comparison results: the worked density
// plot byte for byte, the frame of every distribution plot, the comment lines,
// the series and the restoring of the stream's format.
#include <gtest/gtest.h>

#include <stdexcept>

#include "smc/comparison_result.h"
#include "smc_testing.h"

using smc::SampleStatistics;
using smctest::computed;
using smctest::parsePoints;
using smctest::written;

namespace {

// getline drops each newline and yields no empty entry after a trailing one, so seven
// newline-terminated lines give seven entries.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The text between prefix and suffix of line, which must have both.
std::string between(const std::string& line, const std::string& prefix, const std::string& suffix) {
    // The checks are EXPECTs, so a mismatch is reported and the middle text is still returned for
    // the caller's own checks.
    EXPECT_EQ(line.substr(0, prefix.size()), prefix);
    EXPECT_GE(line.size(), prefix.size() + suffix.size());
    EXPECT_EQ(line.substr(line.size() - suffix.size()), suffix);
    return line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
}

// Each test gets a fresh sample of the values 0, 1, 2 and 4 over 4 runs; their sum is 7, so the
// mean is 1.75.
class DurationSample : public testing::Test {
protected:
    // Buckets of width 2 with counters 2, 1, 1.
    SampleStatistics sample_ = computed(true, {0, 1, 2, 4}, 4, 0, 0, "run duration in time");
};

// Density of a bucket is counter / runs / width: 2/4/2 = 0.25, 1/4/2 = 0.125 and 0.125. The
// average line rises at the mean 1.75 from 0 to the highest density, 0.25.
TEST_F(DurationSample, DensityPlotByteForByte) {
    const std::string text = written([&](std::ostream& os) { sample_.writeDensityPlot(os, 0.05, 0.05); });
    const std::vector<std::string> lines = linesOf(text);
    ASSERT_EQ(lines.size(), 7u);
    // Everything before the start of the last line is compared exactly; the mean line is checked
    // numerically below, since its half-width carries many digits.
    EXPECT_EQ(text.substr(0, text.find(lines[6])),
              "P 'Probability Density Distribution' 'run duration in time' 'probability density'\\\n"
              "D 'density' b(2) 0x0000FF 3 0 0.25 2 0.125 4 0.125 \\\n"
              "D 'average' pl 0x00DD00 2 1.75 0 1.75 0.25 \\\n"
              "C Parameters: \xCE\xB1=0.05, \xCE\xB5=0.05, bucket width=2, bucket count=3 \\\n"
              "C Runs: 4 in total, 4 (100%) displayed, 0 (0%) remaining \\\n"
              "C Span of displayed sample: [0, 4] \\\n");
    // Half-width: t(0.975, 3) * s / sqrt(4) with s^2 = (21 - 7^2/4) / 3.
    const std::string h = between(lines[6], "C Mean of displayed sample: 1.75 \xC2\xB1 ", " (95% CI) \\");
    // The sum of squares is 0+1+4+16 = 21 and the sum is 7, so s^2 = (21 - 12.25)/3 ≈ 2.917; the
    // division by 2 is sqrt(4).
    const double expected = smctest::referenceTQuantile(0.975, 3) * std::sqrt((21 - 49.0 / 4) / 3) / 2;
    EXPECT_NEAR(std::stod(h), expected, 1e-8);
    // More than 12 characters shows the half-width is not written at the stream's default
    // precision of six digits.
    EXPECT_GT(h.size(), 12u) << "15 significant digits: " << h;
}

// Each row names one plot writer through a member pointer, so the same frame checks run over every
// plot.
struct PlotCase {
    const char* name;
    // The two doubles are the ones printed as α and ε in the parameter comment.
    std::ostream& (SampleStatistics::*writer)(std::ostream&, double, double) const;
    const char* title;
    std::vector<std::string> dataPrefixes;
    // The cumulative writers give one more point than there are buckets: 0, 2, 4 and 6.
    uint32_t pointsPerLine;  // of the sample below: 3 buckets
};

// AverageLineTops refers to rows by position (0 density, 1 density confidence, 2 probability, 3
// probability confidence, 4 cumulative, 6 frequency), so reordering this table changes what those
// checks test.
const PlotCase kPlotCases[] = {
    {"density",
     &SampleStatistics::writeDensityPlot,
     "P 'Probability Density Distribution' 'run duration in time' 'probability density'\\",
     {"D 'density' b(2) 0x0000FF "},
     3},
    {"density confidence",
     &SampleStatistics::writeDensityConfidencePlot,
     "P 'Probability Density Confidence Intervals' 'run duration in time' 'probability density'\\",
     {"D 'upper limit' b(2) 0xA0A0FF ", "D 'lower limit' b(2) 0x0000FF "},
     3},
    {"probability",
     &SampleStatistics::writeProbabilityPlot,
     "P 'Probability Distribution' 'run duration in time' 'probability'\\",
     {"D 'probability' b(2) 0x0000FF "},
     3},
    {"probability confidence",
     &SampleStatistics::writeProbabilityConfidencePlot,
     "P 'Probability Confidence Intervals' 'run duration in time' 'probability'\\",
     {"D 'upper limit' b(2) 0xA0A0FF ", "D 'lower limit' b(2) 0x0000FF "},
     3},
    {"cumulative",
     &SampleStatistics::writeCumulativePlot,
     "P 'Cumulative Probability Distribution' 'run duration in time' 'probability'\\",
     {"D 'cumulative' l 0x000000 "},
     4},
    {"cumulative confidence",
     &SampleStatistics::writeCumulativeConfidencePlot,
     "P 'Cumulative Probability Confidence Intervals' 'run duration in time' 'probability'\\",
     {"D 'upper limit' k 0x0000DD ", "D 'cumulative probability' l 0x000000 ", "D 'lower limit' k 0xDD0000 "},
     4},
    {"frequency",
     &SampleStatistics::writeFrequencyHistogram,
     "P 'Frequency Histogram' 'run duration in time' 'count'\\",
     {"D 'count' b(2) 0x0000FF "},
     3},
};

// Every plot: title, its data lines with well-formed point lists, the
// average line, the four comment lines; the stream's format comes back.
TEST_F(DurationSample, EveryPlotHasItsFrame) {
    for (const PlotCase& c : kPlotCases) {
        SCOPED_TRACE(c.name);
        std::ostringstream os;
        // A fixed format with precision 3 is set beforehand so the checks after the call can see
        // that the writer puts them back.
        os << std::fixed;
        os.precision(3);
        (sample_.*c.writer)(os, 0.05, 0.05);
        EXPECT_EQ(os.precision(), 3);
        EXPECT_EQ(os.flags() & std::ios_base::floatfield, std::ios_base::fixed);
        const std::vector<std::string> lines = linesOf(os.str());
        // The expected lines are the title, each data line, the average line and the four comment
        // lines.
        ASSERT_EQ(lines.size(), 1 + c.dataPrefixes.size() + 1 + 4);
        EXPECT_EQ(lines[0], c.title);
        for (size_t k = 0; k < c.dataPrefixes.size(); ++k) {
            bool wellFormed = false;
            // between strips the data prefix and the trailing " \" so that only the point list
            // reaches parsePoints, which reports whether it parsed cleanly.
            const auto points = parsePoints(between(lines[1 + k], c.dataPrefixes[k], " \\"), &wellFormed);
            EXPECT_TRUE(wellFormed) << lines[1 + k];
            ASSERT_EQ(points.size(), c.pointsPerLine);
            // The x values are the bucket starts, 2 apart from 0.
            for (uint32_t i = 0; i < points.size(); ++i) EXPECT_EQ(points[i].first, 2.0 * i);
        }
        const auto average = parsePoints(between(lines[1 + c.dataPrefixes.size()], "D 'average' pl 0x00DD00 ", " \\"));
        ASSERT_EQ(average.size(), 2u);
        // The average line starts at (mean, 0) and rises vertically; its height depends on the
        // plot and is checked in AverageLineTops.
        EXPECT_EQ(average[0], std::pair(1.75, 0.0));
        EXPECT_EQ(average[1].first, 1.75);
        // The first of the last four lines must be the parameter comment.
        EXPECT_EQ(lines[lines.size() - 4].substr(0, 14), "C Parameters: ");
    }
}

TEST_F(DurationSample, AverageLineTops) {
    auto top = [&](const PlotCase& c) {
        const std::string text = written([&](std::ostream& os) { (sample_.*c.writer)(os, 0.05, 0.05); });
        const std::vector<std::string> lines = linesOf(text);
        // The top is the y value of the average line's second point.
        return parsePoints(between(lines[1 + c.dataPrefixes.size()], "D 'average' pl 0x00DD00 ", " \\"))[1].second;
    };
    // Density: 2/4/2 = 0.25. Probability: the largest share, 2/4. Cumulative: 1. Frequency: the
    // largest counter, 2. The confidence plots use the upper limit for 2 of 4; for density it is
    // divided by the width 2.
    EXPECT_DOUBLE_EQ(top(kPlotCases[0]), 2.0 / 4 / 2);
    EXPECT_NEAR(top(kPlotCases[1]), smctest::referenceUpper(2, 4, 0.025) / 2, 1e-10);
    EXPECT_DOUBLE_EQ(top(kPlotCases[2]), 0.5);
    EXPECT_NEAR(top(kPlotCases[3]), smctest::referenceUpper(2, 4, 0.025), 1e-10);
    EXPECT_DOUBLE_EQ(top(kPlotCases[4]), 1.0);
    EXPECT_DOUBLE_EQ(top(kPlotCases[6]), 2.0);
}

TEST(ParameterCommentsTest, RunsAndSpanLines) {
    // Runs 10, four values: 40% displayed; a remaining share lowers the cumulative top.
    const SampleStatistics partial = computed(false, {3, 5, 8, 13}, 10);
    const std::vector<std::string> lines = linesOf(
        written([&](std::ostream& os) { partial.writeParameterComments(os, 0.05, 0.01); }));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "C Parameters: \xCE\xB1=0.05, \xCE\xB5=0.01, bucket width=5, bucket count=3 \\");
    // 4 of 10 is 40% and the other 6 are 60%.
    EXPECT_EQ(lines[1], "C Runs: 10 in total, 4 (40%) displayed, 6 (60%) remaining \\");
    EXPECT_EQ(lines[2], "C Span of displayed sample: [3, 13] \\");
    // (3+5+8+13)/4 = 29/4 = 7.25.
    EXPECT_EQ(lines[3].substr(0, 36), "C Mean of displayed sample: 7.25 \xC2\xB1 ");
    const std::string cumulative = written([&](std::ostream& os) { partial.writeCumulativePlot(os, 0.05, 0.01); });
    // With 4 of 10 runs valued, the cumulative average line tops out at 0.4, not 1.
    EXPECT_NE(cumulative.find("D 'average' pl 0x00DD00 2 7.25 0 7.25 0.4 \\\n"), std::string::npos);

    // One value: no mean line; a third of the runs: five significant digits.
    const SampleStatistics single = computed(true, {2.5}, 3);
    // One of 3 runs is 33.333% at five significant digits; with a single value there is no mean
    // line, so only three lines appear.
    EXPECT_EQ(written([&](std::ostream& os) { single.writeParameterComments(os, 0.05, 0.05); }),
              "C Parameters: \xCE\xB1=0.05, \xCE\xB5=0.05, bucket width=2.2204e-16, bucket count=1 \\\n"
              "C Runs: 3 in total, 1 (33.333%) displayed, 2 (66.667%) remaining \\\n"
              "C Span of displayed sample: [2.5, 2.5] \\\n");
    // Without alpha neither the parameters nor the mean are written.
    const std::string noAlpha = written([&](std::ostream& os) { partial.writeParameterComments(os, 0, 0.05); });
    // An alpha of 0 suppresses both the parameter and the mean lines.
    EXPECT_EQ(noAlpha.find("C Parameters"), std::string::npos);
    EXPECT_EQ(noAlpha.find("C Mean"), std::string::npos);
}

// An alpha that the option set would refuse makes the bounds throw; the
// stream still gets its own format back.
TEST(ParameterCommentsTest, FormatRestoredWhenABoundThrows) {
    const SampleStatistics s = computed(true, {0, 1, 2, 4}, 4);
    std::ostringstream os;
    // A scientific format with precision 2 is set beforehand so that its restoration can be seen
    // even when the writer throws.
    os << std::scientific;
    os.precision(2);
    EXPECT_THROW(s.writeCumulativeConfidencePlot(os, 3.0, 0.05), std::domain_error);
    EXPECT_EQ(os.precision(), 2);
    EXPECT_EQ(os.flags() & std::ios_base::floatfield, std::ios_base::scientific);
}

TEST(SeriesTest, PointLists) {
    // With 4 values over 8 runs, every share is half what the 4-run fixture gives.
    const SampleStatistics s = computed(true, {0, 1, 2, 4}, 8);  // half the runs without a value
    auto text = [&](auto write) { return written(write); };
    // The leading 3 is the point count; density is counter / 8 / 2, so 2 gives 0.125 and 1 gives
    // 0.0625.
    EXPECT_EQ(text([&](std::ostream& os) { s.writeDensitySeries(os, 0.0); }), "3 0 0.125 2 0.0625 4 0.0625");
    // The second argument is added to each value and the result floors at 0: 0.125 - 0.1 = 0.025,
    // while 0.0625 - 0.1 gives 0.
    EXPECT_EQ(text([&](std::ostream& os) { s.writeDensitySeries(os, -0.1); }), "3 0 0.025 2 0 4 0");
    EXPECT_EQ(text([&](std::ostream& os) { s.writeProbabilitySeries(os, 0.0); }), "3 0 0.25 2 0.125 4 0.125");
    // Probability is also capped at 1: 0.25 + 0.8 gives 1, and 0.125 + 0.8 = 0.925.
    EXPECT_EQ(text([&](std::ostream& os) { s.writeProbabilitySeries(os, 0.8); }), "3 0 1 2 0.925 4 0.925");
    EXPECT_EQ(text([&](std::ostream& os) { s.writeProbabilitySeries(os, -0.2); }), "3 0 0.05 2 0 4 0");
    // The running share is 0, then 2/8, 3/8 and 4/8 at x = 0, 2, 4 and 6.
    EXPECT_EQ(text([&](std::ostream& os) { s.writeCumulativeSeries(os); }), "4 0 0 2 0.25 4 0.375 6 0.5");
    EXPECT_EQ(text([&](std::ostream& os) { s.writeCountSeries(os); }), "3 0 2 2 1 4 1");
    // Cumulative of two values out of ten runs ends at 0.2, one point past the buckets.
    const SampleStatistics few = computed(false, {1, 2}, 10);
    // Two values over 10 runs: 0 at 1, 1/10 at 2 and 2/10 at 3.
    EXPECT_EQ(text([&](std::ostream& os) { few.writeCumulativeSeries(os); }), "3 1 0 2 0.1 3 0.2");
    // The arguments are the x value and the low and high y, giving two points on a vertical line.
    EXPECT_EQ(smctest::written([](std::ostream& os) { smc::writeAverageLine(os, 1.5, 0, 2); }), "2 1.5 0 1.5 2");
}

TEST(ComparisonPlotTest, WorkedCase) {
    smc::ComparisonResult r;
    // A fresh result has no values and the default label "values".
    EXPECT_FALSE(r.hasValues());
    EXPECT_EQ(r.label, "values");
    // With three values and a step of 10, the points sit at x = 0, 10 and 20, and xMax = 3 × 10 =
    // 30.
    r.fill("steps", {0, 0.5, 1}, 10);
    EXPECT_EQ(r.count(), 3u);
    EXPECT_EQ(r.xMin, 0.0);
    EXPECT_EQ(r.xMax, 30.0);
    EXPECT_EQ(written([&](std::ostream& os) { r.writeComparisonPlot(os, 1.0); }),
              "P 'Probability comparison' 'steps' 'probability'\\\n"
              "D 'comparison' b 0xA0A0A0 3 0 0 10 0.5 20 1 \\\n"
              "C value 0.0 means less-than is true.\\\n"
              "C value 0.5 means probabilities are indistuinguishable.\\\n"
              "C value 1.0 means greater-than is true.\\\n");
    // The argument scales the y values: with 2.0, the values 0, 0.5 and 1 become 0, 1 and 2.
    EXPECT_NE(written([&](std::ostream& os) { r.writeComparisonPlot(os, 2.0); }).find("3 0 0 10 1 20 2 \\"),
              std::string::npos);
}

}  // namespace
