/*
 * Stores the comparison outcome of each bucket and writes the outcomes as plot text.
 */
#include "smc/comparison_result.h"

#include <utility>

namespace smc {

void ComparisonResult::fill(const std::string& axisLabel, std::vector<double> outcomes, double width) {
    label = axisLabel;
    values = std::move(outcomes);
    bucketWidth = width;
    xMin = 0.0;
    // Example: five buckets of width 2.5 give an xMax of 12.5.
    xMax = count() * width;
}

std::ostream& ComparisonResult::writeComparisonPlot(std::ostream& os, double scale) const {
    os << "P 'Probability comparison' '" << label << "' 'probability'\\\n";
    os << "D 'comparison' b 0xA0A0A0 " << count();
    // Each bucket adds its left edge and its scaled outcome. Every line ends in a backslash before
    // its newline.
    for (uint32_t i = 0; i < count(); ++i) os << ' ' << xMin + i * bucketWidth << ' ' << values[i] * scale;
    os << " \\\n";
    os << "C value 0.0 means less-than is true.\\\n"
          "C value 0.5 means probabilities are indistuinguishable.\\\n"
          "C value 1.0 means greater-than is true.\\\n";
    return os;
}

}  // namespace smc
