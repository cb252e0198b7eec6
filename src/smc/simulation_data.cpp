// Writing the simulation plot: one data line per run, the runs of a series
// in one hue that darkens run by run.
#include "smc/simulation_data.h"

#include <cstdio>

#include "smc/plot_colour.h"

namespace smc {

namespace {

// Writes one "D" line per run. The series name appears only on its first run, so it is named once.
// After it come the colour, the point count and the time/value pairs. The trailing backslash
// continues the plot statement.
void writeRunLine(std::ostream& os, const std::string& name, bool first, uint32_t colour,
                  const std::vector<PlotPoint>& points) {
    // Six hex digits plus the terminator; the mask keeps the colour within six digits.
    char hex[7];
    std::snprintf(hex, sizeof hex, "%06x", colour & 0xffffffu);
    os << "D '" << (first ? name : std::string()) << "' l 0x" << hex << ' ' << points.size();
    for (const PlotPoint& point : points) os << ' ' << point.time << ' ' << point.value;
    os << " \\\n";
}

}  // namespace

std::ostream& SimulationData::writePlot(std::ostream& os, const std::string& xLabel) const {
    if (series.empty() || series.front().runs.empty()) return os;
    // The title counts the runs of the first series only.
    os << "P 'Simulations (" << series.front().runs.size() << ")' '" << xLabel << "' 'value'\\\n";
    // Hues split the circle evenly: with 3 series they are 0, 120 and 240.
    const float hueStep = 360.0f / static_cast<float>(series.size());
    float hue = 0.0f;
    for (const PlotSeries& s : series) {
        // Brightness falls by 0.4 spread over the runs: with 4 runs the values are 1.0, 0.9, 0.8
        // and 0.7.
        const float valueStep = 0.4f / static_cast<float>(s.runs.size());
        float value = 1.0f;
        for (size_t j = 0; j < s.runs.size(); ++j) {
            writeRunLine(os, s.name, j == 0, runColour(hue, value), s.runs[j]);
            value -= valueStep;
        }
        hue += hueStep;
    }
    return os;
}

std::ostream& SimulationData::dump(std::ostream& os) const {
    for (const PlotSeries& s : series) {
        os << s.name << ":\n";
        for (size_t j = 0; j < s.runs.size(); ++j) {
            os << '[' << j << "]:";
            for (const PlotPoint& point : s.runs[j]) os << " (" << point.time << ',' << point.value << ')';
            os << '\n';
        }
    }
    return os;
}

// Any kind other than 0 or 1 takes the clock text.
std::string simulationAxisLabel(int32_t boundKind, const std::string& clockText) {
    if (boundKind == 0) return "steps";
    if (boundKind == 1) return "time";
    return clockText;
}

}  // namespace smc
