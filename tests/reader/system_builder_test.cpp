// System builder: templates, locations, edges, select symbols,
// instantiation, the system line, priorities and system declarations, driven
// callback by callback as the readers drive them.
#include "reader/system_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/model_exceptions.h"
#include "xml_reader_test_support.h"

namespace VESK {
namespace {

using Strings = std::vector<std::string>;

class SystemBuilderTest : public testing::BuilderFixture {
protected:
    // Pushes both bounds as expressions and then calls typeBoundedInt(0), which takes them as the
    // range, so rangeType(0, 3) yields the same calls the grammar makes for int[0,3].
    void rangeType(int32_t low, int32_t high) {
        b.exprNar(low);
        b.exprNar(high);
        b.typeBoundedInt(0);
    }
    // A template with locations A and B, open after the call.
    void openTemplate(const char* name) {
        // The third and fourth arguments are kept only for chart templates (see
        // ChartNamesMakeChartTemplates), so plain templates pass empty strings; the template scope
        // stays open until a procEnd, or a later end that closes it.
        b.procBegin(name, true, "", "");
        b.procState("A", false, false);
        b.procState("B", false, false);
    }
    // A failed lookup is recorded as a nonfatal expectation naming the symbol, and a
    // default-constructed binding is returned so the test can go on.
    binding_t lookup(const char* name) {
        binding_t binding;
        EXPECT_TRUE(b.findSymbol(name, binding)) << name;
        return binding;
    }
};

// P clashes with the earlier template and x with a global variable: each clash gives one error,
// yet all three templates are still appended, and every procEnd returns to the single global
// frame.
TEST_F(SystemBuilderTest, DuplicateTemplateNamesAreReportedOnce) {
    globalInt("x");
    b.procBegin("P", true, "", "");
    b.procEnd();
    b.procBegin("P", true, "", "");
    b.procEnd();
    b.procBegin("x", true, "", "");
    b.procEnd();
    EXPECT_EQ(errors(), (Strings{"$Duplicate_definition_of P", "$Duplicate_definition_of x"}));
    EXPECT_EQ(system.templates().size(), 3u);
    EXPECT_EQ(b.frameCount(), 1u);
}

// Parameters declared before procBegin are pending and taken over by the next template; P is a
// timed automaton because its name is not in lscTemplateNames.
TEST_F(SystemBuilderTest, TemplateTakesThePendingParameters) {
    intParameter("p");
    intParameter("q");
    b.procBegin("P", true, "", "");
    templatedef_t& templ = system.templates().back();
    EXPECT_EQ(templ.parameters.count(), 2u);
    EXPECT_TRUE(templ.isTA);
    binding_t p;
    EXPECT_TRUE(b.findSymbol("p", p));  // the template scope holds its parameters
    b.procEnd();
    // The next template starts without parameters.
    b.procBegin("Q", true, "", "");
    // Zero here shows that procBegin consumed the pending list rather than leaving it in place.
    EXPECT_EQ(system.templates().back().parameters.count(), 0u);
    b.procEnd();
}

// Only names listed in lscTemplateNames become charts and keep their type and mode; for P the
// "ignored" type comes back as an empty string and isTA stays true.
TEST_F(SystemBuilderTest, ChartNamesMakeChartTemplates) {
    b.lscTemplateNames.push_back("C");
    b.procBegin("C", true, "universal", "invariant");
    templatedef_t& chart = system.templates().back();
    EXPECT_FALSE(chart.isTA);
    EXPECT_EQ(chart.type, "universal");
    EXPECT_EQ(chart.mode, "invariant");
    b.procEnd();
    b.procBegin("P", true, "ignored", "ignored");
    EXPECT_TRUE(system.templates().back().isTA);
    EXPECT_EQ(system.templates().back().type, "");
    b.procEnd();
}

// The body of a dynamic template must repeat its declared parameters; a shorter list gives one
// error, and with the count right each differing name gives its own, hence two for c and d.
TEST_F(SystemBuilderTest, DynamicTemplateBodiesCheckTheirParameters) {
    intParameter("a");
    intParameter("b");
    b.declDynamicTemplate("D");
    intParameter("a");
    b.procBegin("D", true, "", "");  // one parameter instead of two
    b.procEnd();
    EXPECT_EQ(errors(), Strings{"Inconsistent parameters"});
    system.discardErrors();

    intParameter("c");
    intParameter("d");
    b.procBegin("D", true, "", "");  // both names differ
    b.procEnd();
    EXPECT_EQ(errors(), (Strings{"Inconsistent parameters", "Inconsistent parameters"}));
    // Neither body is added to the ordinary template list; only the dynamic entry records that it
    // was defined.
    EXPECT_EQ(system.dynamicTemplates().front().isDefined, 1);
    EXPECT_TRUE(system.templates().empty());
}

// Five parameters are declared: int, reference to bool, reference to a broadcast channel, clock
// and reference to a plain channel.
TEST_F(SystemBuilderTest, DynamicTemplateParameterTypes) {
    intParameter("i");
    b.typeBool(0);
    b.declParameter("f", true);  // reference to bool
    b.typeChannel(4);
    b.declParameter("bc", true);  // reference to a broadcast channel
    b.typeClock(0);
    b.declParameter("c", false);
    b.typeChannel(0);
    b.declParameter("ch", true);  // reference to a plain channel
    b.declDynamicTemplate("D");
    const std::string refused =
        "Parameters to a dynamic template must be either booleans or integers and cannot be references";
    // The test pins exactly two refusals for these five parameters, and all five are still stored
    // on the dynamic template.
    EXPECT_EQ(errors(), (Strings{refused, refused}));
    ASSERT_EQ(system.dynamicTemplates().size(), 1u);
    EXPECT_EQ(system.dynamicTemplates().front().parameters.count(), 5u);
}

// Marking A urgent after committed reports an error and leaves A committed only; B takes urgent on
// its own, and a name that is no location gives $Location_expected.
TEST_F(SystemBuilderTest, CommittedAndUrgentExcludeEachOther) {
    openTemplate("P");
    b.procStateCommit("A");
    b.procStateUrgent("A");
    EXPECT_EQ(errors(), Strings{"$States_cannot_be_committed_and_urgent_at_the_same_time"});
    EXPECT_TRUE(lookup("A").declaredType().hasKind(NK_COMMITTED));
    EXPECT_FALSE(lookup("A").declaredType().hasKind(NK_URGENT));
    b.procStateUrgent("B");
    EXPECT_TRUE(lookup("B").declaredType().hasKind(NK_URGENT));
    b.procStateUrgent("nowhere");
    EXPECT_EQ(errors().back(), "$Location_expected");
}

// Naming the global int x as the initial location is refused, and init is set only once a real
// location is named.
TEST_F(SystemBuilderTest, InitialLocationMustBeALocation) {
    globalInt("x");
    openTemplate("P");
    b.procStateInit("x");
    EXPECT_EQ(errors(), Strings{"$Location_expected"});
    b.procStateInit("B");
    EXPECT_EQ(system.templates().back().init, lookup("B"));
}

// The second A is appended to the locations before the TypeException escapes, so the count is
// three: A, B and the duplicate.
TEST_F(SystemBuilderTest, DuplicateLocationThrowsAfterDeclaring) {
    openTemplate("P");
    EXPECT_THROW(b.procState("A", false, false), TypeException);
    EXPECT_EQ(system.templates().back().locations.size(), 3u);
}

// The destination is a branchpoint; with no label calls, guard, update and probability each
// default to the constant 1 while sync stays null.
TEST_F(SystemBuilderTest, EdgeWithoutLabelsHasConstantLabels) {
    openTemplate("P");
    b.procBranchpoint("_c");
    b.procEdgeBegin("A", "_c", false, "act");
    b.procEdgeEnd("A", "_c");
    ASSERT_EQ(system.templates().back().edges.size(), 1u);
    const edgedef_t& edge = system.templates().back().edges.front();
    for (const expression_t* label : {&edge.guard, &edge.assign, &edge.prob}) {
        ASSERT_FALSE(label->isNull());
        EXPECT_EQ(label->nodeKind(), NK_CONSTANT);
        EXPECT_EQ(label->intValue(), 1);
    }
    EXPECT_TRUE(edge.sync.isNull());
    EXPECT_FALSE(edge.controllable);
    EXPECT_EQ(edge.actname, "act");
    EXPECT_NE(edge.src, nullptr);
    EXPECT_NE(edge.dstb, nullptr);
    // Two frames remain, global and template, so procEdgeEnd closed the scope procEdgeBegin opened
    // for select symbols.
    EXPECT_EQ(b.frameCount(), 2u);  // the edge's select scope was left
}

// Each label call takes the top expression: true becomes the guard, 3 the probability, 7 the
// update, and y with procSync(1) a sync node in mode 1; nothing is left on the stack afterwards.
TEST_F(SystemBuilderTest, EdgeLabelsReplaceTheDefaults) {
    openTemplate("P");
    b.procEdgeBegin("A", "B", true, "SKIP");
    b.exprTrue();
    b.procGuard();
    b.exprNar(3);
    b.procProb();
    b.exprNar(7);
    b.procUpdate();
    globalInt("y");  // not a channel, but the builder does not check types
    b.exprId("y");
    b.procSync(1);
    b.procEdgeEnd("A", "B");
    const edgedef_t& edge = system.templates().back().edges.front();
    EXPECT_EQ(edge.prob.intValue(), 3);
    EXPECT_EQ(edge.assign.intValue(), 7);
    ASSERT_FALSE(edge.sync.isNull());
    EXPECT_EQ(edge.sync.nodeKind(), NK_SYNC);
    EXPECT_EQ(edge.sync.syncMode(), 1);
    EXPECT_TRUE(b.fragmentStack().empty());
}

// Each failed edge reports one error: the second edge stops at its unknown source, the third at x,
// a variable rather than a location.
TEST_F(SystemBuilderTest, EdgeWithUnknownEndsDropsItsLabels) {
    globalInt("x");
    openTemplate("P");
    b.procEdgeBegin("A", "B", true, "SKIP");
    b.procEdgeEnd("A", "B");
    b.procEdgeBegin("nowhere", "x", true, "SKIP");
    b.exprTrue();
    b.procGuard();
    b.exprNar(2);
    b.procUpdate();
    b.procEdgeEnd("nowhere", "x");
    b.procEdgeBegin("A", "x", true, "SKIP");
    b.procEdgeEnd("A", "x");
    EXPECT_EQ(errors(),
              (Strings{"$No_such_location_or_branchpoint_(source)", "$No_such_location_or_branchpoint_(destination)"}));
    // Neither failed edge is recorded, and the guard and update pushed inside the second one are
    // thrown away: the only edge keeps the default update 1 and the stack ends empty.
    ASSERT_EQ(system.templates().back().edges.size(), 1u);
    EXPECT_EQ(system.templates().back().edges.front().assign.intValue(), 1);
    EXPECT_TRUE(b.fragmentStack().empty());
    EXPECT_EQ(b.frameCount(), 2u);
}

// A constant int has no range and a bool is not a scalar set or integer, so both selects are
// refused; only i, a range, is kept, with a warning that it shadows the global i.
TEST_F(SystemBuilderTest, SelectSymbols) {
    globalInt("i");
    openTemplate("P");
    b.procEdgeBegin("A", "B", true, "SKIP");
    b.typeInt(1);  // a constant int has no range
    b.procSelect("plain");
    b.typeBool(0);
    b.procSelect("flag");
    rangeType(0, 3);
    b.procSelect("i");
    EXPECT_EQ(errors(), (Strings{"$Range_expected", "$Scalar_set_or_integer_expected"}));
    EXPECT_EQ(warnings(), Strings{"i $shadows_a_variable"});
    const edgedef_t& edge = system.templates().back().edges.front();
    ASSERT_EQ(edge.select.count(), 1u);
    EXPECT_EQ(edge.select.entry(0).name(), "i");
    // Select symbols are declared with constant kind, as this check shows.
    EXPECT_EQ(edge.select.entry(0).declaredType().kindCode(), NK_CONSTANT);
    b.procEdgeEnd("A", "B");
}

// P takes two parameters, so one argument is too few and three too many; an unknown name and a
// variable name are both not templates.
TEST_F(SystemBuilderTest, InstantiationChecksArgumentCounts) {
    intParameter("p");
    intParameter("q");
    b.procBegin("P", true, "", "");
    b.procEnd();
    globalInt("x");
    struct Case {
        const char* name;
        const char* templ;
        uint32_t arguments;
        // A null error means the case must report nothing.
        const char* error;  // null: none
    };
    const Case cases[] = {
        {"I1", "P", 1, "$Too_few_arguments"},
        {"I2", "P", 3, "$Too_many_arguments"},
        {"I3", "Nope", 2, "$Not_a_template"},
        {"I4", "x", 0, "$Not_a_template"},
        {"I5", "P", 2, nullptr},
        {"x", "P", 2, "$Duplicate_definition_of x"},
    };
    for (const Case& c : cases) {
        system.discardErrors();
        b.instantiationBegin(c.name, 0, c.templ);
        // Arguments are pushed as 0, 1, 2 so instantiationEnd has exactly c.arguments expressions
        // to take.
        for (uint32_t i = 0; i < c.arguments; ++i) b.exprNar(static_cast<int32_t>(i));
        b.instantiationEnd(c.name, 0, c.templ, c.arguments);
        EXPECT_EQ(errors(), c.error ? Strings{c.error} : Strings{}) << c.name;
        // The stack is empty and only the global frame remains even after errors, so a failing
        // instantiation still takes its arguments and closes its scope.
        EXPECT_TRUE(b.fragmentStack().empty()) << c.name;
        EXPECT_EQ(b.frameCount(), 1u);
    }
    // Only the complete instantiations are recorded, the duplicate name too.
    ASSERT_EQ(system.instances().size(), 2u);
    EXPECT_EQ(system.instances().front().binding.name(), "I5");
    EXPECT_EQ(system.instances().front().argumentCount, 2);
    EXPECT_EQ(system.instances().back().binding.name(), "x");
}

// k is pending when instantiationBegin is called with one parameter, so it becomes the instance's
// own parameter, and the argument naming k resolves to it without an error.
TEST_F(SystemBuilderTest, InstantiationArgumentsMayNameItsOwnParameters) {
    intParameter("p");
    b.procBegin("P", true, "", "");
    b.procEnd();
    intParameter("k");
    b.instantiationBegin("Q", 1, "P");
    b.exprId("k");
    b.instantiationEnd("Q", 1, "P", 1);
    EXPECT_TRUE(errors().empty());
    ASSERT_EQ(system.instances().size(), 1u);
    EXPECT_EQ(system.instances().front().unboundCount, 1);
    EXPECT_EQ(system.instances().front().parameters.entry(0).name(), "k");
}

// Processes join the system line at the current priority, and incProcPriority raises it for later
// ones only: P and Q stay at 0, R gets 1.
TEST_F(SystemBuilderTest, SystemLineWithPriorities) {
    globalInt("x");
    for (const char* name : {"P", "Q", "R"}) {
        b.procBegin(name, true, "", "");
        b.procEnd();
    }
    b.process("P");
    b.process("Q");
    b.incProcPriority();
    b.process("R");
    EXPECT_EQ(system.processList().size(), 3u);
    EXPECT_EQ(system.processPriorityOf("P"), 0);
    EXPECT_EQ(system.processPriorityOf("Q"), 0);
    EXPECT_EQ(system.processPriorityOf("R"), 1);
    // process throws for an unknown or non-template name and adds nothing, while procPriority with
    // an unknown name only reports an error.
    try {
        b.process("S");
        ADD_FAILURE();
    } catch (const TypeException& e) {
        EXPECT_STREQ(e.what(), "$No_such_process: S");
    }
    try {
        b.process("x");
        ADD_FAILURE();
    } catch (const TypeException& e) {
        EXPECT_STREQ(e.what(), "$Not_a_template: x");
    }
    EXPECT_EQ(system.processList().size(), 3u);
    b.procPriority("T");
    EXPECT_EQ(errors(), Strings{"$No_such_process: T"});
}

// The expression pushed before beginChanPriority becomes the group head; each addChanPriority then
// takes the latest expression with its separator, and defaultChanPriority stands for an entry with
// no expression.
TEST_F(SystemBuilderTest, ChannelPriorityGroups) {
    for (const char* name : {"a", "b", "c"}) {
        b.typeChannel(0);
        b.declVar(name, false);
    }
    b.exprId("a");
    b.beginChanPriority();
    b.exprId("b");
    b.addChanPriority(',');
    b.defaultChanPriority();
    b.addChanPriority('<');
    b.exprId("c");
    b.addChanPriority('<');
    ASSERT_EQ(system.chanPriorityList().size(), 1u);
    const chanprioritydef_t& group = system.chanPriorityList().front();
    EXPECT_EQ(group.head.binding().name(), "a");
    ASSERT_EQ(group.entries.size(), 3u);
    auto entry = group.entries.begin();
    EXPECT_EQ(entry->first, ',');
    EXPECT_EQ(entry->second.binding().name(), "b");
    ++entry;
    EXPECT_EQ(entry->first, '<');
    // The default entry is stored as a null expression after the '<' separator.
    EXPECT_TRUE(entry->second.isNull());
    ++entry;
    EXPECT_EQ(entry->second.binding().name(), "c");
    EXPECT_TRUE(system.declaresChanPriorities());
}

// declProgress(false) takes only a measure, while declProgress(true) takes a guard and a measure,
// the guard pushed first; beforeUpdate and afterUpdate each take one expression.
TEST_F(SystemBuilderTest, ProgressMeasuresAndUpdates) {
    b.exprNar(1);
    b.declProgress(false);
    b.exprTrue();
    b.exprNar(2);
    b.declProgress(true);
    const auto& progress = system.globalDeclarations().progress;
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_TRUE(progress.front().guard.isNull());
    EXPECT_EQ(progress.front().measure.intValue(), 1);
    EXPECT_FALSE(progress.back().guard.isNull());
    EXPECT_EQ(progress.back().measure.intValue(), 2);
    b.exprNar(5);
    b.beforeUpdate();
    b.exprNar(6);
    b.afterUpdate();
    EXPECT_EQ(system.beforeUpdateExpr().intValue(), 5);
    EXPECT_EQ(system.afterUpdateExpr().intValue(), 6);
}

// The chart's select becomes a chart parameter; each ganttStart to ganttEntryEnd pair takes a
// condition and a value, and ganttEntrySelect adds a select to that entry alone.
TEST_F(SystemBuilderTest, GanttChart) {
    b.ganttDeclStart("G");
    rangeType(0, 2);
    b.ganttDeclSelect("i");
    b.ganttStart();
    b.exprTrue();
    b.exprNar(4);
    b.ganttEntryEnd();
    b.ganttStart();
    rangeType(0, 1);
    b.ganttEntrySelect("j");
    b.exprFalse();
    b.exprNar(5);
    b.ganttEntryEnd();
    b.ganttDeclEnd();
    ASSERT_EQ(system.globalDeclarations().ganttCharts.size(), 1u);
    const ganttdef_t& chart = system.globalDeclarations().ganttCharts.front();
    EXPECT_EQ(chart.name, "G");
    EXPECT_EQ(chart.parameters.count(), 1u);
    ASSERT_EQ(chart.entries.size(), 2u);
    EXPECT_EQ(chart.entries.front().select.count(), 0u);
    EXPECT_EQ(chart.entries.front().value.intValue(), 4);
    EXPECT_EQ(chart.entries.back().select.count(), 1u);
    // Back to one frame with an empty stack, so each entry's select scope and the chart scope were
    // closed.
    EXPECT_EQ(b.frameCount(), 1u);
    EXPECT_TRUE(b.fragmentStack().empty());
}

// declIO("P", 1, 3) takes one argument expression pushed first and then three syncs; modes 0, 1
// and 2 are sorted into inputs, outputs and csp, one each.
TEST_F(SystemBuilderTest, IoDeclarations) {
    for (const char* name : {"a", "b", "c"}) {
        b.typeChannel(0);
        b.declVar(name, false);
    }
    b.exprNar(1);  // the argument
    b.exprId("a");
    b.exprSync(0);
    b.exprId("b");
    b.exprSync(1);
    b.exprId("c");
    b.exprSync(2);
    b.declIO("P", 1, 3);
    const auto& declarations = system.globalDeclarations().ioDeclarations;
    ASSERT_EQ(declarations.size(), 1u);
    const iodecldef_t& io = declarations.front();
    EXPECT_EQ(io.instanceName, "P");
    ASSERT_EQ(io.parameters.size(), 1u);
    EXPECT_EQ(io.parameters[0].intValue(), 1);
    EXPECT_EQ(io.inputs.size(), 1u);
    EXPECT_EQ(io.outputs.size(), 1u);
    EXPECT_EQ(io.csp.size(), 1u);
    EXPECT_TRUE(b.fragmentStack().empty());

    // The next synchronisation opens a new declaration.
    b.exprId("a");
    b.exprSync(0);
    b.declIO("Q", 0, 1);
    EXPECT_EQ(declarations.size(), 2u);
}

// A parameter list after the instance name announces parameters but pushes
// no expression: declIO must not take more than the stack holds, and the
// parameters must not reach the next template.
TEST_F(SystemBuilderTest, IoDeclarationNeverPopsPastTheStack) {
    b.typeChannel(0);
    b.declVar("a", false);
    intParameter("n");
    intParameter("m");
    b.exprId("a");
    b.exprSync(1);
    // The parameter count 2 matches the two pending parameters, but only the sync lies on the
    // stack, so the parameter list stays empty.
    b.declIO("P", 2, 1);
    const iodecldef_t& io = system.globalDeclarations().ioDeclarations.front();
    EXPECT_TRUE(io.parameters.empty());
    EXPECT_TRUE(b.fragmentStack().empty());
    b.procBegin("T", true, "", "");
    EXPECT_EQ(system.templates().back().parameters.count(), 0u);
    b.procEnd();
}

// Ends close what their beginnings opened, also scopes left open inside
// them, and an end without a beginning closes nothing.
TEST_F(SystemBuilderTest, EndsCloseTheirOwnScopes) {
    // At global scope both ends find nothing of theirs open and leave the global frame in place.
    b.procEnd();
    b.procEdgeEnd("A", "B");
    EXPECT_EQ(b.frameCount(), 1u);
    openTemplate("P");
    b.procEdgeBegin("A", "B", true, "SKIP");
    b.procEdgeBegin("A", "B", true, "SKIP");  // the first edge was never ended
    b.procEdgeEnd("A", "B");
    // Three frames: global, template, and the scope of the first, unfinished edge; procEdgeEnd
    // closed only the second edge's scope.
    EXPECT_EQ(b.frameCount(), 3u);
    b.procEdgeBegin("A", "B", true, "SKIP");
    // procEnd closes the open edge scope as well as the template's, back to one frame, so g lands
    // in the global declarations.
    b.procEnd();  // nor was this one
    EXPECT_EQ(b.frameCount(), 1u);
    globalInt("g");
    EXPECT_EQ(system.globalDeclarations().variables.back().binding.name(), "g");
}

// Labels whose expressions the reader did not deliver take empty ones
// instead of reading past the stack.
TEST_F(SystemBuilderTest, ShortStacksAreTolerated) {
    openTemplate("P");
    // Both flags ask for an invariant and a rate expression that were never pushed.
    b.procState("C", true, true);
    b.procEdgeBegin("A", "B", true, "SKIP");
    b.procGuard();
    b.procSelect("s");
    b.procEdgeEnd("A", "B");
    b.procEnd();
    b.instantiationBegin("I", 0, "P");
    // P has no parameters, so three claimed arguments give the only error, although none were
    // pushed.
    b.instantiationEnd("I", 0, "P", 3);
    b.declProgress(true);
    EXPECT_EQ(errors(), Strings{"$Too_many_arguments"});
    EXPECT_TRUE(system.templates().back().edges.front().guard.isNull());
}

}  // namespace
}  // namespace VESK
