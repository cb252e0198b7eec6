// The expression code generator on expressions read and typed by the real
// reader and checker over a compiled model: compile-time values of a table
// of expressions (against values worked out by hand), code for clock
// comparisons, and the effect of updates on a state.
#include <gtest/gtest.h>

#include <sstream>

#include "compiled_model.h"
#include "compiler/hidden_variables.h"
#include "runtime/clock_comparison.h"

namespace bytecode_testing {
namespace {

using namespace VESK;

const char* const kGlobals =
    "const int N = 2; const int A[3] = {4, 5, 6}; "
    "const struct { int a; int b; } rc = {7, 8}; const double H = 0.5; "
    "int[0,9] x = 1; int[0,9] y = 2; clock c; clock d;";

class ExpressionCode : public ::testing::Test {
protected:
    void SetUp() override {
        m.globalsOnly(kGlobals);
        m.compile();
    }
    int32_t constant(const std::string& text) { return m.compiler->evaluateConstant(m.expression(text)); }

    CompiledModel m;
};

struct ValueRow {
    const char* text;
    int32_t value;
};

TEST_F(ExpressionCode, CompileTimeValues) {
    const ValueRow rows[] = {
        {"N * 3 + 1", 7},
        {"N - 5", -3},
        {"-N", -2},
        {"7 % N", 1},
        {"N << 3", 16},
        {"(N > 1) && (N < 3)", 1},
        {"N > 5 || N == 2", 1},
        {"N > 5 || N == 3", 0},
        {"N != 2", 0},
        {"N >= 2", 1},
        {"N > 2", 0},
        {"!N", 0},
        {"N == 2 ? 10 : 20", 10},
        {"N == 3 ? 10 : 20", 20},
        {"A[1]", 5},
        {"A[N]", 6},
        {"rc.b", 8},
        {"rc.a + A[0]", 11},
        {"N <? 1", 1},
        {"N >? 1", 2},
        {"forall (i : int[0,3]) i < 4", 1},
        {"forall (i : int[0,3]) i < 3", 0},
        {"exists (i : int[0,3]) i == 2", 1},
        {"exists (i : int[0,3]) i == 5", 0},
        {"sum (i : int[1,4]) i", 10},
        {"sum (i : int[1,4]) A[i - 1 <? 2]", 21},
        {"H < 1.0", 1},
        {"H * 4 == 2", 1},
        {"N + H > 2.25", 1},
        // An integer against a double compares doubles, on either side.
        {"N == 2.0", 1},
        {"N == 2.5", 0},
        {"(N == 2.5) + 3", 3},
        {"N != 1.5", 1},
        {"2 == H * 4", 1},
        {"N == H * 4", 1},
        {"false && 1 / (N - 2) == 0", 0},
        {"true || 1 / (N - 2) == 0", 1},
    };
    for (const ValueRow& row : rows) {
        EXPECT_EQ(constant(row.text), row.value) << row.text;
    }
    EXPECT_EQ(m.compiler->getProgram()->codeSize(), 0) << "evaluation leaves no code behind";
}

TEST_F(ExpressionCode, RunTimeErrorsKeepTheirPosition) {
    const expression_t e = m.expression("1 / (N - 2)");
    try {
        m.compiler->evaluateConstant(e);
        FAIL() << "divided by zero";
    } catch (const CannotEvaluateExpression& error) {
        EXPECT_STREQ(error.what(), "Division by zero");
        EXPECT_EQ(error.getPosition(),
                  std::make_pair(static_cast<int32_t>(e.span().start), static_cast<int32_t>(e.span().end)));
    }
    EXPECT_THROW(m.compiler->evaluateConstant(m.expression("x + 1")), CannotEvaluateExpression)
        << "a state variable has no compile-time value";
}

// The code of one expression, emitted at a fresh block.
std::vector<Insn> codeOf(CompiledModel& m, const std::string& text) {
    Program& program = *m.compiler->getProgram();
    const int32_t start = program.startBlock();
    m.compiler->emitExpression(m.expression(text));
    return decode(program, start);
}

TEST(ClockComparisonCode, SplitsIntoClocksAndBound) {
    CompiledModel m;
    m.globalsOnly(kGlobals);
    m.switches.disableOptimiser = true;  // the code as generated, before folding
    m.compile();
    const int32_t c = m.variable("c")->getId();
    const int32_t d = m.variable("d")->getId();
    // The reference clock is pushed as 0; a clock name is loaded as its id.
    EXPECT_EQ(codeOf(m, "c >= 2"),
              (std::vector<Insn>{{kPush, 0}, {kPush, c}, {kLoadN, 1}, {kPush, 2}, {kUminus}, {kCexpr, 0}}));
    EXPECT_EQ(codeOf(m, "c - d <= 3"),
              (std::vector<Insn>{{kPush, c}, {kLoadN, 1}, {kPush, d}, {kLoadN, 1}, {kPush, 3}, {kCexpr, 0}}));
    const int32_t n = m.symbol("N")->getAbsoluteOffset();
    EXPECT_EQ(codeOf(m, "c < N"),
              (std::vector<Insn>{{kPush, c}, {kLoadN, 1}, {kPush, 0}, {kPush, n}, {kLoadN, 1}, {kCexpr, 1}}));
    EXPECT_EQ(codeOf(m, "c > 1"),
              (std::vector<Insn>{{kPush, 0}, {kPush, c}, {kLoadN, 1}, {kPush, 1}, {kUminus}, {kCexpr, 1}}));
    const std::vector<Insn> both = codeOf(m, "c == d");
    ASSERT_EQ(both.size(), 13u);
    EXPECT_EQ(both[5], (Insn{kCexpr, 0}));
    EXPECT_EQ(both[11], (Insn{kCexpr, 0}));
    EXPECT_EQ(both[12], (Insn{kAnd}));
}

TEST_F(ExpressionCode, ClockComparisonsFold) {
    // With folding, the clock numbers and the encoded bound become operands:
    // x_0 - x_c <= -2 is cexpri 0 <clock index> (2 * -2 + 1).
    Program& program = *m.compiler->getProgram();
    const int32_t start = program.startBlock();
    m.compiler->emitExpression(m.expression("c >= 2"));
    std::ostringstream listing;
    for (int32_t addr = start; addr < program.codeSize(); addr += 1 + operandCount(program.opcodeAt(addr))) {
        program.disassemble(listing, addr);
    }
    EXPECT_NE(listing.str().find("\tcexpri 0 1 -3\n"), std::string::npos) << listing.str();
    EXPECT_EQ(codeOf(m, "c - d < 3"), (std::vector<Insn>{{kCexpri, 1, 2, 6}}));
    // The folded form is that of push 0; lid c; push -2; cexpr 0.
    const int32_t c = m.variable("c")->getId();
    const int32_t again = program.startBlock();
    emitAll(program, {{kPush, 0}, {kLid, c}, {kPush, -2}, {kCexpr, 0}});
    EXPECT_EQ(decode(program, again), (std::vector<Insn>{{kCexpri, 0, 1, -3}}));
}

TEST_F(ExpressionCode, ClockTestsRunOnTheState) {
    TestState state(TestState::Kind::Concrete);
    const int32_t c = m.variable("c")->getId();
    state.clocks[static_cast<size_t>(m.system->getVariable(c)->getValue(state))] = 1.5;
    Program& program = *m.compiler->getProgram();
    for (const auto& [text, expected] : {std::pair{"c >= 2", 0}, std::pair{"c >= 1", 1}, std::pair{"c < 2", 1}}) {
        const int32_t start = program.startBlock();
        m.compiler->emitExpression(m.expression(text));
        program.emit({0, 0}, kHalt);
        EXPECT_EQ(program.evaluate(&state, start), expected) << text;
    }
}

// A clock, its negation or a difference of clocks compared with a real
// number is a clock test that names its clocks (clockCompare, the bound on the
// double stack), whether the comparison is typed bool (> and >= with a
// double) or a constraint (< and <= with a double); its answer is the double
// comparison of the values. Other clock arithmetic stays a comparison of values.
TEST_F(ExpressionCode, ClocksComparedWithRealBoundsAreClockTests) {
    namespace cc = clock_comparison;
    struct Row {
        const char* text;
        int32_t relation;  // of the clock test; -1: no clock test
        bool (*reference)(double c, double d);
    };
    const Row rows[] = {
        {"c > 1.5", cc::kNegated, [](double c, double) { return c > 1.5; }},
        {"c >= 1.5", cc::kStrict | cc::kNegated, [](double c, double) { return c >= 1.5; }},
        {"1.5 > c", cc::kBoundFirst | cc::kNegated, [](double c, double) { return 1.5 > c; }},
        {"1.5 >= c - d", cc::kBoundFirst | cc::kStrict | cc::kNegated, [](double c, double d) { return 1.5 >= c - d; }},
        {"c - d > H", cc::kNegated, [](double c, double d) { return c - d > 0.5; }},
        {"-c < -1.5", cc::kStrict, [](double c, double) { return -c < -1.5; }},
        {"1.5 < c", cc::kStrict, [](double c, double) { return 1.5 < c; }},
        {"c <= H * 3", 0, [](double c, double) { return c <= 1.5; }},
        {"c - d < 1.5", cc::kStrict, [](double c, double d) { return c - d < 1.5; }},
        // Constant terms go to the bound of the normal form (2.5 < c + 1 is
        // -c < -1.5).
        {"c + 1 > 2.5", cc::kNegated, [](double c, double) { return c + 1 > 2.5; }},
        {"2.5 < c + 1", cc::kStrict, [](double c, double) { return 2.5 < c + 1; }},
        {"2.5 < c + 1.0", cc::kStrict, [](double c, double) { return 2.5 < c + 1.0; }},
        {"c - 0 >= 1.5", cc::kStrict | cc::kNegated, [](double c, double) { return c - 0 >= 1.5; }},
        {"c - d + 2 <= 3.5", 0, [](double c, double d) { return c - d + 2 <= 3.5; }},
        {"1 - d + c < H + 1", cc::kStrict, [](double c, double d) { return 1 - d + c < 1.5; }},
        // Not x - y against a number: compared as real values.
        {"c + d > 2.5", -1, [](double c, double d) { return c + d > 2.5; }},
        {"c * 2.0 > 3", -1, [](double c, double) { return c * 2.0 > 3; }},
    };
    TestState state(TestState::Kind::Concrete);
    const auto index = [&](const char* name) {
        return static_cast<size_t>(m.system->getVariable(m.variable(name)->getId())->getValue(state));
    };
    Program& program = *m.compiler->getProgram();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const int32_t start = program.startBlock();
        m.compiler->emitExpression(m.expression(row.text));
        const std::vector<Insn> code = decode(program, start);
        bool test = false;
        for (const Insn& insn : code) test = test || insn.op == kClockCompare;
        EXPECT_EQ(test, row.relation >= 0);
        if (row.relation >= 0) {
            EXPECT_EQ(code.back(), (Insn{kClockCompare, row.relation}));
        }
        program.emit({0, 0}, kHalt);
        for (const double c : {0.0, 1.0, 1.5, 2.0, 3.25}) {
            for (const double d : {0.0, 0.5, 1.5}) {
                state.clocks[index("c")] = c;
                state.clocks[index("d")] = d;
                state.compared.clear();
                EXPECT_EQ(program.evaluate(&state, start), row.reference(c, d) ? 1 : 0) << c << ' ' << d;
                EXPECT_EQ(state.compared.size(), row.relation >= 0 ? 1u : 0u);
            }
        }
    }
}

TEST_F(ExpressionCode, UpdatesOnAState) {
    TestState state(TestState::Kind::Concrete);
    Program& program = *m.compiler->getProgram();
    auto run = [&](const std::string& text) {
        const int32_t start = program.startBlock();
        m.compiler->emitValue(m.expression(text));
        program.emit({0, 0}, kHalt);
        return program.evaluate(&state, start);
    };
    const auto slot = [&](const char* name) { return m.variable(name)->getValue(state); };
    m.variable("x")->setValue(state, 1);
    m.variable("y")->setValue(state, 2);
    EXPECT_EQ(run("x++"), 1) << "the old value";
    EXPECT_EQ(slot("x"), 2);
    EXPECT_EQ(run("++x"), 3);
    EXPECT_EQ(run("x = y + 4"), 6);
    EXPECT_EQ(slot("x"), 6);
    EXPECT_EQ(run("x -= 2"), 4);
    EXPECT_EQ(run("x *= 2"), 8);
    EXPECT_EQ(run("y = x > 5 ? 1 : 0"), 1);
    EXPECT_EQ(slot("y"), 1);
    EXPECT_EQ(run("(x > 5 ? x : y) = 3"), 3) << "both branches references: a reference to the chosen one";
    EXPECT_EQ(slot("x"), 3);
    EXPECT_EQ(slot("y"), 1);
    EXPECT_EQ(run("x > 5 ? 4 : y"), 1) << "a value branch makes the whole a value";
    EXPECT_EQ(run("x < 5 ? y : 4"), 1);
    EXPECT_THROW(run("x = 10"), CannotEvaluateExpression) << "outside 0..9";
}

TEST(HiddenVariables, QueriesReuseWhatEarlierQueriesAdded) {
    System system;
    HiddenVariables hidden;
    Variable* modelOwn = hidden.take(system, HiddenKind::Forall, false);
    EXPECT_NE(hidden.take(system, HiddenKind::Forall, false), modelOwn) << "model code keeps its own";
    EXPECT_EQ(hidden.pooledCount(), 0u);

    hidden.beginQuery();
    Variable* q = hidden.take(system, HiddenKind::Forall, false);
    Variable* k = hidden.take(system, HiddenKind::ForallCounter, false);
    Variable* nested = hidden.take(system, HiddenKind::Forall, false);
    EXPECT_NE(q, nested) << "one query never shares a variable";
    hidden.endQuery();
    const int32_t count = system.getVariableCount();
    const int32_t words = system.getStateWords();

    for (int round = 0; round < 50; ++round) {
        hidden.beginQuery();
        EXPECT_EQ(hidden.take(system, HiddenKind::Forall, false), q);
        EXPECT_EQ(hidden.take(system, HiddenKind::ForallCounter, false), k);
        EXPECT_EQ(hidden.take(system, HiddenKind::Forall, false), nested);
        hidden.endQuery();
    }
    EXPECT_EQ(system.getVariableCount(), count);
    EXPECT_EQ(system.getStateWords(), words) << "states do not grow query after query";
    EXPECT_EQ(q->getName(), "FORALL");
    EXPECT_EQ(k->getName(), "FORALLCOUNTER");

    // Variables removed from the System leave the pool first.
    hidden.forgetFrom(nested->getId());
    system.removeVariablesFrom(nested->getId());
    EXPECT_EQ(hidden.pooledCount(), 2u);
    hidden.beginQuery();
    EXPECT_EQ(hidden.take(system, HiddenKind::Forall, false), q);
    Variable* fresh = hidden.take(system, HiddenKind::Forall, false);
    EXPECT_EQ(fresh->getId(), system.getVariableCount() - 1);
}

}  // namespace
}  // namespace bytecode_testing

namespace bytecode_testing {
namespace {

// Compiling the same query expression again and again (as the model checker
// compiles the parts of each query) takes the hidden variables of the first
// compilation again: the System and its states do not grow.
TEST(HiddenVariables, DynamicQuantifiersOfQueriesReuseTheirVariables) {
    CompiledModel m;
    model_testing::loadModel(m.parsed, "dynamic D(int k);", {{"D", "int k", "int v;"}, {"Main", "", ""}},
                             "system Main;");
    m.parsed.withdrawProcess(model_testing::bindingOf(m.parsed, "Main"));
    System& s = m.compile();
    const expression_t forall = m.expression("forall (p : D) (p.v > 0)");
    const expression_t sum = m.expression("sum (p : D) (p.v)");
    auto compileQuery = [&] {
        m.compiler->beginQuery();
        m.compiler->emitExpression(forall);
        m.compiler->emitExpression(sum);
        m.compiler->endQuery();
    };
    compileQuery();
    const int32_t variables = s.getVariableCount();
    const int32_t words = s.getStateWords();
    EXPECT_NE(s.findVariable("FORALL"), nullptr);
    EXPECT_NE(s.findVariable("SUMCOUNTER"), nullptr);
    for (int k = 0; k < 20; ++k) compileQuery();
    EXPECT_EQ(s.getVariableCount(), variables);
    EXPECT_EQ(s.getStateWords(), words);
    // Model code outside a query keeps adding its own.
    m.compiler->emitExpression(forall);
    EXPECT_EQ(s.getVariableCount(), variables + 2);
}

}  // namespace
}  // namespace bytecode_testing
