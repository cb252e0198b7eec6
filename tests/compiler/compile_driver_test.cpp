// The compile driver on models read through the real reader: the compile-only
// dump and the debugging output, compile errors at their spans, the steps
// that are not built yet, the channel priority pass and the spawn hook.
#include <gtest/gtest.h>

#include "base/resident_set_testing.h"
#include "compiled_model.h"
#include "compiler/program.h"
#include "runtime/channel_table.h"
#include "runtime/concrete_state.h"

#include <memory>

namespace bytecode_testing {
namespace {

using namespace VESK;

const char* const kGlobals = "int[0,5] x = 3; const int N = 2; chan a;";

// With compileOnly, the hook runs once and the layout dump is written. The dump lists the
// reference clock and x (range 0..5, initial value 3) before the constants. Every section after
// the layout stays empty because there are no processes.
TEST(CompileDriver, CompileOnlyDumpOfGlobalDeclarations) {
    CompiledModel m;
    m.globalsOnly(kGlobals);
    m.switches.compileOnly = true;
    m.compile();
    EXPECT_EQ(m.hookCalls, 1);
    EXPECT_EQ(m.dump.str(),
              "layout\n"
              "#index:const:value\n"
              "#index:clock:nr:name\n"
              "#index:var:min:max:init:nr:name\n"
              "#index:meta:min:max:init:nr:name\n"
              "#index:cost\n"
              "#index:location:flags:name\n"
              "#index:meta:min:max:name\n"
              "0:clock:0:t(0)\n"
              "1:var:0:5:3:0:x\n"
              "2:const:2\n"
              "3:const:1\n"
              "\n"
              "instructions\n"
              "#address: opcode\n"
              "\n"
              "processes\n"
              "#index:initial:name\n"
              "\n"
              "locations\n"
              "#index:process:invariant\n"
              "\n"
              "edges\n"
              "#process:source:target:guard:sync:update\n"
              "\n"
              "expressions\n"
              "#address:reads:writes:text\n");
}

TEST(CompileDriver, WithoutSwitchesNothingIsWritten) {
    CompiledModel m;
    m.globalsOnly(kGlobals);
    System& system = m.compile();
    EXPECT_EQ(m.hookCalls, 0);
    EXPECT_EQ(m.dump.str(), "");
    // The four variables are the four entries that the layout of kGlobals lists.
    EXPECT_EQ(system.getVariableCount(), 4);
    EXPECT_TRUE(system.flags.globalState);
    // Code produced while the declarations were compiled is removed again, leaving a program of
    // size 0.
    EXPECT_EQ(m.compiler->getProgram()->codeSize(), 0) << "compile-time code is cut back";
}

// With debugVm set, the debug listing replaces the layout dump and the hook is never called, even
// though compileOnly is set. The per-variable layout lines still appear inside the listing.
TEST(CompileDriver, DebugOutputWinsOverCompileOnlyAndReturns) {
    CompiledModel m;
    m.globalsOnly(kGlobals);
    m.switches.compileOnly = true;
    m.switches.debugVm = true;
    m.compile();
    EXPECT_EQ(m.hookCalls, 0);
    const std::string out = m.dump.str();
    EXPECT_EQ(out.find("layout"), std::string::npos);
    EXPECT_NE(out.find("name: 'x', array: 0 to 0, size: 1"), std::string::npos) << out;
    EXPECT_NE(out.find("1:var:0:5:3:0:x\n"), std::string::npos) << out;
}

// compileModel may run only once per compiler, and the second call throws Bug.
TEST(CompileDriver, CompileTwiceIsABug) {
    CompiledModel m;
    m.globalsOnly(kGlobals);
    m.compile();
    EXPECT_THROW(m.compiler->compileModel(), Bug);
}

// The error's span must cover exactly the offending text of the document.
struct ErrorRow {
    const char* globals;
    const char* message;
    const char* offending;  // the text the span covers
};

class CompileErrors : public ::testing::TestWithParam<ErrorRow> {};

// For "int[0,3] x = 4;", the span must cover just the "4" at offset 13 of the declarations, which
// has length 1.
TEST_P(CompileErrors, ReportTheKeyAtTheSpan) {
    const ErrorRow& row = GetParam();
    CompiledModel m;
    m.globalsOnly(row.globals);
    try {
        m.compile();
        FAIL() << "no error for " << row.globals;
    } catch (const CompileError& e) {
        EXPECT_STREQ(e.what(), row.message);
        const auto [start, end] = e.getPosition();
        // Positions run through the whole document; the line mark of the
        // position gives the offset within the declarations.
        const linemark_t& mark = m.parsed.lineAt(static_cast<uint32_t>(start));
        EXPECT_EQ(mark.path, "/nta/declaration");
        // Positions count through the whole document. The line mark maps a position back to an
        // offset in the declaration text: mark.offset plus the distance from mark.position.
        const auto offset = static_cast<size_t>(mark.offset) + (static_cast<uint32_t>(start) - mark.position);
        const std::string text = row.globals;
        // This guard keeps substr within the text, so a wrong span fails the assertion instead of
        // throwing.
        ASSERT_LE(offset + static_cast<size_t>(end - start), text.size());
        EXPECT_EQ(text.substr(offset, static_cast<size_t>(end - start)), row.offending);
    }
}

// Range errors point at the initial value. Inverted bounds point at the whole type. Constant
// division by zero points at the division.
INSTANTIATE_TEST_SUITE_P(
    Rows, CompileErrors,
    ::testing::Values(ErrorRow{"int[0,3] x = 4;", "$Initial_value_out_of_range", "4"},
                      ErrorRow{"const int[0,3] k = 4;", "$Initial_value_out_of_range", "4"},
                      ErrorRow{"int[3,2] y;", "$Upper_bound_must_be_larger_than_lower_bound", "int[3,2]"},
                      ErrorRow{"const int Z = 0; int[0,5] w = 10 / Z;", "Division by zero", "10 / Z"}));

// Channels a, b and c are numbered 1, 2 and 3. "a, b < c" puts a and b on one level below c, so
// neither of them has priority over the other.
TEST(CompileDriver, ChannelPriorities) {
    CompiledModel levels;
    levels.globalsOnly("chan a, b, c; chan priority a, b < c;");
    System& s = levels.compile();
    EXPECT_TRUE(s.flags.prioritiesDeclared);
    EXPECT_TRUE(s.hasPriority(3, 1));
    EXPECT_TRUE(s.hasPriority(3, 2));
    EXPECT_FALSE(s.hasPriority(1, 2));
    EXPECT_FALSE(s.hasPriority(2, 1));
    EXPECT_FALSE(s.hasPriority(1, 3));

    CompiledModel withDefault;
    // Channel u appears in no declaration and so sits on the default level, below a (channel 1
    // over u, channel 2).
    withDefault.globalsOnly("chan a, u; chan priority default < a;");
    System& d = withDefault.compile();
    EXPECT_TRUE(d.hasPriority(1, 2)) << "u takes the default level's relations";

    CompiledModel none;
    none.globalsOnly("chan a, b;");
    System& n = none.compile();
    EXPECT_FALSE(n.flags.prioritiesDeclared);
}

TEST(CompileDriver, PriorityFaults) {
    CompiledModel cycle;
    // A cycle between two declarations is reported against the whole text, not at either
    // declaration.
    cycle.globalsOnly("chan a, b; chan priority a < b; chan priority b < a;");
    try {
        cycle.compile();
        ADD_FAILURE() << "no conflict";
    } catch (const CompileError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("$Inconsistent_priorities_for_channels", 0), 0u) << e.what();
        EXPECT_EQ(e.getPosition(), std::make_pair(0, kWholeText));
    }
    CompiledModel twoLines;
    twoLines.globalsOnly("chan a, b; chan priority a < b; chan priority a < b;");
    // forceFullPriorityOrder allows only one priority declaration, even when the second one
    // repeats the first.
    twoLines.switches.forceFullPriorityOrder = true;
    try {
        twoLines.compile();
        ADD_FAILURE() << "two declarations accepted";
    } catch (const CompileError& e) {
        EXPECT_STREQ(e.what(), "$Priority_declaration_must_be_on_single_line");
    }
    CompiledModel single;
    single.globalsOnly("chan a, b; chan priority a < b;");
    single.switches.forceFullPriorityOrder = true;
    System& s = single.compile();
    EXPECT_TRUE(s.hasPriority(1, 0)) << "the default level is put below the first entry";
    EXPECT_TRUE(s.hasPriority(2, 1));
}

TEST(CompileDriver, TheProgramSpawnsThroughTheCompiler) {
    CompiledModel m;
    m.globalsOnly(kGlobals);
    m.compile();
    // The compiler itself is the program's spawner. Spawning a template the model never declared
    // as dynamic must throw Bug, not create a process.
    EXPECT_EQ(m.compiler->getProgram()->spawner(), m.compiler.get());
    // The model declares no dynamic template: template 0 is an internal fault.
    std::unique_ptr<ConcreteState> state(m.system->makeInitialConcreteState());
    EXPECT_THROW(m.compiler->spawnProcess(0, {}, *state), Bug);
}

}  // namespace
}  // namespace bytecode_testing

namespace bytecode_testing {
namespace {

// What a dropped compiled model held goes with it: compiling one model again
// and again, dropping it as the server does, leaves tables and memory flat.
TEST(CompileDriver, RepeatedCompilationsStayFlat) {
    auto once = [] {
        CompiledModel m;
        m.globalsOnly("chan a, b[3]; int[0,5] x = 3; const int N = 2; clock z; bool p[40];");
        System& s = m.compile();
        // The channel count stays at 4 (a plus b[3]) on every call, so dropping a model does not
        // leave its channels in the count.
        EXPECT_EQ(getChannelCount(), 4);
        EXPECT_EQ(s.getVariableCount(), 1 + 4 + 1 + 1 + 1 + 40);
    };
    // The 20 warm-up compilations let one-time allocations settle before the resident set is
    // measured.
    for (int k = 0; k < 20; ++k) once();
    expectResidentSetFlat(
        [&] {
            for (int k = 0; k < 1000; ++k) once();
            // The channel table is cleared at the end of the measured block, so the check covers
            // memory, not the leftover table.
            clearChannels();
        },
        "1000 compilations");
}

}  // namespace
}  // namespace bytecode_testing

namespace bytecode_testing {
namespace {

// before_update becomes the global update and after_update the step update. Both are listed in the
// dump as expressions of their own.
TEST(CompileDriver, SystemUpdatesAreStandAloneExpressionsOfTheDump) {
    CompiledModel m;
    m.globalsOnly("int[0,9] x; int[0,9] y; before_update { x = y + 1 } after_update { y = 2 }");
    m.switches.compileOnly = true;
    System& s = m.compile();
    ASSERT_NE(s.getGlobalUpdate(), nullptr);
    ASSERT_NE(s.getStepUpdate(), nullptr);
    const std::string dump = m.dump.str();
    // 27 is the length of the expressions header, so the remaining text starts at the first
    // expression line.
    const std::string expressions = dump.substr(dump.find("#address:reads:writes:text\n") + 27);
    const int32_t x = m.variable("x")->getId();
    const int32_t y = m.variable("y")->getId();
    std::ostringstream expected;
    // The first expression sits at address 0, reads y and writes x.
    expected << "0:" << y << ":" << x << ":x = y + 1\n";
    EXPECT_EQ(expressions.substr(0, expected.str().size()), expected.str()) << dump;
    EXPECT_NE(expressions.find(":" + std::to_string(y) + ":y = 2\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("instructions\n#address: opcode\n0: "), std::string::npos) << dump;

    TestState state;
    m.variable("y")->setValue(state, 4);
    // With y set to 4, evaluating the global update leaves x at 5.
    s.getGlobalUpdate()->evaluate(state);
    EXPECT_EQ(m.variable("x")->getValue(state), 5);
}

}  // namespace
}  // namespace bytecode_testing

namespace bytecode_testing {
namespace {

// The scan of edge updates for a clock set to a non-zero value.
TEST(CompileDriver, NonZeroClockAssignments) {
    struct Row {
        const char* update;
        bool nonZero;
    } rows[] = {
        {"z = 0", false},     {"z = u", false},    {"z = 5", true}, {"z = x", true},
        {"z = x - 3", false}, {"z = x + 1", true}, {"z = D", true}, {"x = 2", false},
    };
    // The scan looks for a value that can be non-zero. With x in [0,3], "z = x" can reach 3, but
    // "z = x - 3" can be at most 0. A reset from clock u, a constant 0 and an update of the
    // integer x count as zero.
    for (const Row& row : rows) {
        CompiledModel m;
        model_testing::loadModel(m.parsed, "clock z; clock u; int[0,3] x; const double D = 0.5;", {{"P", "", ""}},
                                 "system P;");
        templatedef_t& p = model_testing::templateOf(m.parsed, "P");
        // A self-loop on the first location carries the update, so the scan sees exactly this one
        // assignment.
        edgedef_t& edge = p.declareEdge(p.locations.front().binding, p.locations.front().binding, true, "");
        edge.assign = m.expression(row.update);
        m.compile();
        EXPECT_EQ(m.compiler->hasNonZeroClockAssignment(), row.nonZero) << row.update;
        // The scan opens scopes while it works, so the current symbol must be the root again once
        // compilation ends.
        EXPECT_EQ(m.compiler->getCurrentSymbol(), m.compiler->getRootSymbol()) << "the scan puts the scope back";
    }
}

}  // namespace
}  // namespace bytecode_testing
