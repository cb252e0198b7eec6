// The interface through which the observing stages of a simulation hand plot
// points to the simulator.
//
// LastPoint is the simulator's record of the most recent point of one series
// in the current run. PlotPointWriter offers the observation (time, value) of
// a series to a run's point list, given the point spacing, the series'
// last-point record and its name, and answers whether the list changed; it may
// throw CannotEvaluateExpression for a value that is not finite. The
// simulator provides it.
#pragma once

#include "smc/simulation_data.h"

#include <string>
#include <vector>

namespace smc {

struct LastPoint {
    bool kept = false;
    double time = 0.0;
    double value = 0.0;
};

using PlotPointWriter = bool (*)(std::vector<PlotPoint>& points, double time, double value, double spacing,
                                 LastPoint& last, const std::string& name);

}  // namespace smc
