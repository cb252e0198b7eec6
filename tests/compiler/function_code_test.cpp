// Functions of a model compiled through the real reader and type checker and
// run on a concrete state of the compiled System: loops, nested blocks with
// shadowed locals, arrays and records, reference parameters, return values
// of int, bool, double and record type, and the faults of static frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "compiled_model.h"
#include "compiler/program.h"
#include "model/statement.h"
#include "runtime/concrete_state.h"
#include "runtime/edge.h"
#include "runtime/process.h"

namespace bytecode_testing {
namespace {

using namespace VESK;

// A model of global declarations, compiled, with its initial concrete state.
struct FunctionModel : CompiledModel {
    std::unique_ptr<ConcreteState> state;

    explicit FunctionModel(const std::string& globals) {
        globalsOnly(globals);
        compile();
        state.reset(system->makeInitialConcreteState());
    }
    FunctionModel(const std::string& globals, bool compileNow) {
        globalsOnly(globals);
        if (compileNow) compile();
    }
    int32_t value(const std::string& text) {
        ExpressionRef e = compiler->makeExpression(expression(text), false);
        return e->evaluate(*state);
    }
    double doubleValue(const std::string& text) {
        ExpressionRef e = compiler->makeExpression(expression(text), true);
        state->doubleRet = 0.0;
        e->evaluate(*state);
        return state->doubleRet;
    }
    int32_t get(const std::string& name) { return variable(name)->getValue(*state); }
    void set(const std::string& name, int32_t v) { ASSERT_TRUE(variable(name)->setValue(*state, v)) << name; }
    // The message of the run-time error the value raises; "" when none.
    std::string errorOf(const std::string& text) {
        try {
            value(text);
        } catch (const CannotEvaluateExpression& e) {
            return e.what();
        }
        return "";
    }
};

const char* const kLoops =
    "int sumTo(int n) { int s = 0; int i; for (i = 1; i <= n; i++) s += i; return s; }\n"
    "int fact(int n) { int r = 1; while (n > 1) { r *= n; n--; } return r; }\n"
    "int countDown(int n) { int c = 0; do { c++; n--; } while (n > 0); return c; }\n"
    "int span(int a, int b) { int k = 0; for (i : int[2,5]) { if (i >= a && i <= b) k += i; } return k; }\n"
    "int single() { int k = 0; for (i : int[2,2]) k = i * 10; return k; }\n"
    "int sign(int x) { if (x > 0) return 1; else if (x < 0) return -1; else return 0; }\n"
    "int sq(int x) { return x * x; }\n";

TEST(FunctionCode, LoopsAndBranchesAgainstHandComputedValues) {
    FunctionModel m(kLoops);
    struct Row {
        const char* call;
        int32_t expected;
    } rows[] =
        {
            {"sumTo(0)", 0},       {"sumTo(1)", 1},      {"sumTo(10)", 55},        {"fact(0)", 1},
            {"fact(1)", 1},        {"fact(5)", 120},     {"countDown(0)", 1},      {"countDown(1)", 1},
            {"countDown(4)", 4},  // the body runs before the test
            {"span(3, 4)", 7},     {"span(0, 9)", 14},   {"span(6, 9)", 0},        {"single()", 20},
            {"sign(7)", 1},        {"sign(-3)", -1},     {"sign(0)", 0},           {"sq(sq(2))", 16},
            {"sq(2) + sq(3)", 13}, {"sumTo(sq(2))", 10}, {"fact(sign(5) + 2)", 6},
        };
    for (const Row& row : rows) EXPECT_EQ(m.value(row.call), row.expected) << row.call;
}

TEST(FunctionCode, NestedBlocksKeepShadowedLocalsApart) {
    FunctionModel m(
        "int nest(int x) { int y = x + 1; { int y = 10; x = x + y; } return x + y; }\n"
        "int again(int x) { int t = 0; for (i : int[1,3]) { int u = 5; u += i; t += u; } return t + x; }\n");
    EXPECT_EQ(m.value("nest(1)"), 13);  // y = 2; inner y = 10; x = 11
    EXPECT_EQ(m.value("nest(-4)"), 3);  // y = -3; x = 6
    // u is set to 5 again each time its block is entered: 6 + 7 + 8.
    EXPECT_EQ(m.value("again(1)"), 22);
}

TEST(FunctionCode, ArraysAndRecords) {
    FunctionModel m(
        "typedef struct { int x; int y; } P;\n"
        "const int vals[5] = {3, 8, 1, 9, 4};\n"
        "int buf[4];\n"
        "P pa = {2, 6}; P pb = {4, 10};\n"
        "int firstAbove(int t) { for (i : int[0,4]) { if (vals[i] > t) return i; } return -1; }\n"
        "int total(int a[4]) { int s = 0; for (i : int[0,3]) s += a[i]; return s; }\n"
        "int localArray() { int a[3] = {1, 2, 3}; a[1] = a[0] + a[2]; return a[1] * 10 + a[2]; }\n"
        "P mid(P a, P b) { P r; r.x = (a.x + b.x) / 2; r.y = (a.y + b.y) / 2; return r; }\n"
        "int dot(P a, P b) { return a.x * b.x + a.y * b.y; }\n");
    EXPECT_EQ(m.value("firstAbove(0)"), 0);
    EXPECT_EQ(m.value("firstAbove(3)"), 1);
    EXPECT_EQ(m.value("firstAbove(8)"), 3);
    EXPECT_EQ(m.value("firstAbove(9)"), -1);
    for (int k = 0; k < 4; ++k) m.set("buf[" + std::to_string(k) + "]", k + 2);
    EXPECT_EQ(m.value("total(buf)"), 2 + 3 + 4 + 5);
    EXPECT_EQ(m.value("localArray()"), 43);
    EXPECT_EQ(m.value("mid(pa, pb).x"), 3);
    EXPECT_EQ(m.value("mid(pa, pb).y"), 8);
    EXPECT_EQ(m.value("dot(pa, pb)"), 8 + 60);
    EXPECT_EQ(m.value("dot(mid(pa, pb), pa)"), 6 + 48);
    // Arguments are copied: the callee's writes do not reach the caller's array.
    EXPECT_EQ(m.get("buf[0]"), 2);
}

TEST(FunctionCode, ReferenceParametersWriteTheCallersVariables) {
    FunctionModel m(
        "int p = 1; int q = 2; int arr[3] = {4, 5, 6};\n"
        "void swap(int &a, int &b) { int t = a; a = b; b = t; }\n"
        "int bumpAll(int &a[3]) { for (i : int[0,2]) a[i]++; return a[0] + a[1] + a[2]; }\n"
        "int twice(int &x) { x = x * 2; return x; }\n"
        "int plusOne(const int &x) { return x + 1; }\n");
    EXPECT_EQ(m.value("swap(p, q)"), 0);
    EXPECT_EQ(m.get("p"), 2);
    EXPECT_EQ(m.get("q"), 1);
    EXPECT_EQ(m.value("swap(arr[0], arr[2])"), 0);
    EXPECT_EQ(m.get("arr[0]"), 6);
    EXPECT_EQ(m.get("arr[2]"), 4);
    EXPECT_EQ(m.value("bumpAll(arr)"), 7 + 6 + 5);
    EXPECT_EQ(m.get("arr[1]"), 6);
    EXPECT_EQ(m.value("twice(p)"), 4);
    EXPECT_EQ(m.get("p"), 4);
    // A value handed to a reference parameter goes to a temporary.
    EXPECT_EQ(m.value("plusOne(p + 1)"), 6);
    EXPECT_EQ(m.value("plusOne(q)"), 2);
}

TEST(FunctionCode, ReturnValuesOfBoolDoubleAndVoidFunctions) {
    FunctionModel m(
        "int[0,100] g;\n"
        "bool nonZero(int x) { bool b = x; return b; }\n"
        "double half(int x) { return x / 2.0; }\n"
        "double scale(double d, int k) { double r = d; r = r * k; return r; }\n"
        "void bump() { g++; }\n"
        "void bumpTo(int x) { if (g >= x) return; g = x; }\n");
    EXPECT_EQ(m.value("nonZero(5)"), 1);  // a local bool stores 0 or 1
    EXPECT_EQ(m.value("nonZero(0)"), 0);
    EXPECT_DOUBLE_EQ(m.doubleValue("half(3)"), 1.5);
    EXPECT_DOUBLE_EQ(m.doubleValue("scale(0.25, 6)"), 1.5);
    EXPECT_DOUBLE_EQ(m.doubleValue("half(3) + scale(1.0, 2)"), 3.5);
    EXPECT_EQ(m.value("bump()"), 0);
    EXPECT_EQ(m.value("bump()"), 0);
    EXPECT_EQ(m.get("g"), 2);
    EXPECT_EQ(m.value("bumpTo(7)"), 0);
    EXPECT_EQ(m.get("g"), 7);
    EXPECT_EQ(m.value("bumpTo(3)"), 0);  // returns early
    EXPECT_EQ(m.get("g"), 7);
}

// Each block assigns its locals on entry: lists and copies of double arrays
// go through the double stack, records and boolean arrays through the
// integer stack, and a local without initialiser gets its type's default.
TEST(FunctionCode, LocalInitialisers) {
    FunctionModel m(
        "typedef struct { int x; int y; } P; double ga[2] = {2.0, 4.0};\n"
        "double listed() { double a[2] = {0.5, 1.5}; return a[0] + a[1]; }\n"
        "double copied() { double a[2] = ga; return a[0] * a[1]; }\n"
        "int record() { P r = {3, 4}; bool b[2] = {true, false}; return r.x * r.y + b[0] + b[1]; }\n"
        "double unset() { double d; d = d + 1.0; return d; }\n"
        "int ranged() { int[2,5] k; return k; }\n");
    EXPECT_DOUBLE_EQ(m.doubleValue("listed()"), 2.0);
    EXPECT_DOUBLE_EQ(m.doubleValue("copied()"), 8.0);
    EXPECT_EQ(m.value("record()"), 13);
    EXPECT_DOUBLE_EQ(m.doubleValue("unset()"), 1.0);
    EXPECT_DOUBLE_EQ(m.doubleValue("unset()"), 1.0) << "the local is set again on every call";
    EXPECT_EQ(m.value("ranged()"), 2) << "the default of a range without 0 is its lower bound";
}

TEST(FunctionCode, AssertionsFailAtRunTime) {
    FunctionModel m("void check(int x) { assert(x > 0); }\nvoid flag(bool b) { assert(b); }\n");
    EXPECT_EQ(m.errorOf("check(1)"), "");
    EXPECT_EQ(m.errorOf("check(0)"), "Assertion failure");
    EXPECT_EQ(m.errorOf("flag(true)"), "");
    EXPECT_EQ(m.errorOf("flag(false)"), "Assertion failure");
}

// The frame: entry constant at the function's offset, "return" right after
// it, then the parameters flagged as such, then the locals.
TEST(FunctionCode, FrameLayout) {
    FunctionModel m("int f(int a, int &b) { int c = a; return c + b; }\n");
    Symbol* f = m.symbol("f");
    ASSERT_NE(f, nullptr);
    const int32_t k = f->getAbsoluteOffset();
    Variable* entry = m.system->getVariable(k);
    ASSERT_TRUE(entry->isConstant());
    EXPECT_EQ(f->getReturnSlot(), k + 1);
    EXPECT_EQ(m.system->getVariable(k + 1)->getName(), "return");
    Symbol* ret = f->getFirstChild();
    Symbol* a = ret->getNextSibling();
    Symbol* b = a->getNextSibling();
    Symbol* c = b->getNextSibling();
    EXPECT_TRUE(a->isParameter());
    EXPECT_TRUE(b->isParameter());
    EXPECT_FALSE(c->isParameter());
    EXPECT_EQ(a->getAbsoluteOffset(), k + 2);
    EXPECT_EQ(m.system->getVariable(k + 2)->getName(), "a");
    EXPECT_EQ(m.system->getVariable(k + 3)->getName(), "b");
    EXPECT_EQ(m.system->getVariable(k + 4)->getName(), "c");
}

// The reader keeps both faults below out of the models it accepts; they are
// made here by editing a checked model, as a model built by other means
// could hold them.
TEST(FunctionCode, NonVoidBodyEndingWithoutReturnFailsInsteadOfRunningOn) {
    FunctionModel m("int f(int x) { if (x > 0) return 1; return 0; }\nint g(int x) { return x + 100; }\n", false);
    functiondef_t& f = model_testing::functionOf(m.parsed.globalDeclarations(), "f");
    delete f.body->takeLast();
    m.compile();
    m.state.reset(m.system->makeInitialConcreteState());
    EXPECT_EQ(m.value("f(1)"), 1);
    EXPECT_EQ(m.errorOf("f(0)"), "Function 'f' ended without returning a value");
    EXPECT_EQ(m.value("g(1)"), 101);
}

TEST(FunctionCode, FunctionCallingItselfIsACompileError) {
    FunctionModel m("int f(int x) { return x; }\n", false);
    functiondef_t& f = model_testing::functionOf(m.parsed.globalDeclarations(), "f");
    auto* statement = dynamic_cast<ReturnStatement*>(f.body->lastStatement());
    ASSERT_NE(statement, nullptr);
    const expression_t call = model_testing::parseExpression(m.parsed, "x + f(x - 1)", f.body->getScope()).operandAt(1);
    statement->value = call;
    try {
        m.compile();
        ADD_FAILURE() << "compiled a function that calls itself";
    } catch (const CompileError& e) {
        EXPECT_STREQ(e.what(), "$Recursion_is_not_allowed");
        EXPECT_EQ(e.getPosition(),
                  std::make_pair(static_cast<int32_t>(call.span().start), static_cast<int32_t>(call.span().end)));
    }
}

// A function local to a template reads the instance's parameter and
// variables; each instance has its own frame. Guards and updates call it.
TEST(FunctionCode, TemplateFunctionsPerInstance) {
    CompiledModel m;
    m.document(nta("",
                   automaton("P", "const int step",
                             "int[0,9] cnt = 1;\n"
                             "int next(int k) { return (k + step) % 10; }\n"
                             "bool below(int limit) { return cnt < limit; }",
                             location("A") + "<init ref=\"A\"/>" +
                                 transition("A", "A", {{"guard", "below(8)"}, {"assignment", "cnt = next(cnt)"}})),
                   "P1 = P(3); P2 = P(5); system P1, P2;"));
    System& s = m.compile();
    std::unique_ptr<ConcreteState> state(s.makeInitialConcreteState());
    const Edge& first = *s.getProcesses()[0]->getEdges()[0];
    const Edge& second = *s.getProcesses()[1]->getEdges()[0];
    first.getUpdate()->evaluate(*state);
    first.getUpdate()->evaluate(*state);
    second.getUpdate()->evaluate(*state);
    EXPECT_EQ(m.variable("P1.cnt")->getValue(*state), 7);  // 1 + 3 + 3
    EXPECT_EQ(m.variable("P2.cnt")->getValue(*state), 6);  // 1 + 5
    EXPECT_EQ(first.getDataGuard()->evaluate(*state), 1);  // 7 < 8
    first.getUpdate()->evaluate(*state);
    EXPECT_EQ(m.variable("P1.cnt")->getValue(*state), 0);  // (7 + 3) % 10
    second.getUpdate()->evaluate(*state);
    EXPECT_EQ(m.variable("P2.cnt")->getValue(*state), 1);  // (6 + 5) % 10
    ASSERT_TRUE(m.variable("P2.cnt")->setValue(*state, 9));
    EXPECT_EQ(second.getDataGuard()->evaluate(*state), 0);  // 9 < 8 fails
    EXPECT_EQ(first.getDataGuard()->evaluate(*state), 1);   // P1's own cnt is 0
}

}  // namespace
}  // namespace bytecode_testing
