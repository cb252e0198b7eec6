/*
 * Builds the polyline of an observed value for the plot, dropping points that repeat its end or
 * continue its last segment. observePoint is the entry for each observation: it adds the point and
 * remembers whether the point was kept. A dropped point is then appended before the next point
 * that bends the line.
 */
#include "smc/plot_point.h"

#include "runtime/runtime_errors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace smc {

namespace {

constexpr int32_t kWholeText = std::numeric_limits<int32_t>::max();

struct Step {
    double t;
    double v;
};

Step between(const PlotPoint& from, double t, double v) { return {t - from.time, v - from.value}; }

// Pre: points.size() >= 2. True when the list is settled (changed or not);
// false when the point must be appended.
bool onLine(std::vector<PlotPoint>& points, double t, double v, double s, bool& changed) {
    const size_t n = points.size();
    PlotPoint& prev = points[n - 2];
    PlotPoint& last = points[n - 1];
    const Step d1 = between(prev, last.time, last.value);
    const Step d2 = between(prev, t, v);
    const double cross = d1.t * d2.v - d1.v * d2.t;
    // Aligned means collinear within kSamePoint, or both time steps within the spacing. Example:
    // prev (0,0), last (1,1) and new (2,2) give cross 0; the dot product is positive and the new
    // step longer, so last moves to (2,2).
    const bool aligned = std::fabs(cross) <= kSamePoint || (std::fabs(d1.t) <= s && std::fabs(d2.t) <= s);
    if (!aligned) return false;
    if (d1.t * d2.t + d1.v * d2.v >= 0) {
        changed = d2.t * d2.t + d2.v * d2.v > d1.t * d1.t + d1.v * d1.v;
        if (changed) last = {t, v};
        return true;
    }
    // Turning back needs a third point. When it and all three times lie within the spacing, the
    // oldest of the last two is dropped; otherwise the new point is appended.
    if (n < 3) return false;
    const double before = points[n - 3].time;
    const double span = std::max({std::fabs(t - before), std::fabs(last.time - before), std::fabs(prev.time - before)});
    if (span > s) return false;
    prev = last;
    last = {t, v};
    changed = true;
    return true;
}

}  // namespace

bool addPlotPoint(std::vector<PlotPoint>& points, double time, double value, double spacing, LastPoint& last,
                  const std::string& name) {
    if (!std::isfinite(value)) {
        throw CannotEvaluateExpression("Overflow on observed variable: " + name, 0, kWholeText, name);
    }
    if (!points.empty()) {
        const PlotPoint& end = points.back();
        if (std::fabs(time - end.time) < kSamePoint && std::fabs(value - end.value) < kSamePoint) return false;
    }
    if (points.size() >= 2) {
        bool changed = false;
        if (onLine(points, time, value, spacing, changed)) return changed;
    }
    if (!last.kept) points.push_back({last.time, last.value});
    points.push_back({time, value});
    return true;
}

void observePoint(std::vector<PlotPoint>& points, double time, double value, double spacing, LastPoint& last,
                  const std::string& name) {
    const bool kept = addPlotPoint(points, time, value, spacing, last, name);
    last = {kept, time, value};
}

}  // namespace smc
