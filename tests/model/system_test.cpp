/*
 * Drives TimedAutomataSystem as the builder of a model whose global declarations start with a
 * built-in clock. The tests add variables, functions, templates with their locations, branchpoints
 * and edges, and full, partial and chained instantiations. They also cover processes on the system
 * line, dynamic templates, priorities, chart templates, and gantt, progress and io records. A
 * duplicate name throws TypeException after its record has already been appended, as several tests
 * check, and the last test shows how the error and warning lists are capped and summarised.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "model/model_exceptions.h"
#include "model/system.h"

using namespace VESK;

namespace {

class SystemTest : public ::testing::Test {
protected:
    TimedAutomataSystem sys;
    type_t intT = type_t::makePrimitive(NK_INT);

    scope_t params(std::initializer_list<const char*> names) {
        // Nests the scope under the global declarations and declares each name as an int binding
        // with no payload record.
        scope_t s = scope_t::makeNested(sys.globalDeclarations().scope);
        for (const char* n : names) s.declare(n, intT, nullptr);
        return s;
    }
    std::string duplicateMessage(const std::function<void()>& f) {
        // Returns the TypeException text, or the marker "no exception" when f completes, so a test
        // compares one string either way.
        try {
            f();
        } catch (const TypeException& e) {
            return e.what();
        }
        return "no exception";
    }
};

}  // namespace

TEST_F(SystemTest, FreshSystemHoldsTheGlobalClock) {
    scope_t g = sys.globalDeclarations().scope;
    ASSERT_EQ(g.count(), 1u);
    binding_t clock = g.entry(0);
    // The clock's binding is named t(0); its payload is the only global variable record, whose
    // initialiser is null.
    EXPECT_EQ(clock.spelling(), "t(0)");
    EXPECT_EQ(clock.declaredType().kindCode(), NK_CLOCK);
    EXPECT_EQ(clock.declaredType().span(), NO_SPAN);
    ASSERT_EQ(sys.globalDeclarations().variables.size(), 1u);
    EXPECT_EQ(clock.payload(), &sys.globalDeclarations().variables.front());
    EXPECT_TRUE(sys.globalDeclarations().variables.front().initialiser.isNull());
    EXPECT_FALSE(sys.anyErrors());
    EXPECT_FALSE(sys.anyWarnings());
    EXPECT_FALSE(sys.sawUrgentClockGuard());
    EXPECT_FALSE(sys.declaresChanPriorities());
    EXPECT_FALSE(sys.sawStrictInvariant());
    EXPECT_FALSE(sys.sawClockRate());
    EXPECT_FALSE(sys.sawStrictLowerBoundControllable());
    EXPECT_FALSE(sys.sawBroadcastClockGuard());
    // All feature flags start off, the marker is 0 and the sync style None, with no observer name
    // and no before-update expression.
    EXPECT_EQ(sys.translationMarker(), 0);
    EXPECT_EQ(sys.syncStyle(), SyncStyle::None);
    EXPECT_TRUE(sys.observerName().empty());
    EXPECT_TRUE(sys.beforeUpdateExpr().isNull());
}

TEST_F(SystemTest, FlagsAndSyncStyle) {
    sys.noteStrictInvariant();
    sys.noteBroadcastClockGuard();
    sys.setSyncStyle(SyncStyle::Mixed);
    sys.setTranslationMarker(1);
    EXPECT_TRUE(sys.sawStrictInvariant());
    EXPECT_TRUE(sys.sawBroadcastClockGuard());
    // Each note call sets only its own flag, so the clock-rate flag stays off.
    EXPECT_FALSE(sys.sawClockRate());
    EXPECT_EQ(sys.syncStyle(), SyncStyle::Mixed);
    EXPECT_EQ(sys.translationMarker(), 1);
}

TEST_F(SystemTest, DuplicateVariable) {
    declarations_t& g = sys.globalDeclarations();
    sys.declareVariable(g, intT, "v", expression_t::makeInt(1));
    // The second v throws, yet its record is still appended.
    std::string msg = duplicateMessage([&] { sys.declareVariable(g, intT, "v", expression_t::makeInt(2)); });
    EXPECT_EQ(msg, "$Duplicate_definition_of v");
    // Three records: the clock, the first v and the failed second v; lookup of v now finds the
    // failed record's binding.
    EXPECT_EQ(g.variables.size(), 3u);
    binding_t found;
    ASSERT_TRUE(g.scope.lookup("v", found));
    EXPECT_EQ(found, g.variables.back().binding);
    EXPECT_TRUE(g.variables.back().initialiser.isNull());  // not set after the failure
}

TEST_F(SystemTest, FunctionsAndLocalVariables) {
    declarations_t& g = sys.globalDeclarations();
    type_t ft = type_t::makeFunction(intT, {}, {});
    functiondef_t* f = nullptr;
    EXPECT_TRUE(sys.declareFunction(g, ft, "f", f));
    ASSERT_NE(f, nullptr);
    // The function binding's payload is its own record, so the record can be reached from the
    // binding.
    EXPECT_EQ(f->binding.payload(), f);
    functiondef_t* again = nullptr;
    // A duplicate function reports false instead of throwing, but a second record is still added
    // and handed back.
    EXPECT_FALSE(sys.declareFunction(g, ft, "f", again));
    EXPECT_NE(again, f);
    EXPECT_EQ(g.functions.size(), 2u);

    scope_t body = scope_t::makeNested(g.scope);
    // The local goes both into the function's list and into the given body scope, where it is the
    // first entry, and its initialiser is kept.
    variabledef_t& local = sys.declareLocalVariable(*f, body, intT, "l", expression_t::makeInt(3));
    EXPECT_EQ(f->localVariables.size(), 1u);
    EXPECT_EQ(local.initialiser.intValue(), 3);
    EXPECT_EQ(body.positionOfName("l"), 0);
}

TEST_F(SystemTest, TemplatesLocationsAndEdges) {
    templatedef_t& t = sys.declareTemplate("P", params({"a", "b"}), true, "", "");
    // The template record's templ points at itself; instances take this field, which is how a
    // chained instantiation below still leads back to the template.
    EXPECT_EQ(t.templ, &t);
    EXPECT_EQ(t.unboundCount, 2);
    // Both parameters are also entries of the declarations scope, and the template's type has one
    // child per unbound parameter.
    EXPECT_EQ(t.declarations.scope.count(), 2u);
    EXPECT_EQ(t.binding.declaredType().kindCode(), NK_INSTANCE);
    EXPECT_EQ(t.binding.declaredType().childCount(), 2u);
    binding_t a;
    ASSERT_TRUE(t.declarations.scope.lookup("a", a));
    EXPECT_EQ(a, t.parameters.entry(0));
    binding_t clock;
    // The global clock t(0) is also found from the template's declarations scope.
    EXPECT_TRUE(t.declarations.scope.lookup("t(0)", clock));

    locationdef_t& l0 = t.declareLocation("L0", expression_t(), expression_t());
    branchpointdef_t& bp = t.declareBranchpoint("B");
    locationdef_t& l1 = t.declareLocation("L1", expression_t::makeInt(1), expression_t());
    // Locations and branchpoints are numbered separately: L0 is 0, the branchpoint B is 0 and L1
    // is 1.
    EXPECT_EQ(l1.number, 1);
    EXPECT_EQ(bp.number, 0);

    edgedef_t& e0 = t.declareEdge(l0.binding, bp.binding, true, "go");
    EXPECT_EQ(e0.number, 0);
    // Each end of an edge is resolved from its binding to either a location or a branchpoint
    // record, and the other pointer stays null.
    EXPECT_EQ(e0.src, &l0);
    EXPECT_EQ(e0.srcb, nullptr);
    EXPECT_EQ(e0.dst, nullptr);
    EXPECT_EQ(e0.dstb, &bp);
    EXPECT_TRUE(e0.select.isNull());
    EXPECT_EQ(e0.actname, "go");
    for (int i = 0; i < 4; ++i) t.declareEdge(bp.binding, l1.binding, false, "");
    // Edges are numbered in order across the template: 0 for the first, 1 to 4 for the loop, so
    // this one is 5.
    EXPECT_EQ(t.declareEdge(l1.binding, l0.binding, false, "").number, 5);

    sys.declareVariable(t.declarations, intT, "x", expression_t());
    // Declaring location x clashes with the variable x and throws.
    std::string msg = duplicateMessage([&] { t.declareLocation("x", expression_t(), expression_t()); });
    EXPECT_EQ(msg, "$Duplicate_definition_of x");
    // The failed location is still appended, giving three.
    EXPECT_EQ(t.locations.size(), 3u);
    // The scope entries run a, b, L0, B, L1, then the variable x at 5 and the failed location x at
    // 6, which the name index now points to.
    EXPECT_EQ(t.declarations.scope.positionOfName("x"), 6);
}

TEST_F(SystemTest, AbsorbVariablesSharesBindings) {
    templatedef_t& src = sys.declareTemplate("S", params({}), true, "", "");
    templatedef_t& dst = sys.declareTemplate("D", params({}), true, "", "");
    sys.declareVariable(src.declarations, intT, "v", expression_t::makeInt(4));
    // absorbVariables copies the variable records into dst and lists their bindings in dst's
    // scope, while the source keeps its record and stays the owner.
    templatedef_t::absorbVariables(src, dst);
    ASSERT_EQ(dst.declarations.variables.size(), 1u);
    EXPECT_EQ(src.declarations.variables.size(), 1u);
    EXPECT_EQ(dst.declarations.variables.front().binding, src.declarations.variables.front().binding);
    EXPECT_EQ(dst.declarations.scope.entry(0), src.declarations.scope.entry(0));
    EXPECT_EQ(dst.declarations.scope.entry(0).owner(), src.declarations.scope);
}

TEST_F(SystemTest, InstantiationAndPartialInstantiation) {
    templatedef_t& t = sys.declareTemplate("P", params({"a", "b"}), true, "", "");
    instancedef_t& full = sys.recordInstantiation("Full", t, params({}),
                                                  {expression_t::makeInt(1), expression_t::makeInt(2)});
    // Fully bound: no unbound parameters, two arguments, and an instance type with no children.
    EXPECT_EQ(full.unboundCount, 0);
    EXPECT_EQ(full.argumentCount, 2);
    // The instance parameters also hold the template's a and b, appended after the caller's own
    // empty scope.
    EXPECT_EQ(full.parameters.count(), 2u);
    EXPECT_EQ(full.arguments.size(), 2u);
    EXPECT_EQ(full.templ, &t);
    EXPECT_EQ(full.binding.declaredType().childCount(), 0u);

    scope_t free = params({"k"});
    binding_t k = free.entry(0);
    instancedef_t& partial = sys.recordInstantiation("Part", t, free,
                                                     {expression_t::makeIdentifier(k), expression_t::makeInt(2)});
    // k stays free, so one parameter is unbound and the type keeps one child; the scope becomes k,
    // a, b.
    EXPECT_EQ(partial.unboundCount, 1);
    EXPECT_EQ(partial.argumentCount, 2);
    ASSERT_EQ(partial.parameters.count(), 3u);
    EXPECT_EQ(partial.parameters.entry(0), k);
    EXPECT_EQ(free.count(), 3u);  // the caller's scope is shared
    EXPECT_EQ(partial.arguments.size(), 2u);
    EXPECT_EQ(partial.binding.declaredType().childCount(), 1u);

    // Instantiating the partial instance binds k to 9 and adds it to the two inherited arguments,
    // giving three, and templ still leads back to P.
    instancedef_t& again = sys.recordInstantiation("Again", partial, params({}), {expression_t::makeInt(9)});
    EXPECT_EQ(again.arguments.size(), 3u);
    EXPECT_EQ(again.arguments.at(k).intValue(), 9);
    EXPECT_EQ(again.templ, &t);
    // The instance list holds all three records.
    EXPECT_EQ(sys.instances().size(), 3u);
}

TEST_F(SystemTest, ProcessesOnTheSystemLine) {
    templatedef_t& t = sys.declareTemplate("P", params({}), true, "", "");
    t.declareLocation("L", expression_t(), expression_t());
    instancedef_t& p = sys.enlistProcess(t);
    // A process takes the template's name; its type lists the template's locations as labelled
    // children and its payload is the instance record.
    EXPECT_EQ(p.binding.spelling(), "P");
    EXPECT_EQ(p.binding.declaredType().kindCode(), NK_PROCESS);
    EXPECT_EQ(p.binding.declaredType().childLabel(0), "L");
    EXPECT_EQ(p.binding.payload(), &p);
    binding_t found;
    sys.globalDeclarations().scope.lookup("P", found);
    // Lookup of P in the global scope returns the process binding.
    EXPECT_EQ(found, p.binding);

    templatedef_t& u = sys.declareTemplate("U", params({"a"}), true, "", "");
    instancedef_t& q = sys.enlistProcess(u);
    // A template with a parameter gives a process set instead of a single process.
    EXPECT_EQ(q.binding.declaredType().kindCode(), NK_PROCESS_SET);
    instancedef_t& r = sys.enlistProcess(t);
    (void)r;
    ASSERT_EQ(sys.processList().size(), 3u);

    binding_t qb = q.binding;
    // withdrawProcess takes the process off the list and out of the global scope, and the two
    // enlistments of P remain in order.
    sys.withdrawProcess(qb);
    EXPECT_EQ(sys.processList().size(), 2u);
    EXPECT_EQ(sys.globalDeclarations().scope.positionOf(qb), -1);
    EXPECT_EQ(sys.processList().front().binding.spelling(), "P");
    EXPECT_EQ(sys.processList().back().binding.spelling(), "P");
}

TEST_F(SystemTest, DynamicTemplates) {
    sys.declareTemplate("Static", params({}), true, "", "");
    templatedef_t& d0 = sys.declareDynamicTemplate("D0", params({}));
    // Only dynamic templates enter the table; the static one is left out.
    EXPECT_EQ(sys.dynamicTemplateTable().size(), 1u);
    templatedef_t& d1 = sys.declareDynamicTemplate("D1", params({"x"}));
    EXPECT_TRUE(d1.isDynamic);
    EXPECT_TRUE(d1.isTA);
    EXPECT_EQ(d1.dynamicIndex, 1);
    const std::vector<templatedef_t*>& table = sys.dynamicTemplateTable();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0], &d0);
    // dynamicIndex is the template's position in the table, so D1 with index 1 sits at table[1].
    EXPECT_EQ(table[d1.dynamicIndex], &d1);
    EXPECT_EQ(sys.findDynamicTemplate("D1"), &d1);
    // findDynamicTemplate searches only dynamic templates, so a static name gives null.
    EXPECT_EQ(sys.findDynamicTemplate("Static"), nullptr);
}

TEST_F(SystemTest, Priorities) {
    EXPECT_EQ(sys.processPriorityOf("P"), 0);
    sys.setProcessPriority("P", 0);
    // Setting priority 0 is stored but does not turn on channel priorities; only the nonzero value
    // does.
    EXPECT_EQ(sys.processPriorityOf("P"), 0);
    EXPECT_FALSE(sys.declaresChanPriorities());
    sys.setProcessPriority("P", 2);
    EXPECT_EQ(sys.processPriorityOf("P"), 2);
    EXPECT_TRUE(sys.declaresChanPriorities());

    TimedAutomataSystem other;
    other.openChanPriority(expression_t());
    // Opening a channel priority group, even with a null head, turns the flag on.
    EXPECT_TRUE(other.declaresChanPriorities());
    other.extendChanPriority('<', expression_t::makeInt(1));
    ASSERT_EQ(other.chanPriorityList().size(), 1u);
    EXPECT_TRUE(other.chanPriorityList().front().head.isNull());
    // extendChanPriority adds a separator and expression pair to that group.
    EXPECT_EQ(other.chanPriorityList().front().entries.front().first, '<');
}

TEST_F(SystemTest, ChartTemplatesAndInstances) {
    templatedef_t& chart = sys.declareTemplate("C", params({}), false, "existential", "invariant");
    EXPECT_EQ(chart.binding.declaredType().kindCode(), NK_LSC_INSTANCE);
    // A chart template gets the chart instance type, and with the mode invariant it is an
    // invariant chart.
    EXPECT_TRUE(chart.isInvariantChart());
    templatedef_t& ta = sys.declareTemplate("T", params({}), true, "", "invariant");
    // The same mode on a TA template does not make it an invariant chart.
    EXPECT_FALSE(ta.isInvariantChart());
    instancedef_t& ci = sys.recordLscInstantiation("CI", chart, params({}), {});
    EXPECT_EQ(ci.binding.declaredType().kindCode(), NK_LSC_INSTANCE);
    // Chart instantiations go to their own list.
    EXPECT_EQ(sys.chartInstances().size(), 1u);

    instancelinedef_t& line = chart.newInstanceLine();
    templatedef_t& target = sys.declareTemplate("Q", params({"n"}), true, "", "");
    // bindInstanceLine points the line at the target template and records one argument for its
    // parameter n.
    sys.bindInstanceLine(line, target, params({}), {expression_t::makeInt(3)});
    EXPECT_EQ(line.templ, &target);
    EXPECT_EQ(line.argumentCount, 1);
    EXPECT_EQ(line.arguments.size(), 1u);
}

TEST_F(SystemTest, GanttAndProgressAndIo) {
    declarations_t& g = sys.globalDeclarations();
    ganttdef_t chart;
    chart.name = "G";
    chart.entries.push_back(ganttentry_t{scope_t(), expression_t::makeInt(1), expression_t::makeInt(2)});
    sys.appendGanttChart(g, chart);
    // appendGanttChart stores a copy, so clearing the local chart afterwards leaves the stored
    // entries.
    chart.entries.clear();
    ASSERT_EQ(g.ganttCharts.size(), 1u);
    EXPECT_EQ(g.ganttCharts.front().entries.size(), 1u);
    sys.appendProgressMeasure(g, expression_t(), expression_t::makeInt(1));
    EXPECT_EQ(g.progress.size(), 1u);
    iodecldef_t& io = sys.appendIODeclaration();
    io.instanceName = "I";
    // appendIODeclaration returns a reference into the global io list, so a name set through it
    // shows in the list.
    EXPECT_EQ(g.ioDeclarations.front().instanceName, "I");
}

// Up to the limit every record is kept; past it the last record counts the
// ones left out and points at no text. Errors and warnings count apart.
TEST_F(SystemTest, DiagnosticsPastTheLimitAreCountedInOneSummary) {
    sys.recordPosition(1, 0, 1, "/nta/declaration");
    // Exactly kMaxDiagnosticRecords errors fill the list, and the last message e999 shows the
    // limit is 1000.
    for (uint32_t i = 0; i < kMaxDiagnosticRecords; ++i) sys.reportError(1, 2, "e" + std::to_string(i));
    ASSERT_EQ(sys.errorList().size(), kMaxDiagnosticRecords);
    EXPECT_EQ(sys.errorList().back().message, "e999");

    struct Case {
        size_t extra;
        const char* summary;
    };
    for (Case c : {Case{1, "... and 2 more errors"}, Case{499, "... and 501 more errors"}}) {
        for (size_t i = 0; i < c.extra; ++i) sys.reportError(1, 2, "more");
        ASSERT_EQ(sys.errorList().size(), kMaxDiagnosticRecords);
        const diagnostic_t& last = sys.errorList().back();
        // The first extra error replaces the last record with a summary counting the displaced
        // e999 and the extra one, 2. Then 499 more make 501.
        EXPECT_EQ(last.message, c.summary);
        // The summary's start offset lies below its start mark's offset, and it carries no
        // context.
        EXPECT_LT(last.startPosition, last.start.position);
        EXPECT_TRUE(last.context.empty());
        // Records before the last stay unchanged.
        EXPECT_EQ(sys.errorList()[kMaxDiagnosticRecords - 2].message, "e998");
    }

    for (uint32_t i = 0; i < 3 * kMaxDiagnosticRecords; ++i) sys.reportWarning(1, 2, "w");
    ASSERT_EQ(sys.warningList().size(), kMaxDiagnosticRecords);
    // Warnings are capped on their own count: 3000 reported minus 999 kept gives 2001 in the
    // summary.
    EXPECT_EQ(sys.warningList().back().message, "... and 2001 more warnings");

    sys.discardErrors();
    // discardErrors also resets the overflow count, so the next error is recorded as the only one.
    sys.reportError(1, 2, "fresh");
    ASSERT_EQ(sys.errorList().size(), 1u);
    EXPECT_EQ(sys.errorList().back().message, "fresh");
}
