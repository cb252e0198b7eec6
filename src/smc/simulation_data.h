// The observed trajectories of a simulation query.
//
// Representation: one PlotSeries per observed expression (and, for a
// template that spawns instances, one per instance seen); each series keeps
// one point list per run, points in time order. requestedRuns, acceptTarget,
// acceptPredicate and countsAccepting describe the query (set when the job is
// prepared); the simulator fills the series, acceptedRuns and runsMade.
//
// Owner: every job embeds one record from its construction to its
// destruction; the series hold counted references to their expressions.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/expression.h"

namespace smc {

struct PlotPoint {
    double time = 0.0;
    double value = 0.0;
};

struct PlotSeries {
    std::string name;
    ExpressionRef expression;
    std::vector<std::vector<PlotPoint>> runs;
    int32_t instanceId = -1;  // -1: not bound to a dynamic instance
    bool exited = false;
};

struct SimulationData {
    int32_t requestedRuns = 0;
    int32_t acceptTarget = 0;  // 0: no target
    std::vector<PlotSeries> series;
    ExpressionRef acceptPredicate;
    bool countsAccepting = false;
    uint32_t acceptedRuns = 0;
    uint32_t runsMade = 0;

    void clearSeries() { series.clear(); }

    // The simulation plot: nothing when there is no series or the first
    // series has no run; the x axis is named xLabel (simulationAxisLabel).
    std::ostream& writePlot(std::ostream& os, const std::string& xLabel) const;
    // A plain listing of the series.
    std::ostream& dump(std::ostream& os) const;
};

// The x-axis label of a simulation plot from the run bound: "steps" for a
// bound in steps (kind 0), "time" for a time bound (kind 1), otherwise the
// printed text of the bound's clock expression.
std::string simulationAxisLabel(int32_t boundKind, const std::string& clockText);

}  // namespace smc
