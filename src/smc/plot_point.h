// addPlotPoint: how an observation of a simulated series joins the point list
// of its run, dropping points that add nothing to the drawn line.
//
// A point whose time and value both lie within kSame of the last point is
// dropped. With two points or more, a point on the line through the last two
// (cross product within kSame, or the last segment and the new one both
// shorter than the spacing in time) extends the line: in the same direction
// it replaces the last point when it lies further out, and is dropped when it
// lies within the last segment; turning back within one spacing it replaces
// the corner (prev takes last's place, the new point becomes last). Any other
// point is appended, preceded by the last observation when that one was
// dropped (it becomes a corner of the drawn line).
#pragma once

#include "smc/plot_point_writer.h"

#include <string>
#include <vector>

namespace smc {

constexpr double kSamePoint = 1e-9;

// Offers (time, value) to the point list; true when the list changed. Throws
// CannotEvaluateExpression "Overflow on observed variable: <name>" for a
// value that is not finite. The caller updates `last` afterwards.
bool addPlotPoint(std::vector<PlotPoint>& points, double time, double value, double spacing, LastPoint& last,
                  const std::string& name);

// addPlotPoint, then the last-point record set to (result, time, value).
void observePoint(std::vector<PlotPoint>& points, double time, double value, double spacing, LastPoint& last,
                  const std::string& name);

}  // namespace smc
