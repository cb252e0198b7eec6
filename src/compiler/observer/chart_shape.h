// The shapes of charts and models that the observer translation refuses.
//
// The observer follows a chart cut by cut; it cannot follow a chart whose
// elements all lie in the prechart (its complete cut has no main chart to
// wait for), a chart with nothing in it, a chart whose prechart flag is set
// without any prechart element (no cut completes the prechart), a condition
// with a conjunction inside a disjunction (its negation has no alternatives
// of the form the observer uses), or a chart whose orders contradict each
// other. On the system side it cannot copy or split edges that leave or
// enter branchpoints, copy edges with more than one select variable, or
// split an observed send that has select variables (its second half would
// lose their values), nor name an observer channel after a channel when a
// variable that is no channel already has that name. Each refusal is an UnsupportedChart whose message
// names the reason, thrown before anything of the observer is declared
// where the chart alone decides, else when the pass meets the edge.
#pragma once

#include <stdexcept>
#include <string>

#include "model/template.h"

namespace observer {

class UnsupportedChart : public std::runtime_error {
public:
    explicit UnsupportedChart(const std::string& reason)
        : std::runtime_error("Scenario cannot be observed: " + reason) {}
};

// Pre: chart is a chart template. Throws UnsupportedChart.
void checkChartShape(const VESK::templatedef_t& chart);
// A template that must be copied for one process.
void checkCopyable(const VESK::templatedef_t& t);
// An observed sending edge about to be split.
void checkSplittable(const VESK::templatedef_t& t, const VESK::edgedef_t& edge);

}  // namespace observer
