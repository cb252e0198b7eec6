// The seven distribution plots of a sample record and the comment lines that
// close each of them. Doubles are written with 15 significant digits in
// general notation (5 in the first two comment lines); the stream's own
// format is restored on the way out.
#include "smc/confidence_bounds.h"
#include "smc/sample_statistics.h"
#include "smc/stream_format.h"

namespace smc {

namespace {

constexpr std::streamsize kPlotPrecision = 15;
constexpr std::streamsize kCountPrecision = 5;

// Writes the plot header: P, then the quoted title, x label and y label. Like every line here it
// ends in a backslash and newline, so the plot continues on the next line.
void writeTitle(std::ostream& os, const char* title, const std::string& xLabel, const char* yLabel) {
    os << "P '" << title << "' '" << xLabel << "' '" << yLabel << "'\\\n";
}

// "D 'name' style colour " for a histogram style "b(width)".
void beginBarLine(std::ostream& os, const char* name, double width, const char* colour) {
    os << "D '" << name << "' b(" << width << ") " << colour << ' ';
}

// The argument closes the name's quote itself and carries the style and colour. For example,
// "cumulative' l 0x000000" gives D 'cumulative' l 0x000000 followed by a space.
void beginLine(std::ostream& os, const char* nameStyleColour) { os << "D '" << nameStyleColour << ' '; }

// Each data line and comment line ends this way, with a space, a backslash and a newline.
void endLine(std::ostream& os) { os << " \\\n"; }

}  // namespace

// Writes the literal 2 and then the end points (x, y0) and (x, y1) on one line, with no line end;
// the caller adds endLine. The plots draw it at the mean, from 0 up to their top.
std::ostream& writeAverageLine(std::ostream& os, double x, double y0, double y1) {
    return os << "2 " << x << ' ' << y0 << ' ' << x << ' ' << y1;
}

// Shared frame of every distribution plot: title, the plot's own data lines,
// the average line up to top, and the parameter comments.
template <typename DataLines>
static std::ostream& writeDistributionPlot(const SampleStatistics& s, std::ostream& os, const char* title,
                                           const char* yLabel, double alpha, double epsilon, DataLines dataLines,
                                           double top) {
    // The guard covers the dataLines call too, so every series number is written with 15 digits.
    // writeParameterComments installs its own guard with 5 digits.
    StreamFormatGuard guard(os, kPlotPrecision);
    writeTitle(os, title, s.label, yLabel);
    dataLines();
    os << "D 'average' pl 0x00DD00 ";
    // The mean is taken over the displayed values only, so it matches the "Mean of displayed
    // sample" comment line.
    writeAverageLine(os, s.sum / s.displayed(), 0.0, top);
    endLine(os);
    return s.writeParameterComments(os, alpha, epsilon);
}

std::ostream& SampleStatistics::writeDensityPlot(std::ostream& os, double alpha, double epsilon) const {
    // The height of the tallest bar on a density scale. For example, maxBucket 30, runs 100 and
    // width 0.5 give 30 / 100 / 0.5 = 0.6.
    const double top = static_cast<double>(maxBucket) / runs / bucketWidth;
    return writeDistributionPlot(
        *this, os, "Probability Density Distribution", "probability density", alpha, epsilon,
        [&] {
            beginBarLine(os, "density", bucketWidth, "0x0000FF");
            writeDensitySeries(os, 0.0);
            endLine(os);
        },
        top);
}

std::ostream& SampleStatistics::writeDensityConfidencePlot(std::ostream& os, double alpha, double epsilon) const {
    // The Clopper-Pearson upper bound grows with the success count. Taking it at maxBucket
    // therefore gives the highest upper-limit bar, so the average line reaches that bar's top.
    const double top = binomialUpperBound(maxBucket, runs, alpha) / bucketWidth;
    return writeDistributionPlot(
        *this, os, "Probability Density Confidence Intervals", "probability density", alpha, epsilon,
        [&] {
            beginBarLine(os, "upper limit", bucketWidth, "0xA0A0FF");
            writeDensityUpperLimits(os, alpha);
            endLine(os);
            beginBarLine(os, "lower limit", bucketWidth, "0x0000FF");
            writeDensityLowerLimits(os, alpha);
            endLine(os);
        },
        top);
}

std::ostream& SampleStatistics::writeProbabilityPlot(std::ostream& os, double alpha, double epsilon) const {
    // The tallest bar as a probability. For example, maxBucket 30 out of 100 runs gives 0.3.
    const double top = static_cast<double>(maxBucket) / runs;
    return writeDistributionPlot(
        *this, os, "Probability Distribution", "probability", alpha, epsilon,
        [&] {
            beginBarLine(os, "probability", bucketWidth, "0x0000FF");
            writeProbabilitySeries(os, 0.0);
            endLine(os);
        },
        top);
}

std::ostream& SampleStatistics::writeProbabilityConfidencePlot(std::ostream& os, double alpha, double epsilon) const {
    // As in the density confidence plot, but without dividing by the width.
    const double top = binomialUpperBound(maxBucket, runs, alpha);
    return writeDistributionPlot(
        *this, os, "Probability Confidence Intervals", "probability", alpha, epsilon,
        [&] {
            beginBarLine(os, "upper limit", bucketWidth, "0xA0A0FF");
            writeProbabilityUpperLimits(os, alpha);
            endLine(os);
            beginBarLine(os, "lower limit", bucketWidth, "0x0000FF");
            writeProbabilityLowerLimits(os, alpha);
            endLine(os);
        },
        top);
}

std::ostream& SampleStatistics::writeCumulativePlot(std::ostream& os, double alpha, double epsilon) const {
    // The cumulative curve ends at the share of runs that were displayed. For example, 100 runs
    // with 10 remaining give a top of 0.9.
    const double top = 1.0 - static_cast<double>(remaining) / runs;
    return writeDistributionPlot(
        *this, os, "Cumulative Probability Distribution", "probability", alpha, epsilon,
        [&] {
            beginLine(os, "cumulative' l 0x000000");
            writeCumulativeSeries(os);
            endLine(os);
        },
        top);
}

std::ostream& SampleStatistics::writeCumulativeConfidencePlot(std::ostream& os, double alpha, double epsilon) const {
    // The top is the same as in the plain cumulative plot; it is not raised to the upper-limit
    // line, which may lie above it.
    const double top = 1.0 - static_cast<double>(remaining) / runs;
    return writeDistributionPlot(
        *this, os, "Cumulative Probability Confidence Intervals", "probability", alpha, epsilon,
        [&] {
            beginLine(os, "upper limit' k 0x0000DD");
            writeCumulativeUpperLimits(os, alpha);
            endLine(os);
            beginLine(os, "cumulative probability' l 0x000000");
            writeCumulativeSeries(os);
            endLine(os);
            beginLine(os, "lower limit' k 0xDD0000");
            writeCumulativeLowerLimits(os, alpha);
            endLine(os);
        },
        top);
}

std::ostream& SampleStatistics::writeFrequencyHistogram(std::ostream& os, double alpha, double epsilon) const {
    return writeDistributionPlot(
        *this, os, "Frequency Histogram", "count", alpha, epsilon,
        [&] {
            beginBarLine(os, "count", bucketWidth, "0x0000FF");
            writeCountSeries(os);
            endLine(os);
        },
        static_cast<double>(maxBucket));
}

std::ostream& SampleStatistics::writeParameterComments(std::ostream& os, double alpha, double epsilon) const {
    // The first two lines use 5 significant digits; these are the parameter and run-count lines.
    StreamFormatGuard guard(os, kCountPrecision);
    const uint32_t n = displayed();
    // The parameter line and the mean's interval depend on alpha; with alpha 0 or below both are
    // left out.
    if (alpha > 0) {
        os << "C Parameters: \xCE\xB1=" << alpha << ", \xCE\xB5=" << epsilon << ", bucket width=" << bucketWidth
           << ", bucket count=" << bucketCount << " \\\n";
    }
    // For example, 200 runs with 50 remaining give 25%, so 75% are displayed.
    const double remainingPercent = static_cast<double>(remaining) / runs * 100;
    os << "C Runs: " << runs << " in total, " << n << " (" << 100 - remainingPercent << "%) displayed, " << remaining
       << " (" << remainingPercent << "%) remaining \\\n";
    // The span and mean lines switch back to 15 significant digits.
    guard.setGeneral(kPlotPrecision);
    os << "C Span of displayed sample: [" << min << ", " << max << "] \\\n";
    // The mean line needs at least two displayed values as well as a positive alpha. The level is
    // shown as 100 - 100 * alpha, so alpha 0.05 prints 95% CI.
    if (n >= 2 && alpha > 0) {
        os << "C Mean of displayed sample: " << sum / n << " \xC2\xB1 " << meanConfidence(alpha) << " ("
           << 100 - 100 * alpha << "% CI) \\\n";
    }
    return os;
}

}  // namespace smc
