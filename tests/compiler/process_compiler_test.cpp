// Processes and locations: free parameters expand into one process per
// combination of values, each frame starts with its index constant, and
// every location gets its table entry, labels, location variable and slot.
#include "compiled_model.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "compiler/no_state.h"
#include "runtime/location.h"
#include "runtime/location_variable.h"
#include "runtime/process.h"
#include "runtime/runtime_errors.h"

namespace bytecode_testing {
namespace {

// Collects the compiled processes' names in the order getProcesses returns them, which the tests
// compare against the expected expansion order.
std::vector<std::string> processNames(const System& s) {
    std::vector<std::string> names;
    for (const ProcessRef& p : s.getProcesses()) names.push_back(p->getName());
    return names;
}

// Each row gives a parameter list and the process names it must expand to. With "int[0,1] i,
// int[0,2] j" the last parameter varies fastest, so P(0,2) comes before P(1,0). An empty list
// yields a single process named plainly P, with no parentheses.
TEST(ProcessCompiler, FreeParametersExpandFirstParameterSlowest) {
    struct Row {
        const char* parameters;
        std::vector<std::string> names;
    } rows[] = {
        {"int[0,2] id", {"P(0)", "P(1)", "P(2)"}},
        {"int[0,1] i, int[0,2] j", {"P(0,0)", "P(0,1)", "P(0,2)", "P(1,0)", "P(1,1)", "P(1,2)"}},
        {"", {"P"}},
    };
    for (const Row& row : rows) {
        CompiledModel m;
        m.document(nta("", automaton("P", row.parameters, "int v;", location("A") + "<init ref=\"A\"/>"), "system P;"));
        System& s = m.compile();
        EXPECT_EQ(processNames(s), row.names) << row.parameters;
        NoState none;
        // Each process's number equals its position in the list, and its only location is also its
        // initial one.
        for (size_t k = 0; k < row.names.size(); ++k) {
            const Process& p = *s.getProcesses()[k];
            EXPECT_EQ(p.getNumber(), static_cast<int32_t>(k));
            EXPECT_EQ(p.getTemplateName(), "P");
            ASSERT_EQ(p.getLocations().size(), 1u);
            EXPECT_EQ(p.getInitialLocation(), p.getLocations()[0]);
            EXPECT_EQ(p.getInitialLocation()->getProcessIndex(), p.getNumber());
            // The declaration "int v;" must become a separate variable per process, found as
            // "P(1).v" and so on, so instances never share state.
            EXPECT_NE(s.findVariable(p.getName() + ".v"), nullptr) << "each instance has its own v";
        }
        // P has exactly one location, so the location table holds one entry per process.
        EXPECT_EQ(s.getLocationTable().size(), static_cast<int32_t>(row.names.size()));
    }
}

TEST(ProcessCompiler, ParametersPrioritiesAndIndexConstants) {
    CompiledModel m;
    // "system P < R" puts R in a higher priority class than both instances of P. R's reference
    // parameter r is bound to the global g and its constant k to 7.
    m.document(nta("int g;",
                   automaton("P", "int[0,1] id", "", location("A") + "<init ref=\"A\"/>") +
                       automaton("Q", "int &r, const int k", "", location("B") + "<init ref=\"B\"/>"),
                   "R = Q(g, 7); system P < R;"));
    System& s = m.compile();
    ASSERT_EQ(processNames(s), (std::vector<std::string>{"P(0)", "P(1)", "R"}));
    const Process& p1 = *s.getProcesses()[1];
    const Process& r = *s.getProcesses()[2];
    // Parameters are kept as name and value text: the free parameter id records "1" for P(1), and
    // R records the argument texts "g" and "7".
    EXPECT_EQ(p1.parameters, (std::vector<std::pair<std::string, std::string>>{{"id", "1"}}));
    EXPECT_EQ(r.parameters, (std::vector<std::pair<std::string, std::string>>{{"r", "g"}, {"k", "7"}}));
    EXPECT_EQ(s.getProcesses()[0]->priority, p1.priority) << "instances share the priority of P";
    EXPECT_LT(p1.priority, r.priority);
    EXPECT_EQ(r.getTemplateName(), "Q");
    // Each frame begins with the constant holding its process's index; the
    // innermost frame of P describes the last instance laid out through it.
    NoState none;
    // P's symbol has a child frame for the instances. Because both instances are laid out through
    // it, the constant at its offset holds the last one's index, 1. R's frame starts with its own
    // process index, 2.
    Symbol* innermost = m.symbol("P")->getFirstChild();
    ASSERT_NE(innermost, nullptr);
    EXPECT_EQ(s.getVariable(innermost->getAbsoluteOffset())->getValue(none), 1);
    EXPECT_EQ(s.getVariable(m.symbol("R")->getAbsoluteOffset())->getValue(none), 2);
    // P's frame followed directly by R's must end exactly at the static variable count, so no
    // variable lies outside or between the frames.
    EXPECT_EQ(m.symbol("P")->getSize() + m.symbol("R")->getSize() + m.symbol("P")->getAbsoluteOffset(),
              s.getStaticVariableCount())
        << "the outer frame covers both instances";
}

TEST(ProcessCompiler, EmptyFreeParameterRangeIsACompileError) {
    CompiledModel m;
    // With N = 2 the range int[2,1] holds no value, and compile must throw a CompileError carrying
    // this message key rather than produce zero processes.
    m.document(
        nta("const int N = 2;", automaton("P", "int[N,1] id", "", location("A") + "<init ref=\"A\"/>"), "system P;"));
    try {
        m.compile();
        ADD_FAILURE() << "compiled an empty range";
    } catch (const CompileError& e) {
        EXPECT_STREQ(e.what(), "$Upper_bound_must_be_larger_than_lower_bound");
    }
}

TEST(LocationCompiler, FlagsLabelsAndLocationVariables) {
    CompiledModel m;
    // Locations keep document order: A gets local index 0, urgent B with invariant x <= 5 gets
    // index 1, and committed C gets index 2.
    m.document(nta("clock x; int[0,3] n;",
                   automaton("P", "", "",
                             location("A") + location("B", "x <= 5", "urgent") + location("C", "", "committed") +
                                 "<init ref=\"A\"/>"),
                   "system P;"));
    System& s = m.compile();
    const Process& p = *s.getProcesses()[0];
    ASSERT_EQ(p.getLocations().size(), 3u);
    const Location& a = *p.getLocations()[0];
    const Location& b = *p.getLocations()[1];
    const Location& c = *p.getLocations()[2];
    EXPECT_EQ(a.getName(), "A");
    EXPECT_EQ(b.getLocalIndex(), 1);
    EXPECT_FALSE(a.isUrgent() || a.isCommitted());
    EXPECT_TRUE(b.isUrgent());
    EXPECT_FALSE(b.isCommitted());
    EXPECT_TRUE(c.isCommitted());
    // A location without an invariant still has an invariant expression, the constant 1, plus an
    // empty text, a zero cost rate and a null exponential rate.
    EXPECT_EQ(a.getInvariantText(), "") << "no invariant: the constant 1 and no text";
    const VESK::templatedef_t& templ = model_testing::templateOf(m.parsed, "P");
    EXPECT_EQ(b.getInvariantText(), templ.locations[1].invariant.render(true)) << "the checked invariant's text";
    EXPECT_NE(b.getInvariantText().find("x <= 5"), std::string::npos);
    NoState none;
    EXPECT_EQ(a.getInvariant()->evaluate(none), 1);
    EXPECT_EQ(a.getCostRate()->evaluate(none), 0);
    EXPECT_EQ(a.getExponentialRate(), nullptr);
    // The location Symbol designates the location variable.
    for (const Location* l : p.getLocations()) {
        Symbol* symbol = m.symbol("P")->lookup(
            model_testing::bindingOf(model_testing::templateOf(m.parsed, "P").declarations.scope, l->getName()));
        ASSERT_NE(symbol, nullptr);
        auto* variable = dynamic_cast<LocationVariable*>(s.getVariable(symbol->getAbsoluteOffset()));
        ASSERT_NE(variable, nullptr) << l->getName();
        EXPECT_EQ(variable->getLocation(), l);
    }
}

}  // namespace
}  // namespace bytecode_testing

namespace bytecode_testing {
namespace {

// The lines of one section of the compile-only dump, headers excluded.
std::vector<std::string> dumpSection(const std::string& dump, const std::string& name) {
    // Skips lines until one equals name exactly, then gathers lines up to the next blank line,
    // dropping those that start with '#'. Example: "locations\n#h\n5:A\n6:B\n\nx" gives {"5:A",
    // "6:B"}. If the name never appears, the result is empty.
    std::vector<std::string> lines;
    std::istringstream in(dump);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!inside) {
            inside = line == name;
            continue;
        }
        // A blank line ends the section. A section that runs to the end of the dump simply ends
        // when getline fails.
        if (line.empty()) break;
        if (line[0] != '#') lines.push_back(line);
    }
    return lines;
}

// An invariant that calls a function adds the call's return variable before
// the location variable exists; the dump's locations line and the location's
// Symbol still name the location variable.
TEST(LocationCompiler, HiddenVariablesOfTheInvariantDoNotShiftTheLocationVariable) {
    CompiledModel m;
    m.document(nta("clock x; int f() { return 5; }",
                   automaton("P", "", "", location("A", "x <= f()") + location("B") + "<init ref=\"A\"/>"),
                   "system P;"));
    m.switches.compileOnly = true;
    System& s = m.compile();
    EXPECT_EQ(m.hookCalls, 1);
    const std::vector<std::string> lines = dumpSection(m.dump.str(), "locations");
    ASSERT_EQ(lines.size(), 2u) << m.dump.str();
    const VESK::templatedef_t& templ = model_testing::templateOf(m.parsed, "P");
    for (size_t k = 0; k < 2; ++k) {
        // Each locations line begins with a variable id before its first ':'. stoi reads that id,
        // which must name a LocationVariable for the k-th location.
        const int32_t id = std::stoi(lines[k].substr(0, lines[k].find(':')));
        auto* variable = dynamic_cast<LocationVariable*>(s.getVariable(id));
        ASSERT_NE(variable, nullptr) << lines[k];
        EXPECT_EQ(variable->getLocation(), s.getProcesses()[0]->getLocations()[k]);
        // The Symbol offset must equal the dumped id, which shows that f's return variable did not
        // shift the location variable.
        EXPECT_EQ(m.symbol("P")->lookup(templ.locations[k].binding)->getAbsoluteOffset(), id);
    }
    const std::vector<std::string> processes = dumpSection(m.dump.str(), "processes");
    ASSERT_EQ(processes.size(), 1u);
    // The processes line reads "number:initial location variable id:name", so for P it is "0:"
    // followed by A's id and then ":P".
    EXPECT_EQ(processes[0], "0:" + lines[0].substr(0, lines[0].find(':')) + ":P") << "the initial location's variable";
}

}  // namespace
}  // namespace bytecode_testing

namespace bytecode_testing {
namespace {

// A free parameter over a scalar set: one process per element, each noted
// for its element in the scalar-set record.
TEST(ProcessCompiler, ScalarSetParametersNoteTheirProcesses) {
    CompiledModel m;
    m.document(
        nta("typedef scalar[3] S;", automaton("P", "S id", "", location("A") + "<init ref=\"A\"/>"), "system P;"));
    System& s = m.compile();
    EXPECT_EQ(processNames(s), (std::vector<std::string>{"P(0)", "P(1)", "P(2)"}));
    const auto& records = m.compiler->getScalarsetInfo()->records();
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].elements.size(), 3u);
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(records[0].elements[static_cast<size_t>(k)].processes, (std::vector<int32_t>{k}));
    }
}

TEST(LocationCompiler, ExponentialRatesKeepTheirText) {
    CompiledModel m;
    // R = 3 makes the rate R + 1 evaluate to 4. The text "R + 1" is stored as written, not folded
    // into its value.
    m.document(nta("const int R = 3;",
                   automaton("P", "", "",
                             "<location id=\"A\"><name>A</name><label kind=\"exponentialrate\">R + 1</label>"
                             "</location><init ref=\"A\"/>"),
                   "system P;"));
    System& s = m.compile();
    const Location& a = *s.getProcesses()[0]->getLocations()[0];
    ASSERT_NE(a.getExponentialRate(), nullptr);
    EXPECT_EQ(a.getExponentialRateText(), "R + 1");
    NoState none;
    // The return value of evaluate is ignored, because a double-valued expression leaves its
    // result in doubleRet, which is then compared with 4.0.
    a.getExponentialRate()->evaluate(none);
    EXPECT_EQ(none.doubleRet, 4.0) << "a double-valued expression";
}

}  // namespace
}  // namespace bytecode_testing
