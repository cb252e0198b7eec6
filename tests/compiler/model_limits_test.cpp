// Limits on what a model may declare: a declaration, function frame, system
// line or repeated instance that would take the model past a limit is a
// CompileError at that place, raised before anything of its size exists;
// a model exactly at a limit compiles. Small limits keep the boundary cases
// cheap; the models of the engine's real limits are refused as fast.
#include "compiled_model.h"

#include <gtest/gtest.h>

#include <string>

#include "compiler/model_limits.h"
#include "runtime/runtime_errors.h"

namespace bytecode_testing {
namespace {

constexpr model_limits::ModelLimits kSmall{40, 4, 3, 1000};

// What compiling gave: the error's message and where it points (the path of
// the element, and the line and column of its start), or nothing.
struct LimitOutcome {
    bool refused = false;
    std::string message;
    std::string path;
    int32_t line = 0;
    int32_t column = 0;
    int32_t variablesLeft = 0;
};

LimitOutcome compileWith(CompiledModel& m, const model_limits::ModelLimits& limits) {
    Compiler& c = m.make();
    c.setLimits(limits);
    LimitOutcome outcome;
    try {
        m.system = c.compileModel();
    } catch (const CompileError& e) {
        outcome.refused = true;
        outcome.message = e.what();
        const auto [start, end] = e.getPosition();
        m.parsed.reportError(static_cast<uint32_t>(start), static_cast<uint32_t>(end), e.what());
        const VESK::diagnostic_t& d = m.parsed.errorList().back();
        outcome.path = d.start.path;
        outcome.line = d.start.line;
        outcome.column = static_cast<int32_t>(d.startPosition - d.start.position) + 1;
        outcome.variablesLeft = c.getSystem().getVariableCount();
    }
    return outcome;
}

// Expects the model to compile when refusal is empty, else to be refused
// with exactly that message; answers whether a refusal is there whose place
// the caller may check.
bool expectOutcome(const LimitOutcome& outcome, const char* refusal, const std::string& context) {
    if (*refusal == '\0') {
        EXPECT_FALSE(outcome.refused) << outcome.message;
        return false;
    }
    EXPECT_TRUE(outcome.refused) << context;
    EXPECT_EQ(outcome.message, refusal) << context;
    return outcome.refused;
}

struct LimitRow {
    const char* globals;
    const char* refusal;  // empty: the model compiles
    int32_t line;         // of the declaration refused
    int32_t column;
};

class GlobalDeclarationLimits : public ::testing::TestWithParam<LimitRow> {};

// Cells count every variable slot, "t(0)" included; clocks count the
// declared clocks, without "t(0)".
TEST_P(GlobalDeclarationLimits, RefusedAtTheDeclarationThatCrosses) {
    const LimitRow& row = GetParam();
    CompiledModel m;
    m.globalsOnly(row.globals);
    const LimitOutcome outcome = compileWith(m, kSmall);
    if (!expectOutcome(outcome, row.refusal, row.globals)) return;
    EXPECT_EQ(outcome.path, "/nta/declaration");
    EXPECT_EQ(outcome.line, row.line) << row.globals;
    EXPECT_EQ(outcome.column, row.column) << row.globals;
}

const std::string kCells41 =
    "The model would have 41 variable cells (array elements and meta variables included); at most 40 are allowed";
const std::string kCells42 =
    "The model would have 42 variable cells (array elements and meta variables included); at most 40 are allowed";

INSTANTIATE_TEST_SUITE_P(
    Rows, GlobalDeclarationLimits,
    ::testing::Values(
        LimitRow{"int a[39];", "", 0, 0}, LimitRow{"int a[40];", kCells41.c_str(), 1, 6},
        LimitRow{"int small[3];\nmeta int m[36];", "", 0, 0},
        LimitRow{"int small[3];\nmeta int m[36];\nbool flag;", kCells41.c_str(), 3, 1},
        LimitRow{"struct { int x; int y[3]; } r[10];", kCells41.c_str(), 1, 30},
        LimitRow{"bool b[5][8];", kCells41.c_str(), 1, 7},
        LimitRow{"const int K = 40;\nint[0,1] a[K];", kCells42.c_str(), 2, 11},
        LimitRow{"double d[38];\nchan c[2];", kCells41.c_str(), 2, 7}, LimitRow{"clock c[3];", "", 0, 0},
        LimitRow{"clock c[4];", "The model would have 4 clocks; at most 3 are allowed", 1, 8},
        LimitRow{"clock x;\nint a[5];\nclock c[3];", "The model would have 4 clocks; at most 3 are allowed", 3, 8},
        LimitRow{"clock x[2];\nclock y[2];", "The model would have 4 clocks; at most 3 are allowed", 2, 8}));

TEST(ModelLimits, FunctionFramesAreCountedBeforeTheyAreDeclared) {
    CompiledModel fits;
    fits.globalsOnly("int f() { int local[30]; return 0; }\nint v = f();");
    EXPECT_FALSE(compileWith(fits, kSmall).refused);

    CompiledModel big;
    big.globalsOnly("int f() { int local[50]; return 0; }\nint v = f();");
    const LimitOutcome outcome = compileWith(big, kSmall);
    ASSERT_TRUE(outcome.refused);
    EXPECT_NE(outcome.message.find("at most 40 are allowed"), std::string::npos) << outcome.message;
    EXPECT_EQ(outcome.line, 1);
    EXPECT_EQ(outcome.column, 20) << "the local array's brackets";
    EXPECT_LT(outcome.variablesLeft, 10);
}

// A template body of one location.
const std::string kOneLocation = location("A") + "<init ref=\"A\"/>";

struct SystemLimitRow {
    const char* templates;  // parameters of T, then of U
    const char* locals;
    const char* system;
    const char* refusal;
    const char* path;
};

class SystemLineLimits : public ::testing::TestWithParam<SystemLimitRow> {};

// Processes are counted on the system line before the first is compiled;
// the cells and clocks of a repeated instance are known after its first
// instance, and the rest is refused at once at the repeating parameter.
TEST_P(SystemLineLimits, RefusedBeforeTheInstancesAreCompiled) {
    const SystemLimitRow& row = GetParam();
    CompiledModel m;
    m.document(nta(
        "", automaton("T", row.templates, row.locals, kOneLocation) + automaton("U", "int[0,1] j", "", kOneLocation),
        row.system));
    const LimitOutcome outcome = compileWith(m, kSmall);
    if (!expectOutcome(outcome, row.refusal, row.system)) return;
    EXPECT_EQ(outcome.path, row.path);
    EXPECT_EQ(outcome.column, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SystemLineLimits,
    ::testing::Values(
        SystemLimitRow{"int[0,3] i", "", "system T;", "", ""},
        SystemLimitRow{"int[0,4] i", "", "system T;", "The system would have 5 processes; at most 4 are allowed",
                       "/nta/template[1]/parameter"},
        SystemLimitRow{"int[0,2] i", "", "system T, U;", "The system would have 5 processes; at most 4 are allowed",
                       "/nta/template[2]/parameter"},
        SystemLimitRow{"int[0,1] i, int[0,1] k", "", "system T;", "", ""},
        SystemLimitRow{"int[0,1] i, int[0,2] k", "", "system T;",
                       "The system would have 6 processes; at most 4 are allowed", "/nta/template[1]/parameter"},
        SystemLimitRow{"int[0,3] i", "int w[5];", "system T;", "", ""},
        SystemLimitRow{
            "int[0,3] i", "int w[20];", "system T;",
            "The model would have 93 variable cells (array elements and meta variables included); at most 40 "
            "are allowed",
            "/nta/template[1]/parameter"},
        SystemLimitRow{"int[0,2] i", "clock x;", "system T;", "", ""},
        SystemLimitRow{"int[0,3] i", "clock x;", "system T;", "The model would have 4 clocks; at most 3 are allowed",
                       "/nta/template[1]/parameter"}));

TEST(ModelLimits, RepeatedInstancesAreRefusedAfterTheFirst) {
    CompiledModel m;
    m.document(nta("", automaton("T", "int[0,999] i", "int w[30];", kOneLocation), "system T;"));
    const LimitOutcome outcome = compileWith(m, model_limits::ModelLimits{40, 1000, 3, 1000});
    ASSERT_TRUE(outcome.refused);
    EXPECT_EQ(m.compiler->getSystem().getProcessCount(), 1) << "only the first instance was compiled";
}

struct EdgeLimitRow {
    const char* parameters;
    const char* body;  // locations, branchpoints and transitions of T
    const char* refusal;
    int32_t column;  // of the select's range refused, or of the parameter
};

class EdgeLimits : public ::testing::TestWithParam<EdgeLimitRow> {};

// Edges count with their select values expanded (a branchpoint's edges as
// the pairs they make), checked before an edge is expanded; with limit 6.
TEST_P(EdgeLimits, RefusedBeforeTheEdgeIsExpanded) {
    const EdgeLimitRow& row = GetParam();
    CompiledModel m;
    m.document(nta("int x;", automaton("T", row.parameters, "", row.body), "system T;"));
    const LimitOutcome outcome = compileWith(m, model_limits::ModelLimits{1000, 100, 10, 6});
    if (!expectOutcome(outcome, row.refusal, row.body)) return;
    EXPECT_EQ(outcome.column, row.column);
}

const std::string kLoop = location("A") + location("B") + "<init ref=\"A\"/>";
const std::string kSelect6 = kLoop + transition("A", "B", {{"select", "i : int[0,5]"}, {"assignment", "x = i"}});
const std::string kSelect7 = kLoop + transition("A", "B", {{"select", "i : int[0,6]"}, {"assignment", "x = i"}});
const std::string kTwoSelects = kLoop + transition("A", "B", {{"select", "i : int[0,1], j : int[0,2]"}}) +
                                transition("B", "A", {{"select", "k : int[0,2]"}});
const std::string kBranch = location("A") + location("B") + "<branchpoint id=\"P\"/><init ref=\"A\"/>" +
                            transition("A", "P", {{"select", "i : int[0,1]"}}) +
                            transition("P", "B", {{"select", "j : int[0,1]"}}) + transition("P", "A");
const std::string kHuge = kLoop + transition("A", "B", {{"select", "i : int[0,1000000000]"}});

INSTANTIATE_TEST_SUITE_P(
    Rows, EdgeLimits,
    ::testing::Values(
        EdgeLimitRow{"", kSelect6.c_str(), "", 0},
        EdgeLimitRow{"", kSelect7.c_str(),
                     "The model would have 7 edges (with their select values expanded); at most 6 are allowed", 9},
        EdgeLimitRow{"", kTwoSelects.c_str(),
                     "The model would have 9 edges (with their select values expanded); at most 6 are allowed", 9},
        EdgeLimitRow{"", kBranch.c_str(), "", 0},
        EdgeLimitRow{"int[0,1] p", kBranch.c_str(),
                     "The model would have 12 edges (with their select values expanded); at most 6 are allowed", 1},
        EdgeLimitRow{"", kHuge.c_str(),
                     "The model would have 1000000001 edges (with their select values expanded); at most 6 are allowed",
                     9}));

struct RealLimitRow {
    const char* globals;
    const char* parameters;
    const char* refusal;
};

class RealLimits : public ::testing::TestWithParam<RealLimitRow> {};

// The declarations that once made the engine allocate for minutes: refused
// with the engine's own limits, having made next to nothing.
TEST_P(RealLimits, HugeDeclarationsAreRefusedAtOnce) {
    const RealLimitRow& row = GetParam();
    CompiledModel m;
    m.document(nta(row.globals, automaton("T", row.parameters, "", kOneLocation), "system T;"));
    const LimitOutcome outcome = compileWith(m, model_limits::ModelLimits());
    ASSERT_TRUE(outcome.refused) << row.globals;
    EXPECT_EQ(outcome.message, row.refusal);
    EXPECT_LT(outcome.variablesLeft, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RealLimits,
    ::testing::Values(
        RealLimitRow{"bool b[1000][1000][1000];", "",
                     "The model would have 1000000001 variable cells (array elements and meta variables included); at "
                     "most 4194304 are allowed"},
        RealLimitRow{
            "int a[4194304];", "",
            "The model would have 4194305 variable cells (array elements and meta variables included); at most "
            "4194304 are allowed"},
        RealLimitRow{"meta int m[1000000000];", "",
                     "The model would have 1000000001 variable cells (array elements and meta variables included); at "
                     "most 4194304 are allowed"},
        RealLimitRow{"const int K = 1000000000; int[0,1] a[K];", "",
                     "The model would have 1000000002 variable cells (array elements and meta variables included); at "
                     "most 4194304 are allowed"},
        RealLimitRow{"", "int[0,1000000] i", "The system would have 1000001 processes; at most 4096 are allowed"},
        RealLimitRow{"clock c[1024];", "", "The model would have 1024 clocks; at most 1023 are allowed"},
        // A record whose fields together pass the 32-bit range, each field
        // within it.
        RealLimitRow{"struct { int a[2000000000]; int b[2000000000]; int c[295000000]; } s;", "", "$Array_too_large"},
        RealLimitRow{"typedef scalar[1000000000] S; S who;", "",
                     "The scalar set would have 1000000000 elements; at most 4194304 are allowed"}));

TEST(ModelLimits, AHugeSelectIsRefusedWithTheEnginesLimits) {
    CompiledModel m;
    m.document(nta("", automaton("T", "", "", kHuge), "system T;"));
    const LimitOutcome outcome = compileWith(m, model_limits::ModelLimits());
    ASSERT_TRUE(outcome.refused);
    EXPECT_EQ(outcome.message,
              "The model would have 1000000001 edges (with their select values expanded); at most 262144 are allowed");
}

TEST(ModelLimits, SaturatedArithmetic) {
    using model_limits::kSaturated;
    using model_limits::saturatedMultiplyAdd;
    EXPECT_EQ(saturatedMultiplyAdd(3, 4, 5), 17);
    EXPECT_EQ(saturatedMultiplyAdd(0, kSaturated, 5), 5);
    EXPECT_EQ(saturatedMultiplyAdd(int64_t{1} << 40, int64_t{1} << 40, 0), kSaturated);
    EXPECT_EQ(saturatedMultiplyAdd(1, kSaturated, kSaturated), kSaturated);
    EXPECT_EQ(saturatedMultiplyAdd(2, kSaturated / 2, 1), kSaturated);
}

}  // namespace
}  // namespace bytecode_testing
