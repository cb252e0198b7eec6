// The odometer over the values of bound names.
#include "compiler/value_combinations.h"

ValueCombinations::ValueCombinations(std::vector<std::pair<int32_t, int32_t>> ranges) : ranges_(std::move(ranges)) {
    values_.reserve(ranges_.size());
    for (const auto& [lower, upper] : ranges_) values_.push_back(lower);
}

// The first name still below its upper bound is raised and every faster name before it is reset;
// e.g. ranges [0,1],[0,2] at (1,0) step to (0,1).
bool ValueCombinations::next() {
    for (std::size_t k = 0; k < values_.size(); ++k) {
        if (values_[k] < ranges_[k].second) {
            ++values_[k];
            return true;
        }
        values_[k] = ranges_[k].first;
    }
    return false;
}
