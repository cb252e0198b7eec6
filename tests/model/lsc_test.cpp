/*
 * Tests the chart model of a template: instance lines, messages, conditions and updates declared
 * at integer positions, and buildSimregions, which groups them into simregions. The fixture
 * declares template C, and SetUp adds three instance lines l0 to l2, each bound in the template's
 * scope with a pointer back to its line record. Each kind of declaration is numbered in order and
 * keeps pointers to the line records it is anchored on. The tests show when parts at one position
 * share a simregion, how selectSimregionsFor orders a line's regions, and how cuts compare and
 * erase simregions.
 */
#include <gtest/gtest.h>

#include "model/system.h"

using namespace VESK;

namespace {

// A chart with three instance lines l0, l1, l2, declared as the builder does.
class ChartTest : public ::testing::Test {
protected:
    TimedAutomataSystem sys;
    templatedef_t& chart = sys.declareTemplate("C", scope_t::makeRoot(), false, "universal", "");
    std::vector<binding_t> lines;

    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            // The line record is created first so that its address can be passed to declare; the
            // binding is then stored back on the line and collected in lines.
            instancelinedef_t& line = chart.newInstanceLine();
            line.binding = chart.declarations.scope.declare("l" + std::to_string(i),
                                                            type_t::makePrimitive(NK_INSTANCE_LINE), &line);
            lines.push_back(line.binding);
        }
    }
    instancelinedef_t& line(int i) { return chart.instanceLines[i]; }
};

}  // namespace

TEST_F(ChartTest, EmptyChartHasNoSimregions) { EXPECT_TRUE(chart.buildSimregions().empty()); }

// Lines, messages, conditions and updates are numbered separately from 0 in declaration order.
// Anchors keep the order the bindings were given in, so l2 comes first for c.
TEST_F(ChartTest, NumberingAndAnchors) {
    EXPECT_EQ(line(2).number, 2);
    messagedef_t& m0 = chart.declareMessage(lines[0], lines[1], 10, true);
    messagedef_t& m1 = chart.declareMessage(lines[1], lines[2], 20, false);
    EXPECT_EQ(m0.number, 0);
    EXPECT_EQ(m1.number, 1);
    EXPECT_EQ(m0.src, &line(0));
    EXPECT_EQ(m0.dst, &line(1));
    conditiondef_t& c = chart.declareCondition({lines[2], lines[0]}, 5, false, true);
    EXPECT_EQ(c.number, 0);
    ASSERT_EQ(c.anchors.size(), 2u);
    EXPECT_EQ(c.anchors[0], &line(2));
    EXPECT_TRUE(c.isHot);
    lscupdatedef_t& u = chart.declareLscUpdate(lines[1], 7, true);
    EXPECT_EQ(u.anchor, &line(1));
}

// The message at 10 from l0 to l1 and the condition at 10 on l1 form region 0, and the condition
// at 30 on l2 becomes region 1. getUpdate on a region without an update returns a record numbered
// -1.
TEST_F(ChartTest, MessageAndConditionAtOnePlace) {
    chart.declareMessage(lines[0], lines[1], 10, true);
    chart.declareCondition({lines[1]}, 10, true, false);   // on the target line: joins the message
    chart.declareCondition({lines[2]}, 30, false, false);  // elsewhere: its own simregion
    std::vector<simregiondef_t> regions = chart.buildSimregions();
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].number, 0);
    EXPECT_TRUE(regions[0].hasMessage());
    ASSERT_TRUE(regions[0].hasCondition());
    EXPECT_EQ(regions[0].getCondition().number, 0);
    EXPECT_FALSE(regions[0].hasUpdate());
    EXPECT_EQ(regions[0].getUpdate().number, -1);
    EXPECT_EQ(regions[1].number, 1);
    EXPECT_FALSE(regions[1].hasMessage());
    EXPECT_EQ(regions[1].getCondition().number, 1);
}

// The update at 15 on l2, the condition's second anchor, joins the condition's region, while the
// update at 40 on l1 stands alone. A region holding only an update takes that update's flag as its
// prechartFlag.
TEST_F(ChartTest, UpdateOnSecondAnchorJoinsTheCondition) {
    chart.declareCondition({lines[0], lines[2]}, 15, false, false);
    chart.declareLscUpdate(lines[2], 15, false);
    chart.declareLscUpdate(lines[1], 40, true);
    std::vector<simregiondef_t> regions = chart.buildSimregions();
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_TRUE(regions[0].hasCondition());
    ASSERT_TRUE(regions[0].hasUpdate());
    EXPECT_EQ(regions[0].getUpdate().number, 0);
    EXPECT_FALSE(regions[1].hasCondition());
    EXPECT_EQ(regions[1].getUpdate().number, 1);
    EXPECT_TRUE(regions[1].prechartFlag());  // only an update: its flag
}

// Two messages at 10 both reaching l1 make two regions, and both point at the single condition at
// 10 on l1.
TEST_F(ChartTest, SharedConditionIsReferencedNotRepeated) {
    chart.declareMessage(lines[0], lines[1], 10, false);
    chart.declareMessage(lines[2], lines[1], 10, false);
    chart.declareCondition({lines[1]}, 10, false, false);
    std::vector<simregiondef_t> regions = chart.buildSimregions();
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].condition, regions[1].condition);
    EXPECT_NE(regions[0].condition, nullptr);
}

// l0's regions come in position order, the condition at 20 before the message at 30, even though
// the message was declared first. l1 takes part in both messages, so its first region is the one
// at 10.
TEST_F(ChartTest, SelectingTheSimregionsOfALine) {
    chart.declareMessage(lines[0], lines[1], 30, false);
    chart.declareMessage(lines[1], lines[2], 10, false);
    chart.declareCondition({lines[0]}, 20, false, false);
    std::vector<simregiondef_t> regions = chart.buildSimregions();
    std::vector<simregiondef_t> forL0 = selectSimregionsFor(line(0), regions);
    ASSERT_EQ(forL0.size(), 2u);
    EXPECT_EQ(forL0[0].getLoc(), 20);
    EXPECT_EQ(forL0[1].getLoc(), 30);
    std::vector<simregiondef_t> forL1 = selectSimregionsFor(line(1), regions);
    ASSERT_EQ(forL1.size(), 2u);
    EXPECT_EQ(forL1[0].getLoc(), 10);
}

// A cut holds simregions: sameAs ignores their order, and an empty cut counts as all in prechart.
// The region of the message declared with true is prechart, while the update region declared with
// false is not. eraseSimregion removes the region, and a second call for the same region changes
// nothing. A default simregion has no prechart flag and position -1.
TEST_F(ChartTest, Cuts) {
    messagedef_t& m = chart.declareMessage(lines[0], lines[1], 1, true);
    (void)m;
    chart.declareLscUpdate(lines[2], 2, false);
    std::vector<simregiondef_t> regions = chart.buildSimregions();
    ASSERT_EQ(regions.size(), 2u);

    cutdef_t empty;
    EXPECT_TRUE(empty.allInPrechart());
    cutdef_t a, b;
    a.simregions = {regions[0], regions[1]};
    b.simregions = {regions[1], regions[0]};
    EXPECT_TRUE(a.sameAs(b));
    EXPECT_FALSE(a.allInPrechart());
    cutdef_t pre;
    pre.simregions = {regions[0]};
    EXPECT_TRUE(pre.allInPrechart());
    EXPECT_FALSE(pre.allInPrechartWith(regions[1]));
    EXPECT_FALSE(pre.sameAs(a));
    a.eraseSimregion(regions[0]);
    ASSERT_EQ(a.simregions.size(), 1u);
    EXPECT_EQ(a.simregions[0].number, regions[1].number);
    a.eraseSimregion(regions[0]);
    EXPECT_EQ(a.simregions.size(), 1u);
    simregiondef_t none;
    EXPECT_FALSE(none.prechartFlag());
    EXPECT_EQ(none.getLoc(), -1);
}
