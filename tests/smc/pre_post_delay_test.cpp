/*
 * Tests the stage that, for one delay between two states, adds a pair of points where a flagged
 * observed predicate flips inside the delay. A fixture builds a model with clock x and the
 * run-time clock, one series for x > bound and a last-point record at (1, 0). It wires the stage
 * to a sink that counts successors, then feeds it one successor and reads the run's point list.
 * The point function keeps every point offered, so the list shows exactly what the stage offered.
 */
#include "smc/pre_post_delay.h"

#include "smc/checker_testing.h"
#include "smc/cs_decorator.h"
#include "smc/semantics_testing.h"

#include "pipeline/property_values.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

#include <memory>

using smc::ConcreteSuccessor;
using smc::LastPoint;
using smc::PlotPoint;
using smc::PrePostDelay;
using smctest::SemanticsModel;

namespace {

// Keeps every point offered.
bool keepPoint(std::vector<PlotPoint>& points, double time, double value, double, LastPoint&, const std::string&) {
    // Spacing and the last-point record are ignored, so nothing is merged or dropped.
    points.push_back({time, value});
    return true;
}

// Counts the successors passed downstream and accepts each one.
class SuccessorCounter : public pipeline::Sink<ConcreteSuccessor> {
public:
    bool put(ConcreteSuccessor*) override {
        ++count;
        return true;
    }
    int count = 0;
};

// One delay of clock x from `from` to `to` (the last clock, the run time,
// moves alike), observed for the predicate x > bound by a series whose last
// point is (from, 0).
struct ObservationFixture {
    // steps only matters when run time is measured in steps (clockTime false); the stage reads it
    // through a pointer to stepCount.
    ObservationFixture(int32_t bound, bool flagged, bool clockTime = true, int32_t steps = 0) : stepCount(steps) {
        x = model.clock("x");
        model.clock("T");
        model.addProcess("P", {"L0"});
        model.finish();
        smc::PlotSeries series;
        series.name = "x > bound";
        series.expression = ExpressionRef(new smctest::ObservedPredicate(
            ExpressionRef(new SimpleConstraintExpr(SemanticsModel::from(x, bound, true))), flagged));
        series.runs.resize(1);
        data.series.push_back(series);
        // The stage gets the series, the last-point records with a spacing of 0.1 and keepPoint,
        // run 0 and the step counter, and it is connected to the counting sink.
        stage.setSeries(&data, clockTime, ExpressionRef());
        // The record's time of 1.0 matches the from-time every test passes.
        lastPoints.assign(1, LastPoint{true, 1.0, 0.0});
        stage.setLastPoints(&lastPoints, 0.1, keepPoint);
        stage.setRunIndex(0);
        stage.setStepCount(&stepCount);
        stage.connect(&next);
    }
    std::vector<PlotPoint> observe(double from, double to) {
        // Both clocks take the same value, so the run-time clock moves exactly with x.
        std::unique_ptr<ConcreteState> before(model.initial({from, from}));
        std::unique_ptr<ConcreteState> after(model.initial({to, to}));
        ConcreteSuccessor s{after.get(), 0, false, before.get()};
        EXPECT_TRUE(stage.put(&s));
        // Exactly one successor must be passed on, whether or not points were added.
        EXPECT_EQ(next.count, 1);
        return data.series[0].runs[0];
    }

    SemanticsModel model;
    int32_t x = 0;
    int32_t stepCount;
    smc::SimulationData data;
    std::vector<LastPoint> lastPoints;
    PrePostDelay stage;
    SuccessorCounter next;
};

TEST(PrePostDelayTest, ChangeInsideTheDelayAddsOnePairOfPoints) {
    ObservationFixture f(3, true);
    const std::vector<PlotPoint> points = f.observe(1.0, 5.0);
    ASSERT_EQ(points.size(), 2u);
    // Starting from x = 1 with bound 3, x > 3 becomes true after 2 time units plus the decorator's
    // strict margin. The two points straddle that instant by kStraddle on each side, 0 before and
    // 1 after.
    const double n = 2.0 + smc::CSDecorator::kStrictMargin;
    EXPECT_NEAR(points[0].time, 1.0 + n - PrePostDelay::kStraddle, 1e-12);
    EXPECT_EQ(points[0].value, 0.0);
    EXPECT_NEAR(points[1].time, 1.0 + n + PrePostDelay::kStraddle, 1e-12);
    EXPECT_EQ(points[1].value, 1.0);
    // The record moves to the point after the change, with value 1.
    EXPECT_EQ(f.lastPoints[0].value, 1.0);
    EXPECT_EQ(f.lastPoints[0].time, points[1].time);
}

TEST(PrePostDelayTest, NothingIsAddedWithoutAChangeOrWithoutTheFlag) {
    {
        SCOPED_TRACE("change after the delay");
        // A bound of 10 is not passed while x goes from 1 to 5.
        ObservationFixture f(10, true);
        EXPECT_TRUE(f.observe(1.0, 5.0).empty());
    }
    {
        SCOPED_TRACE("series not observed across delays");
        ObservationFixture f(3, false);
        EXPECT_TRUE(f.observe(1.0, 5.0).empty());
    }
    {
        SCOPED_TRACE("run time in steps: the change lies beyond the step count");
        ObservationFixture f(3, true, false, 2);
        EXPECT_TRUE(f.observe(1.0, 5.0).empty());
    }
}

// The job key hands over the job's series: a stage that has them needs the
// simulator's plot records before it can observe.
TEST(PrePostDelayTest, JobKeyGivesTheSimulationSeries) {
    PrePostDelay stage;
    // A null job is accepted without error.
    EXPECT_NO_THROW(stage.setProperty(pipeline::keys::kJob, nullptr));
    smctest::TestJob job;
    job.timeBound(10);
    job.results.simulation.series.emplace_back();
    stage.setProperty(pipeline::keys::kJob, &job);
    smc::ConcreteSuccessor successor;
    // The job has a series but no last-point records were set, so the first put throws Bug.
    EXPECT_THROW(stage.put(&successor), Bug);
}

}  // namespace
