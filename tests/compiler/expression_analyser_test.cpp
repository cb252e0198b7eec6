// Range analysis over real layouts: value ranges of expressions, the cells
// an lvalue may denote, read and write sets, parameters of processes, and
// the failures for what has no range or no layout.
#include "compiler/expression_analyser.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "model/model_exceptions.h"
#include "model_testing.h"
#include "runtime/runtime_errors.h"

namespace {

using namespace VESK;
using model_testing::bindingOf;
using Ids = std::set<int32_t>;

// Each variable's range is chosen to pin down one result below; the plain int x stands for the
// default range -32767..32767.
const char* const kGlobals =
    "const int N = 10;"
    "int a[N]; int[0,8] p; int[0,8] q; int[0,1] b0; int[0,1] b1; int[0,5] f0; int[0,5] f1;"
    "int[-5,100] i; int[20,30] j; int[0,3] y3; int[-2,3] y23; int x; bool flag; int[0,0] z0;"
    "int[1,5] x15; int[0,5] x05; int[1,1] c1; int[2,5] r25; double d; clock c;"
    "const int K[3] = {4, 7, 9}; int[0,2] k3;"
    "struct { int[0,3] f; int g; } rec;"
    "int[0,4] clip(int w) { return w; }"
    "int readsX() { return x; }"
    "int readsMore() { int t = p; if (flag) { t = t + q; } return t; }";

// Holds one parsed system, its symbol layout and an analyser pointed at the root symbol of the
// globals.
class AnalyserTest : public ::testing::Test {
protected:
    TimedAutomataSystem system;
    model_testing::TableContext context;
    Symbol root;
    ExpressionAnalyser analyser{context};

    void SetUp() override { load(kGlobals); }

    // Lays out the global declarations, sizes the layout, defines constants and then points the
    // analyser at the root; getRange of a constant such as N needs its variable in the context.
    void load(const std::string& globals, const std::vector<model_testing::TemplateText>& templates = {},
              const std::string& systemLine = "") {
        model_testing::loadModel(system, globals, templates, systemLine);
        root.layoutDeclarations(system.globalDeclarations().scope);
        model_testing::sizeLayout(&root, context);
        model_testing::defineConstants(&root, context);
        analyser.setSymbol(&root);
    }

    expression_t parse(const std::string& text, const scope_t& scope = scope_t()) {
        return model_testing::parseExpression(system, text, scope);
    }
    // The absolute offset of a global's symbol is the cell id used in every read, write and cell
    // set below.
    int32_t idOf(const std::string& name) { return root.lookup(bindingOf(system, name))->getAbsoluteOffset(); }
    Ids reads(const std::string& text) {
        Ids ids;
        analyser.collectReads(parse(text), ids);
        return ids;
    }
    Ids writes(const std::string& text) {
        Ids ids;
        analyser.collectWrites(parse(text), ids);
        return ids;
    }
    // Collects the cells the expression may denote as an lvalue and turns them into ids.
    Ids cellIds(const expression_t& e) {
        CellSet cells;
        analyser.collectPossibleIndex(e, cells);
        Ids ids;
        ExpressionAnalyser::addCellIds(cells, ids);
        return ids;
    }
    // Gives count consecutive ids starting from offset from within name's layout, for elements of
    // arrays and fields of records.
    Ids range(const std::string& name, int32_t from, int32_t count) {
        Ids ids;
        for (int32_t k = 0; k < count; ++k) ids.insert(idOf(name) + from + k);
        return ids;
    }
};

struct RangeRow {
    const char* text;
    int32_t lower;
    int32_t upper;
};

TEST_F(AnalyserTest, RangesOfExpressions) {
    // Worked cases: "p += 3" gives 3..11, cut to p's range 0..8; "c1 ? p : x05" takes only p since
    // c1 is always 1, while z0 is always 0; "sum (v : int[0,3]) v" is 0 + 1 + 2 + 3 = 6; three
    // terms of p in 0..8 give 0..24; "p++" yields the old value 0..8, "++p" the new one 1..8.
    const std::vector<RangeRow> rows = {
        {"x", -32767, 32767},
        {"flag", 0, 1},
        {"r25", 2, 5},
        {"!z0", 1, 1},
        {"!x15", 0, 0},
        {"!x05", 0, 1},
        {"60 / y3", 20, 60},    // divides by 1 and 3
        {"60 / y23", -60, 60},  // divides by -1 and 1
        {"p & q", 0, 15},
        {"b0 & b1", 0, 1},
        {"f0 & f1", 0, 7},
        {"p | q", 0, 15},
        {"c1 ? p : x05", 0, 8},
        {"z0 ? p : x05", 0, 5},
        {"flag ? p : y23", -2, 8},
        {"p + q", 0, 16},
        {"p - q", -8, 8},
        {"p * y23", -16, 24},
        {"x05 % 3", 0, 3},
        {"7 % 3", 1, 1},
        {"p << 2", 0, 32},
        {"p >> 1", 0, 4},
        {"p && q", 0, 1},
        {"c1 && x15", 1, 1},
        {"z0 || z0", 0, 0},
        {"c1 || p", 1, 1},
        {"p < 20", 1, 1},
        {"p <= 8", 1, 1},
        {"p > 8", 0, 0},
        {"p >= 0", 1, 1},
        {"p == 9", 0, 0},
        {"c1 == 1", 1, 1},
        {"p != 9", 1, 1},
        {"-y23", -3, 2},
        {"p += 3", 3, 8},
        {"p = 1", 1, 1},
        {"++p", 1, 8},
        {"--p", 0, 7},
        {"p++", 0, 8},
        {"sum (v : int[0,3]) v", 6, 6},
        {"sum (v : int[0,2]) p", 0, 24},
        {"N", 10, 10},
        {"K[k3]", 4, 9},
        {"K[1]", 7, 7},
        {"rec.f", 0, 3},
        {"rec.g", -32767, 32767},
        {"a[2]", -32767, 32767},
        {"clip(p)", 0, 4},
        {"true", 1, 1},
    };
    for (const RangeRow& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(analyser.getRange(parse(row.text)), interval_t(row.lower, row.upper));
    }
    // An assignment of a value outside the target's range can hold nothing.
    EXPECT_TRUE(analyser.getRange(parse("p = 20")).isVoid());
    // An empty select range also gives a void range.
    EXPECT_TRUE(analyser.getRange(parse("sum (v : int[3,2]) p")).isVoid());
}

TEST_F(AnalyserTest, RangesOfTypes) {
    // A type's range ignores a constant prefix, an array answers with its element range, and a
    // location with 0..1.
    EXPECT_EQ(analyser.getRange(bindingOf(system, "x").declaredType()), interval_t(-32767, 32767));
    EXPECT_EQ(analyser.getRange(bindingOf(system, "flag").declaredType()), interval_t(0, 1));
    EXPECT_EQ(analyser.getRange(bindingOf(system, "r25").declaredType()), interval_t(2, 5));
    EXPECT_EQ(analyser.getRange(type_t::makePrefixed(bindingOf(system, "r25").declaredType(), NK_CONSTANT)),
              interval_t(2, 5));
    EXPECT_EQ(analyser.getRange(bindingOf(system, "a").declaredType()), interval_t(-32767, 32767));
    EXPECT_EQ(analyser.getRange(type_t::makePrimitive(NK_LOCATION)), interval_t(0, 1));
}

// Expects an UndefinedRangeException whose message begins with prefix, which names the analyser
// function that gave up.
void expectUndefined(ExpressionAnalyser& analyser, const expression_t& e, const std::string& prefix) {
    try {
        analyser.getRange(e);
        ADD_FAILURE() << "no exception for " << prefix;
    } catch (const UndefinedRangeException& ex) {
        EXPECT_EQ(std::string(ex.what()).substr(0, prefix.size()), prefix) << ex.what();
    }
}

TEST_F(AnalyserTest, UndefinedRangesSayWhichOperationFailed) {
    const expression_t p = parse("p");
    const expression_t q = parse("q");
    // The message for an unsupported operator carries the operands' texts after the function name.
    expectUndefined(analyser, expression_t::makeBinaryNode(NK_XOR, p, q), "rangeOfBinary: p q");
    expectUndefined(analyser, expression_t::makeBinaryNode(NK_FRACTION, p, q), "rangeOfBinary: ");
    expectUndefined(analyser, expression_t::makeUnaryNode(NK_RATE, parse("c")), "rangeOfBinary: ");
    expectUndefined(analyser, parse("sqrt(2.0)"), "getRange: ");
    // Double and clock variables fail through the range of their type.
    expectUndefined(analyser, parse("d"), "ExpressionAnalyser::getRange(type_t): ");
    expectUndefined(analyser, parse("c"), "ExpressionAnalyser::getRange(type_t): ");
    EXPECT_THROW(analyser.getRange(parse("d + 1")), UndefinedRangeException);
    EXPECT_THROW(analyser.getRange(type_t::makePrimitive(NK_DOUBLE)), UndefinedRangeException);
}

TEST_F(AnalyserTest, ArrayElementCellsAreTheIndicesInsideTheArray) {
    // i in -5..100 covers all ten elements of a, j in 20..30 lies wholly outside and denotes none,
    // and y3 in 0..3 denotes the first four.
    EXPECT_EQ(cellIds(parse("a[i]")), range("a", 0, 10));
    EXPECT_EQ(cellIds(parse("a[j]")), Ids{});
    EXPECT_EQ(cellIds(parse("a[y3]")), range("a", 0, 4));
    EXPECT_EQ(cellIds(parse("a[2]")), range("a", 2, 1));
    // uniqueCell names a cell only when the index allows one element; otherwise it gives (nullptr,
    // 0).
    EXPECT_EQ(analyser.uniqueCell(parse("a[2]")).second, static_cast<uint32_t>(idOf("a") + 2));
    EXPECT_EQ(analyser.uniqueCell(parse("a[i]")), Cell(nullptr, 0));
    EXPECT_EQ(analyser.uniqueCell(parse("a[j]")), Cell(nullptr, 0));
    // rec.g is the record's second cell, and rec as a whole denotes both of its cells.
    EXPECT_EQ(cellIds(parse("rec.g")), range("rec", 1, 1));
    EXPECT_EQ(cellIds(parse("rec")), range("rec", 0, 2));
    // A conditional may denote either branch's target, an assignment denotes its target and a sum
    // denotes no cell.
    EXPECT_EQ(cellIds(parse("flag ? p : q")), (Ids{idOf("p"), idOf("q")}));
    EXPECT_EQ(cellIds(parse("p = 3")), Ids{idOf("p")});
    EXPECT_EQ(cellIds(parse("p + q")), Ids{});
}

TEST_F(AnalyserTest, WritesHoldOnlyCertainTargets) {
    // Only writes that surely happen are kept: a[i] = 1 may hit any of ten cells and records none.
    EXPECT_EQ(writes("a[2] = 1"), Ids{idOf("a") + 2});
    EXPECT_EQ(writes("a[i] = 1"), Ids{});
    Ids ids;
    analyser.collectWrites(expression_t::makeBinaryNode(NK_COMMA, parse("p = 1"), parse("q = 2")), ids);
    EXPECT_EQ(ids, (Ids{idOf("p"), idOf("q")}));
    // A field write is recorded under the id at the record's start, which for f is offset 0.
    EXPECT_EQ(writes("rec.f = 1"), Ids{idOf("rec")});
    EXPECT_EQ(writes("rec = rec"), range("rec", 0, 2));
    EXPECT_EQ(writes("p++"), Ids{idOf("p")});
    // A conditional keeps a target only when both branches write it; the right side of && may not
    // run, so only x counts.
    EXPECT_EQ(writes("flag ? (p = 1) : (p = 2)"), Ids{idOf("p")});
    EXPECT_EQ(writes("flag ? (p = 1) : (q = 2)"), Ids{});
    EXPECT_EQ(writes("(x = 1) && (p = 2)"), Ids{idOf("x")});
    EXPECT_EQ(writes("p + q"), Ids{});
}

TEST_F(AnalyserTest, ReadsHoldOperandsAndFunctionBodies) {
    EXPECT_EQ(reads("p + q"), (Ids{idOf("p"), idOf("q")}));
    EXPECT_EQ(reads("p"), Ids{});  // a lone lvalue's cells are the caller's to add
    Ids element = range("a", 0, 10);
    element.insert(idOf("i"));
    EXPECT_EQ(reads("a[i] > 0"), element);
    EXPECT_EQ(reads("p = q + 1"), Ids{idOf("q")});
    EXPECT_EQ(reads("p = q"), Ids{idOf("q")});
    // An assignment reads its target only when it also combines with the old value, as += does.
    EXPECT_EQ(reads("p += q"), (Ids{idOf("p"), idOf("q")}));
    // Branch operands that are lone lvalues are left to the caller, as with a lone p, so only the
    // condition is read.
    EXPECT_EQ(reads("flag ? p : q"), Ids{idOf("flag")});
    // The function reads its own parameter slot as well.
    Symbol* w = root.lookup(bindingOf(system, "clip"))->getLastChild();
    ASSERT_EQ(w->getName(), "w");
    // A call reads its arguments and the slot of the parameter it writes them into.
    EXPECT_EQ(reads("clip(p)"), (Ids{idOf("p"), w->getAbsoluteOffset()}));
    EXPECT_EQ(reads("readsX() > 0"), Ids{idOf("x")});
    Symbol* more = root.lookup(bindingOf(system, "readsMore"));
    Symbol* t = more->getLastChild();
    ASSERT_EQ(t->getName(), "t");
    // The reads of a function body include its local t as well as the globals it uses.
    EXPECT_EQ(reads("readsMore()"), (Ids{idOf("p"), idOf("q"), idOf("flag"), t->getAbsoluteOffset()}));
    // The bound variable v is not among the reads; each element a[0] to a[2] that it may index is.
    EXPECT_EQ(reads("sum (v : int[0,2]) a[v]"), range("a", 0, 3));
    EXPECT_EQ(reads("forall (v : int[0,2]) a[v] > p"), [&] {
        Ids ids = range("a", 0, 3);
        ids.insert(idOf("p"));
        return ids;
    }());
}

TEST_F(AnalyserTest, UnsupportedKindsAreBugs) {
    const expression_t odd = expression_t::makeBinaryNode(NK_SIMULATION_LE, parse("p"), parse("q"));
    Ids ids;
    // Standard error is captured around the first call and discarded.
    testing::internal::CaptureStderr();
    EXPECT_THROW(analyser.collectReads(odd, ids), Bug);
    testing::internal::GetCapturedStderr();
    EXPECT_THROW(analyser.collectWrites(odd, ids), Bug);
    CellSet cells;
    EXPECT_THROW(analyser.collectPossibleIndex(expression_t::makeUnaryNode(NK_MITL_ATOM, parse("p")), cells), Bug);
}

// After being marked a parameter, w has no argument bound to it, so its range comes from its
// declared type.
TEST_F(AnalyserTest, IntParameterWithoutRangeOrArgumentHasTheDefaultIntRange) {
    Symbol* clip = root.lookup(bindingOf(system, "clip"));
    Symbol* w = clip->getLastChild();
    w->setParameter(true);  // as the function compiler marks it
    analyser.setSymbol(clip);
    EXPECT_EQ(analyser.getRange(expression_t::makeIdentifier(w->getBinding())), interval_t(-32767, 32767));
    EXPECT_EQ(analyser.getRange(bindingOf(system, "x").declaredType()), interval_t(-32767, 32767));
}

// An analyser pointed at an empty symbol has no layout for rec, so a member of it is a type error.
TEST_F(AnalyserTest, MemberOfSomethingWithoutLayoutIsATypeError) {
    Symbol elsewhere;
    analyser.setSymbol(&elsewhere);
    const expression_t member = parse("rec.f");
    EXPECT_THROW(analyser.symbolOf(member), TypeException);
    EXPECT_EQ(analyser.symbolOf(parse("p")), nullptr);
    // Without a node the expression's own type gives the range.
    EXPECT_EQ(analyser.getRange(parse("p")), interval_t(0, 8));
}

TEST_F(AnalyserTest, ConstantWithoutItsVariableIsABug) {
    // Removing N's variable leaves its symbol without a value, which the analyser treats as a bug.
    context.variables.erase(idOf("N"));
    EXPECT_THROW(analyser.getRange(parse("N")), Bug);
}

class ProcessAnalyserTest : public AnalyserTest {
protected:
    void SetUp() override {
        // Q binds the constant a to 5, the reference r to g and v to 2; w is a local of the
        // template.
        load("int[0,7] g;", {{"P", "const int a, int[0,7] &r, int[0,3] v", "int w;"}}, "Q = P(5, g, 2); system Q;");
        process = root.lookup(bindingOf(system, "Q"));
        analyser.setSymbol(process);
        scope = model_testing::templateOf(system, "P").declarations.scope;
    }
    int32_t localId(const std::string& name) {
        return process->lookup(model_testing::bindingOf(scope, name))->getAbsoluteOffset();
    }

    Symbol* process = nullptr;
    scope_t scope;
};

TEST_F(ProcessAnalyserTest, BoundParametersAnswerForTheirArguments) {
    // Value parameters answer with the single value of their argument, while the reference r
    // answers with g's range 0..7.
    EXPECT_EQ(analyser.getRange(parse("a", scope)), interval_t(5, 5));
    EXPECT_EQ(analyser.getRange(parse("v", scope)), interval_t(2, 2));
    EXPECT_EQ(analyser.getRange(parse("r", scope)), interval_t(0, 7));
    EXPECT_EQ(cellIds(parse("r", scope)), Ids{idOf("g")});
    Ids ids;
    analyser.collectWrites(parse("r = 1", scope), ids);
    EXPECT_EQ(ids, Ids{idOf("g")});
    ids.clear();
    analyser.collectReads(parse("w = r + a", scope), ids);
    // r reads through to g, while the constant a is read from its own slot in the process.
    EXPECT_EQ(ids, (Ids{idOf("g"), localId("a")}));
    ids.clear();
    analyser.collectWrites(parse("w = r", scope), ids);
    // Writing through w = r records only w; the read of g is not a write.
    EXPECT_EQ(ids, Ids{localId("w")});
}

TEST(AnalyserReference, ReferenceThatIsNoParameterIsABug) {
    TimedAutomataSystem system;
    model_testing::TableContext context;
    model_testing::loadModel(system, "int g; void f(int &r) { r = 1; }");
    Symbol root;
    root.layoutDeclarations(system.globalDeclarations().scope);
    model_testing::sizeLayout(&root, context);
    Symbol* f = root.lookup(bindingOf(system, "f"));
    Symbol* r = f->getLastChild();
    ASSERT_TRUE(r->isReference());
    ExpressionAnalyser analyser(context);
    analyser.setSymbol(f);
    const expression_t use = expression_t::makeIdentifier(r->getBinding());
    CellSet cells;
    // A reference not yet marked as a parameter is refused as a bug when asked for its cells.
    EXPECT_THROW(analyser.collectPossibleIndex(use, cells), Bug);
    // Once the function compiler has marked it a parameter, an unbound
    // reference denotes nothing.
    r->setParameter(true);
    analyser.collectPossibleIndex(use, cells);
    EXPECT_TRUE(cells.empty());
}

}  // namespace
