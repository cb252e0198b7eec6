// Process preparation for the observer: fresh names of the declared
// variables, instance lines named after compiled processes, processes
// expanded from free parameters, process numbers and private templates.
#include <gtest/gtest.h>

#include "observer_testing.h"

using namespace observer_testing;
using Strings = std::vector<std::string>;

namespace {

// Names already taken get "_o" appended until they are fresh.
TEST(ObserverPreparationTest, DeclaredNamesAreFresh) {
    // A name already taken gets "_o" until free: src becomes src_o, and with src_o also taken
    // src_o_o; untaken names keep their default.
    const struct {
        std::string globals;
        Strings expected;
    } cases[] = {
        {"", {"src", "dst", "mayFire", "nxtCmt", "obsTA", "obsTATemplate"}},
        {"int src;", {"src_o", "dst", "mayFire", "nxtCmt", "obsTA", "obsTATemplate"}},
        {"int src, src_o;", {"src_o_o", "dst", "mayFire", "nxtCmt", "obsTA", "obsTATemplate"}},
        {"int dst, mayFire, nxtCmt; bool obsTA; int obsTATemplate;",
         {"src", "dst_o", "mayFire_o", "nxtCmt_o", "obsTA_o", "obsTATemplate_o"}},
    };
    for (const auto& c : cases) {
        ObserverModel model = aThenB();
        model.globals += c.globals;
        VESK::TimedAutomataSystem system;
        model.load(system);
        TableServices services = TableServices::of(system);
        observer::Composer composer(system, instanceNamed(system, "C"), services);
        composer.translate();
        // The six names in order: sender and receiver variables, fire flag, committed flag,
        // observer process and observer template.
        EXPECT_EQ((Strings{composer.senderName(), composer.receiverName(), composer.fireFlagName(),
                           composer.committedFlagName(), system.observerName(), composer.observerTemplateName()}),
                  c.expected)
            << c.globals;
        // The observer process is the last process and carries the possibly renamed observer name.
        EXPECT_EQ(processNames(system).back(), c.expected[4]);
        // The marker is 1 after a translation; an untranslated system shows 0.
        EXPECT_EQ(system.translationMarker(), 1);
    }
}

// P and Q share T: P gets a private copy, the last process keeps T.
TEST(ObserverPreparationTest, SharedTemplatesAreCopiedPerProcess) {
    ObserverModel model;
    model.globals = "chan c; int g;";
    // T has committed l0, a guard calling its local function f on its local k, and both a send and
    // a receive on c.
    model.automata = {{"T",
                       {"!l0", "~l1", "l2"},
                       {{"l0", "l1", "", "g > 0 && f(k)", "c!", "k = 1"}, {"l1", "l2", "", "", "c?", ""}},
                       "",
                       "int k; bool f(int v) { return v > k; }"}};
    // Two processes of T, both on the system line.
    model.instantiation = "P = T(); Q = T();";
    model.chart = Chart{"C", {"P", "Q"}, {{"P", "Q", 1, "c"}}};
    model.system = "system P, Q;";
    VESK::TimedAutomataSystem system;
    model.load(system);
    TableServices services = TableServices::of(system);
    observer::Composer composer(system, instanceNamed(system, "C"), services);
    composer.translate();
    // Numbers follow the system line: P is 1, Q is 2.
    EXPECT_EQ(composer.processNumbers(), (std::map<std::string, int32_t>{{"P", 1}, {"Q", 2}}));
    const auto& processes = system.processList();
    // The first process moves to its own copy PTemplate while the last keeps T.
    EXPECT_EQ(processes.front().templ->binding.name(), "PTemplate");
    EXPECT_EQ(std::next(processes.begin())->templ->binding.name(), "T");
    const VESK::templatedef_t& copy = templateNamed(system, "PTemplate");
    // The copy keeps the location marks and its initial location and gains its own split location.
    EXPECT_EQ(locationTexts(copy), (Strings{"!l0", "~l1", "l2", "!o_id0"}));
    EXPECT_EQ(copy.init.name(), "l0");
    // The copy's labels refer to its own function and to the same variables.
    const VESK::edgedef_t& send = copy.edges[1];
    // l0 is committed, so the guard gains both mayFire and !nxtCmt, and the updates follow k = 1.
    EXPECT_EQ(edgeText(send),
              "l0 -> o_id0 | g > 0 && f(k) && mayFire && !nxtCmt | c! | k = 1, mayFire = false, src = 1");
    VESK::binding_t f;
    ASSERT_TRUE(copy.declarations.scope.lookup("f", f));
    // The path reads through the rendered guard: operand 0 is g > 0 && f(k) && mayFire, its
    // operand 0 is g > 0 && f(k), and operand 1 of that is the call f(k), whose symbol must be the
    // copy's f.
    EXPECT_EQ(send.guard.operandAt(0).operandAt(0).operandAt(1).primarySymbol(), f);
    VESK::binding_t original;
    ASSERT_TRUE(templateNamed(system, "T").declarations.scope.lookup("f", original));
    // The copy's f is a different binding from T's f.
    EXPECT_NE(f, original);
    // T stays with Q, process 2, so its receive records dst = 2.
    EXPECT_EQ(edgeText(templateNamed(system, "T").edges[0]), "l1 -> l2 | 1 | c? | dst = 2");
}

// T(1,2), expanded by the compiler from T's free parameters, becomes the
// explicit instance T1_2 at the end of the system line.
TEST(ObserverPreparationTest, ExpandedProcessesAreDeclaredByName) {
    ObserverModel model;
    model.globals = "chan c;";
    // The ranges [1,1] and [2,2] leave T only the arguments i = 1 and j = 2.
    model.automata = {{"T", {"t0", "t1"}, {{"t0", "t1", "", "", "c!", ""}}, "const int[1,1] i, const int[2,2] j"},
                      {"R", {"r0", "r1"}, {{"r0", "r1", "", "", "c?", ""}}}};
    model.chart = Chart{"C", {"T(1,2)", "R"}, {{"T(1,2)", "R", 1, "c"}}};
    model.system = "system T, R;";
    VESK::TimedAutomataSystem system;
    model.load(system);
    // Each entry gives the name as the chart writes it, the template and its parameter values.
    TableServices services({{"T(1,2)", "T", {{"i", "1"}, {"j", "2"}}}, {"R", "R", {}}});
    observer::Composer composer(system, instanceNamed(system, "C"), services);
    composer.translate();
    // T1_2 is declared after R, and obsTA comes last.
    EXPECT_EQ(processNames(system), (Strings{"R", "T1_2", "obsTA"}));
    const VESK::instancedef_t& expanded = *std::next(system.processList().begin());
    // The new process has no free parameters left and is declared with the process kind.
    EXPECT_EQ(expanded.unboundCount, 0);
    EXPECT_EQ(expanded.binding.declaredType().kindCode(), VESK::NK_PROCESS);
    Strings arguments;
    // The arguments are read in the template's parameter order.
    for (uint32_t k = 0; k < expanded.templ->parameters.count(); ++k) {
        arguments.push_back(expanded.arguments.at(expanded.templ->parameters.entry(k)).render());
    }
    EXPECT_EQ(arguments, (Strings{"1", "2"}));
    // The chart's instance line now names the explicit process.
    EXPECT_EQ(templateNamed(system, "C").instanceLines[0].binding.name(), "T1_2");
    // Numbers follow the new order, so R is 1 and T1_2 is 2.
    EXPECT_EQ(composer.processNumbers(), (std::map<std::string, int32_t>{{"R", 1}, {"T1_2", 2}}));
    // The observer's message guard uses the new numbers.
    EXPECT_EQ(edgeText(templateNamed(system, "obsTATemplate").edges[0]),
              "lmin -> lmax | src == 2 && dst == 1 | c_o? | src = 0, dst = 0, nxtCmt = true");
}

TEST(ObserverPreparationTest, InstanceLinesMustNameCompiledProcesses) {
    // Each case gives the services table and the exact runtime_error text expected from
    // translate().
    const struct {
        std::vector<observer::CompiledProcess> processes;
        std::string message;
    } cases[] = {
        {{{"R", "R", {}}}, "$No_such_TA_process: T(1,2)"},
        {{{"T(1,2)", "T", {{"i", "1"}, {"j", "2"}}}, {"T(5,2)", "T", {{"i", "5"}, {"j", "2"}}}, {"R", "R", {}}},
         "Unresolved symbol"},
        {{{"T(1,2)", "T", {{"i", "x"}, {"j", "2"}}}, {"R", "R", {}}}, "Error in Translator::getMapping()."},
    };
    for (const auto& c : cases) {
        ObserverModel model;
        model.globals = "chan c;";
        // Neither template needs edges, since every case must fail before any edge matters.
        model.automata = {{"T", {"t0"}, {}, "const int[1,1] i, const int[2,2] j"}, {"R", {"r0"}, {}}};
        model.chart = Chart{"C", {"T(1,2)", "R"}, {{"T(1,2)", "R", 1, "c"}}};
        model.system = "system T, R;";
        VESK::TimedAutomataSystem system;
        model.load(system);
        TableServices services(c.processes);
        observer::Composer composer(system, instanceNamed(system, "C"), services);
        // translate() must throw; if it returns, the case fails with its expected message.
        try {
            composer.translate();
            ADD_FAILURE() << "no failure for " << c.message;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// A chart parameter in an instance line's arguments takes the value the
// chart instance gives it; the line written T(id) stands for the compiled
// process T(2).
TEST(ObserverPreparationTest, ChartParametersInInstanceLines) {
    ObserverModel model;
    model.globals = "chan c;";
    model.automata = {{"T", {"t0", "t1"}, {{"t0", "t1", "", "", "c!", ""}}, "const int[2,2] i"},
                      {"R", {"r0", "r1"}, {{"r0", "r1", "", "", "c?", ""}}}};
    model.chart = Chart{"C", {"T(id)", "R"}, {{"T(id)", "R", 1, "c"}}};
    model.chart.parameters = "const int id";
    model.instantiation = "S = C(2);";
    model.system = "system T, R;";
    VESK::TimedAutomataSystem system;
    model.load(system);
    // The compiled process T(2) is listed under the name it has once id takes its value.
    TableServices services({{"T(2)", "T", {{"i", "2"}}}, {"R", "R", {}}});
    observer::Composer composer(system, instanceNamed(system, "S"), services);
    composer.translate();
    // The line T(id) becomes T2, using id = 2 from S = C(2).
    EXPECT_EQ(templateNamed(system, "C").instanceLines[0].binding.name(), "T2");
    EXPECT_EQ(processNames(system), (Strings{"R", "T2", "obsTA"}));
    // The observer is instantiated with the chart instance's argument.
    const VESK::instancedef_t& observer = instanceNamed(system, "obsTA");
    // The observer instance gets the chart instance's single argument.
    ASSERT_EQ(observer.arguments.size(), 1u);
    EXPECT_EQ(observer.arguments.begin()->second.render(), "2");
}

}  // namespace
