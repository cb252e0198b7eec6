// The simulation plot: colours per series and run, the data lines, and the
// cases that write nothing, and the axis labels that name the run bound.
#include <gtest/gtest.h>

#include "smc/plot_colour.h"
#include "smc/run_bound_label.h"
#include "smc/simulation_data.h"
#include "smc_testing.h"

using smc::PlotSeries;
using smc::SimulationData;

namespace {

// The cases fix the edges. Hue 360, -1 or 400 gives a grey of the given value. Saturation above 1
// acts as 1 and below 0 as 0, and a value above 1 acts as 1. Value 0.5 gives 0x7f, not 0x80.
TEST(PlotColourTest, HsvToRgb) {
    struct Case {
        float hue, saturation, value;
        uint32_t rgb;
    };
    const Case cases[] = {
        {0, 1, 1, 0xff0000},   {60, 1, 1, 0xffff00},  {120, 1, 1, 0x00ff00}, {180, 1, 1, 0x00ffff},
        {240, 1, 1, 0x0000ff}, {300, 1, 1, 0xff00ff}, {90, 1, 1, 0x80ff00},  {270, 1, 1, 0x8000ff},
        {30, 1, 1, 0xff8000},  {0, 0, 1, 0xffffff},   {0, 2, 1, 0xff0000},   {120, 1, 7, 0x00ff00},
        {0, 1, 0.5, 0x7f0000}, {360, 1, 1, 0xffffff}, {-1, 1, 1, 0xffffff},  {400, 1, 0.5, 0x7f7f7f},
        {0, 0.5, 1, 0xff8080}, {0, -1, 1, 0xffffff},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(smc::hsvToRgb(c.hue, c.saturation, c.value), c.rgb) << c.hue << ' ' << c.saturation << ' ' << c.value;
    }
}

// The colours are scaled so the RGB vector has length about 255. For hue 90, 0x72e400 is (114,
// 228), and for hue 180 each channel is 0xb4 = 180. A value of 0 gives black.
TEST(PlotColourTest, RunColoursHaveLength255) {
    EXPECT_EQ(smc::runColour(0, 1), 0xff0000u);
    EXPECT_EQ(smc::runColour(180, 1), 0x00b4b4u);
    EXPECT_EQ(smc::runColour(120, 1), 0x00ff00u);
    EXPECT_EQ(smc::runColour(240, 1), 0x0000ffu);
    EXPECT_EQ(smc::runColour(90, 1), 0x72e400u);
    EXPECT_EQ(smc::runColour(270, 1), 0x7200e4u);
    EXPECT_EQ(smc::runColour(0, 0.6f), 0xff0000u) << "darker runs scale back to the same colour";
    EXPECT_EQ(smc::runColour(0, 0), 0x000000u);
}

PlotSeries series(const std::string& name, const std::vector<std::vector<smc::PlotPoint>>& runs) {
    PlotSeries s;
    s.name = name;
    s.runs = runs;
    return s;
}

// The default label "time" is written as the x-axis name in the header.
std::string plotOf(const SimulationData& data, const std::string& label = "time") {
    return smctest::written([&](std::ostream& os) { data.writePlot(os, label); });
}

// Only the first series decides: with no series, or with its runs empty, nothing is written even
// when a later series has runs.
TEST(SimulationPlotTest, NothingWithoutRunsOfTheFirstSeries) {
    SimulationData data;
    EXPECT_EQ(plotOf(data), "");
    data.series.push_back(series("x", {}));
    data.series.push_back(series("y", {{{0, 1}}}));
    EXPECT_EQ(plotOf(data), "");
}

// The header counts the first series' runs (2). Each run line is D, the name on a series' first
// run only ('' after), l, the colour, the point count and the x y pairs. An empty run writes count
// 0, and the second series takes hue 180.
TEST(SimulationPlotTest, TwoSeriesByteForByte) {
    SimulationData data;
    data.series.push_back(series("x", {{{0, 0}, {1.5, 2}}, {{0, 1}}}));
    data.series.push_back(series("y + 1", {{{0, 0.25}}, {}}));
    EXPECT_EQ(plotOf(data, "steps"),
              "P 'Simulations (2)' 'steps' 'value'\\\n"
              "D 'x' l 0xff0000 2 0 0 1.5 2 \\\n"
              "D '' l 0xff0000 1 0 1 \\\n"
              "D 'y + 1' l 0x00b4b4 1 0 0.25 \\\n"
              "D '' l 0x00b4b4 0 \\\n");
}

// Series without runs still take their share of the hues.
TEST(SimulationPlotTest, HuesPerSeries) {
    // Four series split the hues into 0, 90, 180 and 270. Series c, having no runs, writes no
    // line, yet d still gets 270.
    SimulationData data;
    for (const char* name : {"a", "b", "c", "d"}) data.series.push_back(series(name, {{{0, 1}}}));
    data.series[2].runs.clear();
    const std::string text = plotOf(data);
    EXPECT_NE(text.find("D 'a' l 0xff0000 "), std::string::npos);
    EXPECT_NE(text.find("D 'b' l 0x72e400 "), std::string::npos);
    EXPECT_EQ(text.find("D 'c'"), std::string::npos);
    EXPECT_NE(text.find("D 'd' l 0x7200e4 "), std::string::npos);
}

// One header plus one line per run. The run colours in between differ, which is why only the
// prefix is checked, but the last run comes back to the first run's colour.
TEST(SimulationPlotTest, HundredRunsOfOneSeries) {
    SimulationData data;
    data.series.push_back(series("v", std::vector<std::vector<smc::PlotPoint>>(100, {{0, 3}})));
    const std::string text = plotOf(data);
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines[0], "P 'Simulations (100)' 'time' 'value'\\");
    EXPECT_EQ(lines[1], "D 'v' l 0xff0000 1 0 3 \\");
    for (size_t j = 2; j < lines.size(); ++j) EXPECT_EQ(lines[j].substr(0, 9), "D '' l 0x") << j;
    EXPECT_EQ(lines.back(), "D '' l 0xff0000 1 0 3 \\");
}

// The dump writes "name:" and then "[i]:" with each point as (x,y). The axis label is steps for 0,
// time for 1, and otherwise the given name.
TEST(SimulationDataTest, DumpAndLabels) {
    SimulationData data;
    data.series.push_back(series("x", {{{0, 0}, {1.5, 2}}, {}}));
    EXPECT_EQ(smctest::written([&](std::ostream& os) { data.dump(os); }), "x:\n[0]: (0,0) (1.5,2)\n[1]:\n");
    data.clearSeries();
    EXPECT_TRUE(data.series.empty());
    EXPECT_EQ(smc::simulationAxisLabel(0, "c"), "steps");
    EXPECT_EQ(smc::simulationAxisLabel(1, "c"), "time");
    EXPECT_EQ(smc::simulationAxisLabel(2, "c"), "c");
    const SimulationData empty;
    EXPECT_EQ(empty.requestedRuns, 0);
    EXPECT_EQ(empty.acceptTarget, 0);
    EXPECT_FALSE(empty.acceptPredicate);
    EXPECT_FALSE(empty.countsAccepting);
    EXPECT_EQ(empty.acceptedRuns, 0u);
    EXPECT_EQ(empty.runsMade, 0u);
}

}  // namespace

namespace {

// Only the constants 0 and 1 (int or double) get fixed texts. Any other constant is rendered as
// its expression, and an empty expression gives an empty label.
TEST(RunBoundLabelTest, ConstantsAndOtherOperands) {
    using VESK::expression_t;
    EXPECT_EQ(smc::runBoundLabel(expression_t::makeInt(0)), "run length in steps");
    EXPECT_EQ(smc::runBoundLabel(expression_t::makeInt(1)), "run duration in time");
    EXPECT_EQ(smc::runBoundLabel(expression_t::makeDouble(1.0)), "run duration in time");
    EXPECT_EQ(smc::runBoundLabel(expression_t::makeInt(5)), expression_t::makeInt(5).render());
    EXPECT_EQ(smc::runBoundLabel(expression_t()), "");
}

}  // namespace
