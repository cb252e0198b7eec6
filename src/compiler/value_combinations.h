// Every combination of values of a list of bound names (edge selects, gantt
// parameters, gantt entry selects), in odometer order: the first name turns
// fastest. A name whose upper bound lies below its lower bound keeps its
// lower bound, so it counts as a single value.
//
// Representation: per name its [lower, upper] and its current value; the
// current values start at the lower bounds, which is the first combination.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class ValueCombinations {
public:
    explicit ValueCombinations(std::vector<std::pair<int32_t, int32_t>> ranges);

    // The current combination, one value per name in name order.
    const std::vector<int32_t>& values() const { return values_; }
    // Steps to the next combination; false (values back at their lower
    // bounds) when the last combination has been passed.
    bool next();

private:
    std::vector<std::pair<int32_t, int32_t>> ranges_;
    std::vector<int32_t> values_;
};
