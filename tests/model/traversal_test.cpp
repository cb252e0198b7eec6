/*
 * Checks the order in which TimedAutomataSystem::traverse calls a SystemVisitor. Recorder logs
 * each callback with the name of what it received and can turn down one template. The expected
 * lists put the global declarations first, in declaration order. Each template then follows with
 * its contents and an end call, and after that the templates and instantiations as instances.
 * Processes, io declarations, progress measures and gantt charts come last, all between a start
 * and an end call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/system.h"
#include "model/system_visitor.h"

using namespace VESK;

namespace {

// Records every callback with the name of what it received.
class Recorder : public SystemVisitor {
public:
    std::vector<std::string> calls;
    std::string skip;  // template whose onTemplateStart answers false

    void onSystemStart(TimedAutomataSystem&) override { calls.push_back("start"); }
    void onSystemEnd(TimedAutomataSystem&) override { calls.push_back("end"); }
    void onVariable(variabledef_t& v) override { calls.push_back("variable " + v.binding.spelling()); }
    bool onTemplateStart(templatedef_t& t) override {
        calls.push_back("template " + t.binding.spelling());
        // Returning false skips the template's contents and its end call.
        return t.binding.spelling() != skip;
    }
    void onTemplateEnd(templatedef_t& t) override { calls.push_back("template end " + t.binding.spelling()); }
    void onLocation(locationdef_t& l) override { calls.push_back("location " + l.binding.spelling()); }
    void onEdge(edgedef_t& e) override { calls.push_back("edge " + std::to_string(e.number)); }
    void onInstance(instancedef_t& i) override { calls.push_back("instance " + i.binding.spelling()); }
    void onProcess(instancedef_t& p) override { calls.push_back("process " + p.binding.spelling()); }
    void onFunction(functiondef_t& f) override { calls.push_back("function " + f.binding.spelling()); }
    void onTypeDefinition(binding_t b) override { calls.push_back("typedef " + b.spelling()); }
    void onIoDeclaration(iodecldef_t& io) override { calls.push_back("io " + io.instanceName); }
    void onProgressMeasure(progressdef_t&) override { calls.push_back("progress"); }
    void onGanttChart(ganttdef_t& g) override { calls.push_back("gantt " + g.name); }
    void onInstanceLine(instancelinedef_t& l) override { calls.push_back("line " + l.binding.spelling()); }
    void onMessage(messagedef_t& m) override { calls.push_back("message " + std::to_string(m.number)); }
    void onCondition(conditiondef_t& c) override { calls.push_back("condition " + std::to_string(c.number)); }
    void onLscUpdate(lscupdatedef_t& u) override { calls.push_back("update " + std::to_string(u.number)); }
};

class TraversalTest : public ::testing::Test {
protected:
    TimedAutomataSystem sys;
    type_t intT = type_t::makePrimitive(NK_INT);
};

}  // namespace

TEST_F(TraversalTest, SingleTemplateSystem) {
    templatedef_t& t = sys.declareTemplate("P", scope_t::makeRoot(), true, "", "");
    locationdef_t& a = t.declareLocation("A", expression_t(), expression_t());
    locationdef_t& b = t.declareLocation("B", expression_t(), expression_t());
    t.declareEdge(a.binding, b.binding, true, "");
    sys.enlistProcess(t);

    Recorder r;
    sys.traverse(r);
    // The built-in clock comes first as a variable; the template is reported as a template, again
    // as an instance, and its enlisted process after that.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"start", "variable t(0)", "template P", "location A", "location B",
                                                 "edge 0", "template end P", "instance P", "process P", "end"}));
}

TEST_F(TraversalTest, FullOrder) {
    declarations_t& g = sys.globalDeclarations();
    // Global declarations are reported in the order declared: recs, the type definition T, the
    // function f and the channel c.
    sys.declareVariable(g, type_t::makeArray(type_t::makeRecord({intT}, {"f"}), type_t()), "recs", expression_t());
    g.scope.declare("T", type_t::makeTypeDefinition("T", intT), nullptr);
    functiondef_t* f = nullptr;
    sys.declareFunction(g, type_t::makeFunction(intT, {}, {}), "f", f);
    sys.declareVariable(g, type_t::makePrefixed(type_t::makePrimitive(NK_CHANNEL), NK_URGENT), "c", expression_t());

    scope_t params = scope_t::makeRoot();
    params.declare("p", intT, nullptr);  // a parameter without record: no call
    templatedef_t& skipped = sys.declareTemplate("S", scope_t::makeRoot(), true, "", "");
    skipped.declareLocation("X", expression_t(), expression_t());
    templatedef_t& chart = sys.declareTemplate("C", params, false, "", "");
    instancelinedef_t& line = chart.newInstanceLine();
    // The line's binding is set after the record exists, so its payload can point at the record.
    line.binding = chart.declarations.scope.declare("L", type_t::makePrimitive(NK_INSTANCE_LINE), &line);
    chart.declareMessage(line.binding, line.binding, 1, false);
    chart.declareCondition({line.binding}, 2, false, false);
    // These are declared as message, condition, update, yet reported as message, update,
    // condition, each numbered from 0 on its own.
    chart.declareLscUpdate(line.binding, 3, false);
    sys.declareDynamicTemplate("D", scope_t::makeRoot());
    sys.recordInstantiation("I", chart, scope_t::makeRoot(), {expression_t::makeInt(1)});

    sys.appendIODeclaration().instanceName = "io";
    sys.appendProgressMeasure(g, expression_t(), expression_t::makeInt(1));
    ganttdef_t gantt;
    gantt.name = "G";
    sys.appendGanttChart(g, gantt);

    Recorder r;
    r.skip = "S";
    // S is refused, so neither its location X nor its end call appears, though it is still
    // reported as an instance; the dynamic template D is visited like any other template.
    sys.traverse(r);
    EXPECT_EQ(r.calls,
              (std::vector<std::string>{
                  "start",      "variable t(0)",  "variable recs", "typedef T",  "function f",  "variable c",
                  "template S",  // skipped: nothing else for it
                  "template C", "line L",         "message 0",     "update 0",   "condition 0", "template end C",
                  "template D", "template end D", "instance S",    "instance C", "instance D",  "instance I",
                  "io io",      "progress",       "gantt G",       "end"}));
}
