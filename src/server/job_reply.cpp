/*
 * Writes the verdict and result sections of a query reply from a finished job. writeResultSection
 * picks one of three writers by the job's property type and its statistics: simulations, jobs with
 * a histogram, or the rest. Each writer gathers its result lines and plot records into a local
 * string stream. It then hands them to the server's escaping or payload writers, so every reply
 * ends with exactly one payload, even when it is empty. Probability intervals are clamped to [0,
 * 1] except the binomial bounds of simulations, which are written as computed.
 */
#include "server/job_reply.h"

#include "check/property_type.h"
#include "server/wire.h"
#include "smc/confidence_bounds.h"

#include <algorithm>
#include <ostream>
#include <sstream>

namespace {

constexpr const char* kPlusMinus = "\xc2\xb1";

double clampProbability(double p) { return std::clamp(p, 0.0, 1.0); }

// An empty message writes nothing at all, not even the "M " prefix, so the client sees no message
// line.
void writeMessageLine(std::ostream& out, const std::string& message) {
    if (message.empty()) return;
    out << "M ";
    server::writeEscaped(out, message);
    out << "\\\n";
}

// "R [lower,upper]\\\n" with both bounds clamped to [0, 1], not escaped.
std::string intervalLine(double lower, double upper) {
    // Example: lower -0.02 and upper 1.3 give "R [0,1]\\\n", because both bounds are clamped
    // first.
    std::ostringstream line;
    line << "R [" << clampProbability(lower) << ',' << clampProbability(upper) << "]\\\n";
    return line.str();
}

std::string expectationLine(const AbstractJob& job, double alpha) {
    std::ostringstream line;
    line << "R ";
    // With a single displayed value no spread can be given, so "R ~ value" is written. Otherwise
    // the half-width comes from meanConfidence at alpha.
    if (job.results.values.displayed() == 1) {
        line << "~ " << job.results.value;
    } else {
        line << job.results.value << ' ' << kPlusMinus << ' ' << job.results.values.meanConfidence(alpha);
    }
    line << "\\\n";
    return line.str();
}

void writeComparison(std::ostream& plots, const AbstractJob& job) {
    if (job.results.comparison.hasValues()) job.results.comparison.writeComparisonPlot(plots, 1.0);
}

void writeDistributionPlots(std::ostream& plots, const AbstractJob& job, double alpha, double epsilon) {
    const smc::SampleStatistics& values = job.results.values;
    // Diamond estimates get the confidence companions of the density and probability plots; the
    // cumulative confidence plot is written for every type that reaches here.
    const bool diamond = job.getType() == PT_PROB_DIAMOND_ESTIMATE;
    values.writeDensityPlot(plots, alpha, epsilon);
    if (diamond) values.writeDensityConfidencePlot(plots, alpha, epsilon);
    values.writeProbabilityPlot(plots, alpha, epsilon);
    if (diamond) values.writeProbabilityConfidencePlot(plots, alpha, epsilon);
    values.writeCumulativePlot(plots, alpha, epsilon);
    values.writeCumulativeConfidencePlot(plots, alpha, epsilon);
    values.writeFrequencyHistogram(plots, alpha, epsilon);
}

bool isEstimate(int32_t type) { return type == PT_PROB_BOX_ESTIMATE || type == PT_PROB_DIAMOND_ESTIMATE; }

void writeSimulationResults(std::ostream& out, const AbstractJob& job, double alpha) {
    const smc::SimulationData& simulation = job.results.simulation;
    std::ostringstream payload;
    // Only simulations that count accepting runs get an interval: the binomial bounds of
    // acceptedRuns out of runsMade at alpha.
    if (simulation.countsAccepting) {
        payload << "R [" << smc::binomialLowerBound(simulation.acceptedRuns, simulation.runsMade, alpha) << ','
                << smc::binomialUpperBound(simulation.acceptedRuns, simulation.runsMade, alpha) << "]\\\n";
    }
    // A job without expressions has no last source expression to render, so the axis label is
    // built from an empty clock text.
    const std::string clockText = job.getExpressionCount() == 0 ? std::string()
                                                                : job.getLastSourceExpression().render(false);
    simulation.writePlot(payload, smc::simulationAxisLabel(job.parameters.boundKind, clockText));
    server::writePayload(out, payload.str());
}

void writeStatisticsResults(std::ostream& out, const AbstractJob& job, double alpha, double epsilon) {
    const int32_t type = job.getType();
    // Estimates and MITL jobs carry their interval in lowerBound and upperBound; expectations
    // write their own line below instead.
    if (isEstimate(type) || type == PT_MITL) {
        server::writeEscaped(out, intervalLine(job.results.lowerBound, job.results.upperBound));
    }
    if (type == PT_EXPECTATION) server::writeEscaped(out, expectationLine(job, alpha));
    std::ostringstream plots;
    // Box estimates skip the distribution plots but still get the comparison plot, if it has
    // values.
    if (type != PT_PROB_BOX_ESTIMATE) writeDistributionPlots(plots, job, alpha, epsilon);
    writeComparison(plots, job);
    server::writePayload(out, plots.str());
}

void writePlainResults(std::ostream& out, const AbstractJob& job) {
    std::ostringstream payload;
    // A negative value leaves out the interval line even for an estimate, so the payload may hold
    // only the comparison plot or nothing.
    if (job.results.value >= 0.0 && isEstimate(job.getType())) {
        payload << intervalLine(job.results.lowerBound, job.results.upperBound);
    }
    writeComparison(payload, job);
    server::writePayload(out, payload.str());
}

}  // namespace

void writeVerdict(std::ostream& out, const AbstractJob& job) {
    const char letter = statusLetter(job.getStatus());
    out << "ok\n" << letter << '\n';
}

void writeResultSection(std::ostream& out, const AbstractJob& job, const std::string& message, double alpha,
                        double epsilon) {
    writeMessageLine(out, message);
    const int32_t type = job.getType();
    // Simulations are tested first, so their statistics are never written as histograms, even when
    // values has one.
    if (type == PT_SIMULATE || type == PT_SIMULATE_FILTERED) {
        writeSimulationResults(out, job, alpha);
    } else if (job.results.values.hasHistogram()) {
        writeStatisticsResults(out, job, alpha, epsilon);
    } else {
        writePlainResults(out, job);
    }
}

void writeNoTrace(std::ostream& out) { out << "-1 0 \n"; }
