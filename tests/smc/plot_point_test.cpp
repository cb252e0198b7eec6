// How observations join a run's point list: points on the drawn line are
// merged, corners are kept, non-finite values are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "runtime/runtime_errors.h"
#include "smc/plot_point.h"

namespace {

using smc::LastPoint;
using smc::PlotPoint;
using Pairs = std::vector<std::pair<double, double>>;

// Feeds the observations one by one as the simulator does (the last-point
// record follows every offer) and answers the point list.
Pairs observed(const Pairs& observations, double spacing) {
    // The list starts empty for each call, so every case is a fresh run; "x" only names the series
    // in an error.
    std::vector<PlotPoint> points;
    // The record starts flagged at time 0, value 0, and the same record is passed to every call in
    // the loop, so each offer sees the point the previous offers left.
    LastPoint last{true, 0.0, 0.0};
    for (const auto& [t, v] : observations) smc::observePoint(points, t, v, spacing, last, "x");
    Pairs result;
    for (const PlotPoint& p : points) result.emplace_back(p.time, p.value);
    return result;
}

// Example: for (0,0), (1,1), (2,2), the middle point lies on the line from (0,0) to (2,2), so it
// is replaced and only the two ends remain.
TEST(PlotPointTest, PointsOnTheDrawnLineAreMerged) {
    struct Case {
        const char* name;
        Pairs observations;
        double spacing;
        Pairs expected;
    };
    const Case cases[] = {
        {"a constant keeps its first and latest observation", {{0, 3}, {1, 3}, {2, 3}, {5, 3}}, 0.01, {{0, 3}, {5, 3}}},
        {"three points on a line", {{0, 0}, {1, 1}, {2, 2}}, 0.01, {{0, 0}, {2, 2}}},
        {"the same point twice", {{0, 1}, {0, 1}}, 0.01, {{0, 1}}},
        {"a corner is kept", {{0, 0}, {1, 1}, {2, 0}}, 0.01, {{0, 0}, {1, 1}, {2, 0}}},
        {"a point within the last segment is dropped", {{0, 0}, {2, 2}, {1, 1}}, 0.01, {{0, 0}, {2, 2}}},
        {"a dropped observation becomes the corner of the next turn",
         {{0, 0}, {2, 2}, {1, 1}, {3, 0}},
         0.01,
         {{0, 0}, {2, 2}, {1, 1}, {3, 0}}},
        // Up, down and up again within one spacing: the middle corner goes.
        {"a return within the spacing", {{0, 0}, {0.1, 4}, {0.2, -1}, {0.3, 10}}, 1.0, {{0, 0}, {0.2, -1}, {0.3, 10}}},
        {"the same return spread wider than the spacing",
         {{0, 0}, {0.1, 4}, {0.2, -1}, {0.3, 10}},
         0.01,
         {{0, 0}, {0.1, 4}, {0.2, -1}, {0.3, 10}}},
    };
    // The case name goes into the failure message so that a mismatch shows which case broke.
    for (const Case& c : cases) EXPECT_EQ(observed(c.observations, c.spacing), c.expected) << c.name;
}

// Infinity and NaN must both throw before anything is stored; the series name appears both in the
// message and as the exception's context.
TEST(PlotPointTest, ANonFiniteValueIsRefusedWithTheSeriesName) {
    for (double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
        std::vector<PlotPoint> points;
        LastPoint last{true, 0, 0};
        try {
            smc::addPlotPoint(points, 1.0, bad, 0.1, last, "P.v");
            ADD_FAILURE() << "no exception for " << bad;
        } catch (const CannotEvaluateExpression& e) {
            EXPECT_STREQ(e.what(), "Overflow on observed variable: P.v");
            EXPECT_EQ(e.getContext(), "P.v");
        }
        // This check comes after the catch, so it must hold whether or not the throw happened.
        EXPECT_TRUE(points.empty());
    }
}

// Trace: the first point on an empty list changes it; the same point again does not; (1,1) after
// (0,1) is appended; with the record at (1,1), (2,1) continues the flat line from (0,1), so it
// replaces the last point, leaving two points, the last at time 2.
TEST(PlotPointTest, TheAnswerTellsWhetherTheListChanged) {
    std::vector<PlotPoint> points;
    LastPoint last{true, 0, 0};
    EXPECT_TRUE(smc::addPlotPoint(points, 0, 1, 0.1, last, "x"));
    // The record is set by hand to the point just added, so the next call compares against it.
    last = {true, 0, 1};
    EXPECT_FALSE(smc::addPlotPoint(points, 0, 1, 0.1, last, "x"));
    EXPECT_TRUE(smc::addPlotPoint(points, 1, 1, 0.1, last, "x"));
    last = {true, 1, 1};
    EXPECT_TRUE(smc::addPlotPoint(points, 2, 1, 0.1, last, "x"));  // replaces the last point
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points.back().time, 2);
}

}  // namespace
