// The outcome of a comparison of two probabilities, bucket by bucket.
//
// Representation: one value per bucket of width bucketWidth starting at xMin
// (0): 0.0 when the less-than side holds, 0.5 when the two probabilities
// cannot be told apart, 1.0 when the greater-than side holds; xMax is
// count * bucketWidth. An empty record (no values) has nothing to plot.
//
// Owner: every job embeds one record; the comparison checker fills it once,
// the reply writer reads it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace smc {

struct ComparisonResult {
    std::string label = "values";
    std::vector<double> values;
    double xMin = 0.0;
    double xMax = 0.0;
    double bucketWidth = 0.0;

    uint32_t count() const { return static_cast<uint32_t>(values.size()); }
    bool hasValues() const { return !values.empty(); }

    // Takes the outcomes of count buckets of the given width starting at 0.
    void fill(const std::string& axisLabel, std::vector<double> outcomes, double width);

    // The comparison plot, in the stream's current format, values * scale.
    std::ostream& writeComparisonPlot(std::ostream& os, double scale) const;
};

}  // namespace smc
