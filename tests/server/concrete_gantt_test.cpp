// The gantt records of a concrete state against a direct computation: for a
// row "x > a && y <= b" with random constants and random clock values
// (multiples of 0.5), a record exists exactly when some delay d, on a grid of
// quarter steps, makes the predicate hold at the values + d, and its window
// holds exactly those delays. A state that cannot delay gets the zero window
// when the predicate holds now.
#include "server/concrete_gantt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "concrete_testing.h"
#include "runtime/location.h"

namespace {

using concrete_testing::LoadedModel;

// P in A (may delay) or C (committed); one gantt row with two entries: the
// predicate with value 7, and P.C with value 2.
std::string modelText(int a, int b) {
    return "<nta><declaration>clock x, y;</declaration><template><name>P</name>"
           "<location id=\"a\"><name>A</name></location><location id=\"c\"><name>C</name><committed/></location>"
           "<init ref=\"a\"/></template><system>system P;\ngantt { G: x &gt; " +
           std::to_string(a) + " &amp;&amp; y &lt;= " + std::to_string(b) + " -> 7, P.C -> 2; }</system></nta>";
}

std::string ganttOf(ConcreteState& state) {
    std::ostringstream out;
    server::writeGanttRecords(out, state);
    return out.str();
}

double valueOf(const std::string& text) {
    return text == "inf" ? std::numeric_limits<double>::infinity() : std::strtod(text.c_str(), nullptr);
}

TEST(ConcreteGantt, RecordsHoldExactlyTheDelaysAtWhichThePredicateHolds) {
    std::mt19937 random(99);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    int recorded = 0, empty = 0;
    for (int m = 0; m < 20; ++m) {
        const int a = pick(0, 6), b = pick(0, 8);
        LoadedModel model(modelText(a, b));
        for (int n = 0; n < 25; ++n) {
            const double x = 0.5 * pick(0, 16), y = 0.5 * pick(0, 16);
            auto state = model.state({x, y});
            auto holds = [&](double d) { return x + d > a && y + d <= b; };
            bool some = false;
            for (double d = 0; d <= 12; d += 0.25) some = some || holds(d);
            std::istringstream in(ganttOf(*state));
            int count = 0;
            in >> count;
            ASSERT_EQ(count, some ? 1 : 0) << x << " " << y << " a " << a << " b " << b;
            if (!some) {
                ++empty;
                continue;
            }
            ++recorded;
            std::string row, value, lower, lowerStrict, upper, upperStrict;
            in >> row >> value >> lower >> lowerStrict >> upper >> upperStrict;
            EXPECT_EQ(row, "0");
            EXPECT_EQ(value, "7");
            for (double d = 0; d <= 12; d += 0.25) {
                const bool inWindow = (lowerStrict == "1" ? d > valueOf(lower) : d >= valueOf(lower)) &&
                                      (upperStrict == "1" ? d < valueOf(upper) : d <= valueOf(upper));
                ASSERT_EQ(inWindow, holds(d)) << x << " " << y << " a " << a << " b " << b << " delay " << d;
            }
        }
    }
    EXPECT_GT(recorded, 100);
    EXPECT_GT(empty, 100);
}

TEST(ConcreteGantt, AStateThatCannotDelayGetsTheZeroWindowOfWhatHoldsNow) {
    LoadedModel model(modelText(1, 5));
    auto state = model.state({2.0, 1.0});
    state->setLocation(0, model.system().getProcess(0)->getLocations()[1]);
    EXPECT_EQ(ganttOf(*state), "2 0 7 0.000000 0 0.000000 0 0 2 0.000000 0 0.000000 0 \n.\n");
    auto late = model.state({2.0, 6.0});
    late->setLocation(0, model.system().getProcess(0)->getLocations()[1]);
    EXPECT_EQ(ganttOf(*late), "1 0 2 0.000000 0 0.000000 0 \n.\n");
}

TEST(ConcreteGantt, ClocksStoppedInTheCurrentLocationsStayStill) {
    LoadedModel model(
        "<nta><declaration>clock x, y;</declaration><template><name>P</name>"
        "<location id=\"a\"><name>A</name><label kind=\"invariant\">y' == 0</label></location>"
        "<init ref=\"a\"/></template><system>system P;\ngantt { G: y &gt; 3 -> 1, x &gt; 3 &amp;&amp; y &lt; 2 -> 2; }"
        "</system></nta>");
    // y stays at 1: it never exceeds 3, and it stays below 2 for ever.
    auto state = model.state({1.0, 1.0});
    EXPECT_EQ(ganttOf(*state), "1 0 2 2.000000 1 inf 1 \n.\n");
}

TEST(ConcreteGantt, AModelWithoutRowsHasNoRecords) {
    LoadedModel model(concrete_testing::kThreeClocks);
    auto state = model.state();
    EXPECT_EQ(ganttOf(*state), "0 \n.\n");
}

}  // namespace
