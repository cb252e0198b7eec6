// System builder: the callbacks of live sequence charts, driven one by one
// as the document walk and the chart fragment grammar drive them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/system_builder.h"
#include "xml_reader_test_support.h"

namespace VESK {
namespace {

using testing::messagesOf;
using Strings = std::vector<std::string>;

// Helpers drive the fixture's builder b, and the tests check the resulting templates in system
// along with the recorded errors and warnings.
class ChartBuilderTest : public testing::BuilderFixture {
protected:
    // An automaton template with the given int parameters, closed.
    void automaton(const char* name, const Strings& parameters) {
        // Parameters are declared before procBegin so they belong to the template being opened.
        // The second argument true marks it as an automaton, unlike the charts below.
        for (const std::string& p : parameters) intParameter(p.c_str());
        b.procBegin(name, true, "", "");
        b.procEnd();
    }
    // Opens chart C and declares one instance line per name.
    templatedef_t& openChart(const Strings& lines) {
        // Every chart opened in this file first lists its name in lscTemplateNames, then opens it
        // with procBegin.
        b.lscTemplateNames.push_back("C");
        b.procBegin("C", false, "universal", "");
        for (const std::string& line : lines) {
            b.procInstanceLine();
            b.instanceName(line.c_str(), false);
        }
        // The returned reference is the template just opened, so tests can inspect the chart while
        // its callbacks run.
        return system.templates().back();
    }
};

TEST_F(ChartBuilderTest, InstanceLinesAreNamedInTheChartScope) {
    templatedef_t& chart = openChart({"A", "B", "A"});
    EXPECT_FALSE(chart.isTA);
    EXPECT_EQ(chart.type, "universal");
    ASSERT_EQ(chart.instanceLines.size(), 3u);
    binding_t a;
    ASSERT_TRUE(b.findSymbol("A", a));
    EXPECT_EQ(a.declaredType().kindCode(), NK_INSTANCE_LINE);
    // The type's span runs from 0 to the largest 32-bit int, so it is not limited to any one text
    // position.
    EXPECT_EQ(a.declaredType().span(), (textspan_t{0, 0x7fffffff}));
    // A second line of the same name takes the name over, silently.
    EXPECT_EQ(a.payload(), &chart.instanceLines[2]);
    // number is the line's index in instanceLines, here 2 for the third line.
    EXPECT_EQ(chart.instanceLines[2].number, 2);
    EXPECT_EQ(chart.instanceLines[1].binding.name(), "B");
    EXPECT_TRUE(errors().empty());
    b.procEnd();
    EXPECT_FALSE(b.findSymbol("B", a));  // the chart's scope is closed
}

// Only P reports an error, because a line named after a template needs as many arguments as the
// template has parameters: P has one, Q has none.
TEST_F(ChartBuilderTest, InstanceLineNamedAfterATemplate) {
    automaton("P", {"p"});
    automaton("Q", {});
    openChart({"P", "Q"});
    EXPECT_EQ(errors(), Strings{"$Wrong_number_of_arguments_in_instance_line_name"});
    binding_t p;
    ASSERT_TRUE(b.findSymbol("P", p));
    EXPECT_EQ(p.declaredType().kindCode(), NK_INSTANCE_LINE);  // declared all the same
}

TEST_F(ChartBuilderTest, InstanceLineWithArgumentsBindsTheTemplate) {
    globalInt("g");
    automaton("P", {"a", "b"});
    templatedef_t& p = system.templates().back();
    // Marking the second parameter as restricted makes the line collect the identifier g from its
    // second argument into its own restricted set, as checked at the end.
    p.restricted.insert(p.parameters.entry(1));
    templatedef_t& chart = openChart({});
    b.procInstanceLine();
    b.instanceNameBegin("P");
    b.exprNar(1);
    b.exprNar(1);
    b.exprBinary(NK_ADD);
    b.exprId("g");
    size_t depth = b.frameCount();
    // instancNameEnd takes the two pending argument expressions and closes the frame that
    // instanceNameBegin opened.
    b.instancNameEnd("P", 2);
    EXPECT_EQ(b.frameCount(), depth - 1);
    EXPECT_TRUE(b.fragmentStack().empty());
    EXPECT_TRUE(errors().empty()) << errors()[0];
    instancelinedef_t& line = chart.instanceLines.back();
    // The expected name joins the rendered arguments with ',' and no space, which the next check
    // confirms.
    std::string expectedName = "P(" +
                               expression_t::makeBinaryNode(NK_ADD, expression_t::makeInt(1), expression_t::makeInt(1))
                                   .render() +
                               ",g)";
    EXPECT_EQ(line.binding.name(), expectedName);
    EXPECT_EQ(expectedName.find(", "), std::string::npos);
    EXPECT_EQ(line.templ, &p);
    EXPECT_EQ(line.argumentCount, 2);
    EXPECT_EQ(line.arguments.size(), 2u);
    binding_t g;
    ASSERT_TRUE(b.findSymbol("g", g));
    EXPECT_EQ(line.restricted, std::set<binding_t>{g});
}

TEST_F(ChartBuilderTest, InstanceLineArgumentErrorsLeaveTheLineUnnamed) {
    automaton("P", {"a", "b"});
    globalInt("x");
    struct Case {
        const char* name;
        uint32_t arguments;
        Strings errors;
    };
    // A wrong argument count for P is an error. A plain variable x or an unknown name gives no
    // error, but in every case the line is left without a binding.
    const Case cases[] = {
        {"P", 1, {"$Too_few_arguments"}},
        {"P", 3, {"$Too_many_arguments"}},
        {"x", 2, {}},
        {"nothing", 1, {}},
    };
    for (const Case& c : cases) {
        // A fresh system per case keeps errors from piling up across cases, so P and x are
        // declared again by hand on this builder.
        TimedAutomataSystem fresh;
        SystemBuilder builder(fresh);
        builder.typeInt(0);
        builder.declParameter("a", false);
        builder.typeInt(0);
        builder.declParameter("b", false);
        builder.procBegin("P", true, "", "");
        builder.procEnd();
        builder.typeInt(0);
        builder.declVar("x", false);
        builder.lscTemplateNames.push_back("C");
        builder.procBegin("C", false, "", "");
        builder.procInstanceLine();
        builder.instanceNameBegin(c.name);
        for (uint32_t i = 0; i < c.arguments; ++i) builder.exprNar(static_cast<int32_t>(i));
        builder.instancNameEnd(c.name, c.arguments);
        EXPECT_EQ(messagesOf(fresh.errorList()), c.errors) << c.name;
        EXPECT_TRUE(builder.fragmentStack().empty()) << c.name;
        EXPECT_TRUE(fresh.templates().back().instanceLines.back().binding.isNull()) << c.name;
        // The same two frames remain in every case, so the argument frame is closed even when
        // naming fails.
        EXPECT_EQ(builder.frameCount(), 2u) << c.name;
    }
}

// If instanceNameBegin is not followed by instancNameEnd, its frame stays open. The next
// procInstanceLine or hasPrechart closes it, and procEnd leaves one frame.
TEST_F(ChartBuilderTest, ArgumentScopeLeftOpenIsClosedByTheNextLine) {
    openChart({});
    size_t depth = b.frameCount();
    b.procInstanceLine();
    b.instanceNameBegin("P");  // a reading that breaks off before its end
    EXPECT_EQ(b.frameCount(), depth + 1);
    b.procInstanceLine();
    EXPECT_EQ(b.frameCount(), depth);
    b.instanceNameBegin("P");
    b.hasPrechart(true);
    EXPECT_EQ(b.frameCount(), depth);
    b.procEnd();
    EXPECT_EQ(b.frameCount(), 1u);
}

TEST_F(ChartBuilderTest, MessagesResolveTheirLines) {
    templatedef_t& chart = openChart({"A", "B"});
    // The arguments are source, destination, location and whether the message sits in the
    // prechart. The later call procMessage(0) attaches the pending expression as the label,
    // wrapped in a sync node of mode 0.
    b.procMessage("A", "B", 3, true);
    b.exprNar(7);
    b.procMessage(0);
    ASSERT_EQ(chart.messages.size(), 1u);
    const messagedef_t& m = chart.messages[0];
    EXPECT_EQ(m.src, &chart.instanceLines[0]);
    EXPECT_EQ(m.dst, &chart.instanceLines[1]);
    EXPECT_EQ(m.location, 3);
    EXPECT_TRUE(m.isInPrechart);
    ASSERT_FALSE(m.label.isNull());
    EXPECT_EQ(m.label.nodeKind(), NK_SYNC);
    EXPECT_EQ(m.label.syncMode(), 0);
    EXPECT_EQ(m.label.operandAt(0).intValue(), 7);

    // A bad source is the only error; the label that follows is dropped and
    // the earlier message keeps its own.
    b.procMessage("Z", "Y", 4, false);
    b.exprNar(8);
    b.procMessage(0);
    EXPECT_EQ(errors(), Strings{"$No_such_instance_line_(source)"});
    EXPECT_TRUE(b.fragmentStack().empty());
    EXPECT_EQ(chart.messages.size(), 1u);
    EXPECT_EQ(chart.messages[0].label.operandAt(0).intValue(), 7);

    // A bad destination is also refused, and no message is added.
    b.procMessage("A", "Y", 4, false);
    EXPECT_EQ(errors().back(), "$No_such_instance_line_(destination)");
    EXPECT_EQ(chart.messages.size(), 1u);

    // A message without text keeps no label.
    b.procMessage("B", "A", 5, false);
    EXPECT_TRUE(chart.messages.back().label.isNull());
    // The refused messages took no number, so this second stored message is number 1.
    EXPECT_EQ(chart.messages.back().number, 1);
}

TEST_F(ChartBuilderTest, NamesThatAreNotInstanceLinesAreRefused) {
    globalInt("x");
    automaton("P", {});
    openChart({"A"});
    // The global x, the template P and the chart's own name C are each refused in their role as
    // source, destination and anchor.
    b.procMessage("x", "A", 1, false);
    b.procMessage("A", "P", 1, false);
    b.procLscUpdate("C", 1, false);
    EXPECT_EQ(errors(), (Strings{"$No_such_instance_line_(source)", "$No_such_instance_line_(destination)",
                                 "$No_such_instance_line_(anchor)"}));
}

TEST_F(ChartBuilderTest, HotConditionInThePrechartIsStoredCold) {
    templatedef_t& chart = openChart({"A", "B"});
    // The fourth argument asks for a hot condition, but the third puts it in the prechart. It is
    // stored cold and one warning is given.
    b.procCondition({"A", "B"}, 2, true, true);
    EXPECT_EQ(warnings(), Strings{"$In_the_prechart_all_conditions_are_cold"});
    EXPECT_TRUE(errors().empty());
    ASSERT_EQ(chart.conditions.size(), 1u);
    const conditiondef_t& c = chart.conditions[0];
    EXPECT_FALSE(c.isHot);
    EXPECT_TRUE(c.isInPrechart);
    EXPECT_EQ(c.anchors, (std::vector<instancelinedef_t*>{&chart.instanceLines[0], &chart.instanceLines[1]}));
    EXPECT_EQ(c.label.intValue(), 1);  // the default until its text comes

    // Outside the prechart the condition stays hot, and no further warning is added.
    b.procCondition({"B"}, 5, false, true);
    EXPECT_TRUE(chart.conditions[1].isHot);
    EXPECT_EQ(warnings().size(), 1u);
    b.exprNar(0);
    // The label text applies only to the latest condition. The earlier one keeps the default 1.
    b.procCondition();
    EXPECT_EQ(chart.conditions[1].label.intValue(), 0);
    EXPECT_EQ(chart.conditions[0].label.intValue(), 1);
}

TEST_F(ChartBuilderTest, ConditionWithBadAnchors) {
    templatedef_t& chart = openChart({"A"});
    // Each unknown anchor gives its own error, and the whole condition is dropped. The prechart
    // warning is still given.
    b.procCondition({"X", "A", "Y"}, 2, true, true);
    EXPECT_EQ(errors(), (Strings{"$No_such_instance_line_(anchor)", "$No_such_instance_line_(anchor)"}));
    EXPECT_EQ(warnings(), Strings{"$In_the_prechart_all_conditions_are_cold"});
    EXPECT_TRUE(chart.conditions.empty());
    b.exprNar(4);
    b.procCondition();  // dropped
    EXPECT_TRUE(b.fragmentStack().empty());
    EXPECT_TRUE(chart.conditions.empty());

    // A condition with no anchors at all is accepted and stored.
    b.procCondition({}, 6, false, false);
    ASSERT_EQ(chart.conditions.size(), 1u);
    EXPECT_TRUE(chart.conditions[0].anchors.empty());
}

TEST_F(ChartBuilderTest, UpdatesKeepTheConstantOneWithoutText) {
    templatedef_t& chart = openChart({"A"});
    // Without text an update's label is the constant 1.
    b.procLscUpdate("A", 4, false);
    ASSERT_EQ(chart.updates.size(), 1u);
    EXPECT_EQ(chart.updates[0].anchor, &chart.instanceLines[0]);
    EXPECT_EQ(chart.updates[0].label.intValue(), 1);
    b.procLscUpdate("A", 6, true);
    b.exprNar(9);
    b.procLscUpdate();
    EXPECT_EQ(chart.updates[1].label.intValue(), 9);
    EXPECT_TRUE(chart.updates[1].isInPrechart);
    EXPECT_EQ(chart.updates[0].label.intValue(), 1);
    // A text without an expression does not erase the default.
    b.procLscUpdate("A", 7, false);
    b.procLscUpdate();
    EXPECT_EQ(chart.updates[2].label.intValue(), 1);
}

TEST_F(ChartBuilderTest, PrechartFlagAndTextsAfterTheChart) {
    templatedef_t& chart = openChart({"A"});
    EXPECT_FALSE(chart.hasPrechart);
    // hasPrechart sets the flag on the chart that is currently open.
    b.hasPrechart(true);
    EXPECT_TRUE(chart.hasPrechart);
    b.procCondition({"A"}, 1, false, false);
    b.procEnd();
    // After the chart's end no record of it is current any more.
    b.exprNar(5);
    b.procCondition();
    EXPECT_EQ(chart.conditions[0].label.intValue(), 1);
    // Chart callbacks outside any template record nothing and do not fail.
    b.procInstanceLine();
    b.instanceName("L", false);
    b.hasPrechart(true);
    EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace VESK
